/*
 * Loads request tables from binary "srq" bytes or from their XML element form, and answers lookups
 * by request number. loadFile clears the table, parses the bytes into an image and requests each
 * package that an entry actually uses, plus the random table. It then builds the speaker sets from
 * the image. The XML form turns its elements into an image with describe(), encodes it, and
 * reparses it through the same loadFile. Packages and the random table are counted references held
 * by the table. clear() releases them, and each XML element releases its own two references in its
 * destructor.
 */
#include "sound/sound_request.h"

#include <algorithm>

#include "foundation/object_file.h"
#include "foundation/property_object_array.h"
#include "resource/resource_property.h"
#include "sound/sound_request_properties.h"
#include "sound/sound_system.h"
#include "sound/sound_table_resource.h"

RK_REGISTER_CLASS(rSoundRequest, cResource)
RK_REGISTER_CLASS(rSoundRequestXml, rSoundRequest)
RK_REGISTER_CLASS(rSoundRequestXml::ElementData, RkObject)

void rSoundRequest::clear()
{
    for (rSoundPackage*& p : mPackages)
        soundRelease(p);
    mPackages.clear();
    soundRelease(mpRandom);
    mSpeakerSets.clear();
    mImage = {};
}

bool rSoundRequest::load(RkStream& stream)
{
    std::vector<u8> bytes;
    return soundReadTableFile(*this, stream, kSoundTableFileLimit, bytes, mError) && loadFile(bytes);
}

bool rSoundRequest::loadFile(const std::vector<u8>& bytes)
{
    // clear() runs before the parse, so a failed load leaves the table empty rather than keeping
    // the previous one.
    clear();
    SoundRequestImage image;
    std::string error;
    if (!parseSoundRequestFile(RkBinaryView(bytes), image, error))
        return soundTableRefuse(*this, mError, error);
    mImage = std::move(image);
    // mPackages has one slot per package name, and each starts null. The !mPackages check requests
    // a package once, however many entries share it. Names that no entry uses stay null.
    mPackages.assign(mImage.packages.size(), nullptr);
    for (const SoundEffectRequestEntry& e : mImage.entries)
        if (e.package >= 0 && !mPackages[size_t(e.package)])
            mPackages[size_t(e.package)] = soundRequest<rSoundPackage>(mImage.packages[size_t(e.package)]);
    mpRandom = soundRequest<rSoundRandom>(mImage.randomTable);
    mSpeakerSets.build(mImage.speakers);
    mError.clear();
    return true;
}

const SoundEffectRequestEntry* rSoundRequest::find(s32 reqNo) const
{
    for (const SoundEffectRequestEntry& e : mImage.entries)
        if (s32(e.reqNo) == reqNo)
            return &e;
    return nullptr;
}

rSoundPackage* rSoundRequest::package(const SoundEffectRequestEntry& entry) const
{
    // An index of -1, or one at or past the slot count, yields null instead of indexing the
    // vector.
    return entry.package >= 0 && size_t(entry.package) < mPackages.size() ? mPackages[size_t(entry.package)] : nullptr;
}

// ---- the XML form

rSoundRequestXml::ElementData::~ElementData()
{
    soundRelease(mpPackage);
    soundRelease(mpSpeakerSet);
}

void rSoundRequestXml::ElementData::addProperties(RkPropertyList& list)
{
    addSoundRequestEntryProperties(list, mEntry, this);
    list.add("mProgramNo", RK_PT_S16, &mEntry.programNo, this);
    list.add("mSplitNo", RK_PT_S16, &mEntry.splitNo, this);
    list.add("mVol", RK_PT_U8, &mEntry.vol, this);
    list.add("mNote", RK_PT_STRING, &mNote, this);
    list.add("mComment", RK_PT_STRING, &mComment, this);
    rkAddResourceMember(list, "mpPackage", &mpPackage, this);
    rkAddResourceMember(list, "mpSpeakerSet", &mpSpeakerSet, this);
}

rSoundRequestXml::~rSoundRequestXml() { unload(); }

void rSoundRequestXml::unload()
{
    rkDeleteReachedObjects(this, [this](RkObject* o) { return o == this ? &mElementList : nullptr; });
    soundRelease(mpRandomRequestTable);
    rSoundRequest::unload();
}

void rSoundRequestXml::addProperties(RkPropertyList& list)
{
    rkAddResourceMember(list, "mpRandomRequestTable", &mpRandomRequestTable, this);
    rkAddObjectArray<rSoundRequestXml, &rSoundRequestXml::mElementList>(list, "mElementList", this);
}

bool rSoundRequestXml::describe(SoundRequestImage& image, std::string& error) const
{
    // packages runs parallel to image.packages. std::find compares by pointer, so elements naming
    // packages A, B, A get the indices 0, 1, 0, and only two paths are stored.
    image = {};
    std::vector<const rSoundPackage*> packages;
    SoundSpeakerTableBuilder speakerSets(image.speakers);
    for (RkObject* object : mElementList) {
        const auto* d = rkCast<ElementData>(object);
        if (!d)
            continue;
        SoundEffectRequestEntry e = d->mEntry;
        // The indices stored in the element's entry are ignored; both are derived again below.
        e.package = e.speakerSet = -1;
        if (d->mpPackage) {
            auto known = std::find(packages.begin(), packages.end(), d->mpPackage);
            if (known == packages.end()) {
                packages.push_back(d->mpPackage);
                image.packages.push_back(d->mpPackage->mPath);
                known = packages.end() - 1;
            }
            e.package = s32(known - packages.begin());
        }
        e.speakerSet = speakerSets.indexOf(d->mpSpeakerSet);
        image.entries.push_back(e);
    }
    if (mpRandomRequestTable)
        image.randomTable = mpRandomRequestTable->mPath;
    // The finished image is checked as a whole. The result of check() is what describe() returns.
    return image.check(error);
}

bool rSoundRequestXml::load(RkStream& stream)
{
    // The voices of this table are stopped while it still holds its packages, because unload()
    // goes on to release them.
    if (sSoundN::sInstance)
        sSoundN::sInstance->stopTable(this);
    unload();
    std::string error;
    if (!rkReadObjectFile(stream, this, RkObjectFileMode::Scene, &error)) {
        unload();
        return soundTableRefuse(*this, mError, "the text cannot be read: " + error);
    }
    SoundRequestImage image;
    if (!describe(image, error))
        return soundTableRefuse(*this, mError, error);
    // The encoded bytes go through the same parse as a binary "srq" file.
    return loadFile(encodeSoundRequestFile(image));
}

bool rSoundRequestXml::save(RkStream& stream)
{
    return rkWriteObjectFile(stream, "SoundRequest", this, RkObjectFileMode::Scene);
}

bool rSoundRequestXml::convert(RkStream& stream)
{
    SoundRequestImage image;
    std::string error;
    if (!describe(image, error))
        return soundTableRefuse(*this, mError, error);
    const std::vector<u8> bytes = encodeSoundRequestFile(image);
    return stream.write(bytes.data(), bytes.size()) == bytes.size();
}
