/*
 * Loads a sound package from its binary form. For the XML form, it first builds that binary form
 * from the reflected program and split lists, then loads it the same way. loadFile parses the
 * bytes into a layout, keeps them in mFile and attaches one ADPCM source per present entry
 * directly onto that buffer. Voices using the package are stopped before any reload, because clear
 * deletes the sources they may be playing. find answers lookups from the parsed layout alone.
 */
#include "sound/sound_package.h"

#include <algorithm>
#include <cstdio>

#include "foundation/object_file.h"
#include "foundation/property_object_array.h"
#include "resource/resource_property.h"
#include "sound/sound_system.h"
#include "sound/sound_table_resource.h"

RK_REGISTER_CLASS(rSoundPackage, cResource)
RK_REGISTER_CLASS(rSoundPackageXml, rSoundPackage)
RK_REGISTER_CLASS(rSoundPackageXml::ProgramData, RkObject)
RK_REGISTER_CLASS(rSoundPackageXml::SplitData, RkObject)

void rSoundPackage::clear()
{
    for (rSoundSourceADPCM*& source : mSources)
        delete source; // never in the resource table; voices that held it were stopped first
    mSources.clear();
    mLayout = {};
    mFile.clear();
}

bool rSoundPackage::load(RkStream& stream)
{
    std::vector<u8> bytes;
    // A failed read has already set mError, so loadFile is not reached.
    return soundReadTableFile(*this, stream, kSoundPackageFileLimit, bytes, mError) && loadFile(std::move(bytes));
}

bool rSoundPackage::loadFile(std::vector<u8> bytes)
{
    if (sSoundN::sInstance)
        sSoundN::sInstance->stopPackage(this);
    clear();
    std::string error;
    if (!parseSoundPackageFile(RkBinaryView(bytes), mLayout, error))
        return soundTableRefuse(*this, mError, error);
    // Moved in before the sources attach, because the headers and sample data they point at live
    // in this buffer; a moved vector keeps its storage.
    mFile = std::move(bytes);
    mSources.assign(mLayout.sources.size(), nullptr);
    for (size_t i = 0; i < mLayout.sources.size(); ++i) {
        const SoundPackageSource& s = mLayout.sources[i];
        if (!s.present)
            continue;
        auto* source = new rSoundSourceSE;
        // Names each source after the package path, cut to 40 characters, followed by its index,
        // so source 3 gets a path ending in #3.
        std::snprintf(source->mPath, sizeof source->mPath, "%.40s#%zu", mPath, i);
        const auto& header = *reinterpret_cast<const u8(*)[fwse::kHeaderSize]>(mFile.data() + s.headerAt);
        if (!source->attach(header, mFile.data() + s.dataAt, s.dataSize)) {
            const std::string why = "source " + std::to_string(i) + ": " + source->lastError();
            delete source;
            // A single bad source discards the whole package, so a half-attached package is never
            // left behind.
            clear();
            return soundTableRefuse(*this, mError, why);
        }
        mSources[i] = source;
    }
    mError.clear();
    return true;
}

bool rSoundPackage::find(s32 programNo, s32 splitNo, Split& out) const
{
    for (const SoundPackageProgram& p : mLayout.programs) {
        // Only the first program with this ID is searched; if it lacks the split, the lookup fails
        // without trying later programs with the same ID.
        if (s64(p.programID) != programNo)
            continue;
        for (u32 i = 0; i < p.splitCount; ++i) {
            const SoundPackageSplit& s = mLayout.splits[p.firstSplit + i];
            // The split must also carry the program's ID, so a split range that runs into another
            // program's splits cannot match them.
            if (s.programID == p.programID && s64(s.splitID) == splitNo) {
                out = {&p, &s, s.source >= 0 ? mSources[size_t(s.source)] : nullptr};
                return true;
            }
        }
        return false;
    }
    return false;
}

// ---- the XML form

void rSoundPackageXml::ProgramData::addProperties(RkPropertyList& list)
{
    list.add("mProgramID", RK_PT_U32, &mProgramID, this);
    list.add("mVolume", RK_PT_U32, &mVolume, this);
    list.add("mPitch", RK_PT_S32, &mPitch, this);
    list.add("mComment", RK_PT_STRING, &mComment, this);
}

// Each split drops its reference to its source when it is deleted.
rSoundPackageXml::SplitData::~SplitData() { soundRelease(mpSource); }

void rSoundPackageXml::SplitData::addProperties(RkPropertyList& list)
{
    list.add("mProgramID", RK_PT_U32, &mProgramID, this);
    list.add("mSplitID", RK_PT_U32, &mSplitID, this);
    list.add("mVolume", RK_PT_U32, &mVolume, this);
    list.add("mPitch", RK_PT_S32, &mPitch, this);
    list.add("mAttackTime", RK_PT_U32, &mAttackTime, this);
    list.add("mDecayTime", RK_PT_U32, &mDecayTime, this);
    list.add("mSustainTime", RK_PT_S32, &mSustainTime, this);
    list.add("mSustainLevel", RK_PT_S32, &mSustainLevel, this);
    list.add("mReleaseTime", RK_PT_U32, &mReleaseTime, this);
    list.add("mFlangingTimer", RK_PT_U32, &mFlangingTimer, this);
    rkAddResourceMember(list, "mpSource", &mpSource, this);
    list.add("mComment", RK_PT_STRING, &mComment, this);
}

rSoundPackageXml::~rSoundPackageXml() { unload(); }

void rSoundPackageXml::unload()
{
    // The callback names children only for the package itself and returns null for every other
    // object. The split objects are moved into mProgramList so that one vector covers both lists,
    // and mSplitList is emptied.
    rkDeleteReachedObjects(this, [this](RkObject* o) -> std::vector<RkObject*>* {
        if (o != this)
            return nullptr;
        // Both lists are reached from the package.
        mProgramList.insert(mProgramList.end(), mSplitList.begin(), mSplitList.end());
        mSplitList.clear();
        return &mProgramList;
    });
    rSoundPackage::unload();
}

void rSoundPackageXml::addProperties(RkPropertyList& list)
{
    rkAddObjectArray<rSoundPackageXml, &rSoundPackageXml::mProgramList>(list, "mProgramList", this);
    rkAddObjectArray<rSoundPackageXml, &rSoundPackageXml::mSplitList>(list, "mSplitList", this);
}

bool rSoundPackageXml::encode(std::vector<u8>& out, std::string& error) const
{
    std::vector<const rSoundSourceADPCM*> order;
    std::vector<std::vector<u8>> files;
    std::vector<SoundPackageSplit> splits;
    for (RkObject* object : mSplitList) {
        const auto* d = rkCast<SplitData>(object);
        if (!d)
            continue;
        SoundPackageSplit s{d->mProgramID, d->mSplitID, d->mVolume, d->mPitch, d->mAttackTime, d->mDecayTime,
                            d->mSustainTime, d->mSustainLevel, d->mReleaseTime, d->mFlangingTimer, -1};
        if (rSoundSourceADPCM* source = d->mpSource) {
            // Sources are compared by pointer, so two splits naming the same loaded source share
            // one copy of its file and one index.
            auto known = std::find(order.begin(), order.end(), source);
            if (known == order.end()) {
                std::vector<u8> file(size_t(source->mFileSize));
                // The whole source file, mFileSize bytes, is read in one call between beginReading
                // and endReading. A short read fails the encode, and a zero-size source skips the
                // read.
                source->beginReading();
                const size_t got = file.empty() ? 0 : source->read(0, file.size(), file.data());
                source->endReading();
                if (got != file.size()) {
                    error = std::string("source ") + source->mPath + " cannot be read";
                    return false;
                }
                order.push_back(source);
                files.push_back(std::move(file));
                known = order.end() - 1;
            }
            s.source = s32(known - order.begin());
        }
        splits.push_back(s);
    }
    // A program's splits follow each other.
    std::stable_sort(splits.begin(), splits.end(),
                     [](const SoundPackageSplit& a, const SoundPackageSplit& b) { return a.programID < b.programID; });
    std::vector<SoundPackageProgram> programs;
    for (RkObject* object : mProgramList)
        if (const auto* d = rkCast<ProgramData>(object)) {
            // Counts every split with the program's ID, so a program without splits gets 0, and
            // two ProgramData objects with the same ID both get the full count.
            const u32 count = u32(std::count_if(splits.begin(), splits.end(),
                                                [d](const SoundPackageSplit& s) { return s.programID == d->mProgramID; }));
            programs.push_back({d->mProgramID, count, d->mVolume, d->mPitch, 0});
        }
    return encodeSoundPackageFile(files, programs, splits, out, error);
}

bool rSoundPackageXml::load(RkStream& stream)
{
    if (sSoundN::sInstance)
        sSoundN::sInstance->stopPackage(this);
    unload();
    std::string error;
    if (!rkReadObjectFile(stream, this, RkObjectFileMode::Scene, &error)) {
        // Unloads again so that objects read before the failure are deleted.
        unload();
        return soundTableRefuse(*this, mError, "the text cannot be read: " + error);
    }
    std::vector<u8> bytes;
    if (!encode(bytes, error))
        return soundTableRefuse(*this, mError, error);
    // The lists are turned into the binary form and loaded through loadFile, so find and the
    // sources work as they do for an spc file.
    return loadFile(std::move(bytes));
}

bool rSoundPackageXml::save(RkStream& stream)
{
    return rkWriteObjectFile(stream, "SoundPackage", this, RkObjectFileMode::Scene);
}

bool rSoundPackageXml::convert(RkStream& stream)
{
    std::vector<u8> bytes;
    std::string error;
    if (!encode(bytes, error))
        return soundTableRefuse(*this, mError, error);
    return stream.write(bytes.data(), bytes.size()) == bytes.size();
}
