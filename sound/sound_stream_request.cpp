/*
 * Loads a stream request table from its binary form or builds one from its XML form, and resolves
 * the music files, random table and speaker sets its entries name. The binary path reads the bytes
 * and parses them into an image. loadFile then requests and keeps each file whose first naming
 * entry does not read it while playing, along with the random table and the built speaker sets.
 * acquireStreamFile later hands out the kept file or requests one on demand. The XML path reads
 * its element objects, describes them as an image and encodes that to bytes, then feeds them
 * through the same loadFile, so both forms share one parse and one check.
 */
#include "sound/sound_stream_request.h"

#include <algorithm>

#include "foundation/object_file.h"
#include "foundation/property_object_array.h"
#include "resource/resource_property.h"
#include "sound/sound_request_properties.h"
#include "sound/sound_system.h"
#include "sound/sound_table_resource.h"

RK_REGISTER_CLASS(rSoundStreamRequest, cResource)
RK_REGISTER_CLASS(rSoundStreamRequestXml, rSoundStreamRequest)
RK_REGISTER_CLASS(rSoundStreamRequestXml::ElementData, RkObject)

namespace {

// The request flags of a stream file read while it plays.
u32 readWhilePlayingFlags(const SoundStreamRequestEntry& e)
{
    // Load and mark are always set. diskLocationWIN 2 adds the cache flag, 3 adds 0x8, and any
    // other value adds nothing.
    u32 flags = sResource::REQ_LOAD | sResource::REQ_MARK;
    if (e.diskLocationWIN == 2)
        flags |= sResource::REQ_CACHE;
    else if (e.diskLocationWIN == 3)
        flags |= 0x8;
    return flags;
}

} // namespace

void rSoundStreamRequest::clear()
{
    // Releases the kept file references and the random table; this runs before every load and from
    // the destructor and unload.
    for (rSoundSourceMusic*& f : mFiles)
        soundRelease(f);
    mFiles.clear();
    soundRelease(mpRandom);
    mSpeakerSets.clear();
    mImage = {};
}

bool rSoundStreamRequest::load(RkStream& stream)
{
    std::vector<u8> bytes;
    // The read is capped at kSoundTableFileLimit bytes, and any failure leaves its reason in
    // mError.
    return soundReadTableFile(*this, stream, kSoundTableFileLimit, bytes, mError) && loadFile(bytes);
}

bool rSoundStreamRequest::loadFile(const std::vector<u8>& bytes)
{
    // Clearing first means a failed parse leaves an empty table rather than the previous one's
    // files.
    clear();
    SoundStreamRequestImage image;
    std::string error;
    if (!parseSoundStreamRequestFile(RkBinaryView(bytes), image, error))
        return soundTableRefuse(*this, mError, error);
    mImage = std::move(image);
    // One slot per file record, null until a file is requested below.
    mFiles.assign(mImage.files.size(), nullptr);
    for (size_t f = 0; f < mImage.files.size(); ++f) {
        // The entry that names the file says how it is read.
        auto named = std::find_if(mImage.entries.begin(), mImage.entries.end(),
                                  [f](const SoundStreamRequestEntry& e) { return e.streamFile == s32(f); });
        if (named != mImage.entries.end() && named->readType != 1)
            mFiles[f] = soundRequest<rSoundSourceMusic>(mImage.files[f].path);
    }
    mpRandom = soundRequest<rSoundRandom>(mImage.randomTable);
    mSpeakerSets.build(mImage.speakers);
    // mError is emptied only when a load succeeds.
    mError.clear();
    return true;
}

const SoundStreamRequestEntry* rSoundStreamRequest::find(s32 reqNo) const
{
    // A linear search that returns the first entry whose number matches.
    for (const SoundStreamRequestEntry& e : mImage.entries)
        if (s32(e.reqNo) == reqNo)
            return &e;
    return nullptr;
}

const SoundStreamFileRecord* rSoundStreamRequest::record(const SoundStreamRequestEntry& e) const
{
    // An index of -1, or one past the records, gives null.
    return e.streamFile >= 0 && size_t(e.streamFile) < mImage.files.size() ? &mImage.files[size_t(e.streamFile)] : nullptr;
}

rSoundSourceMusic* rSoundStreamRequest::acquireStreamFile(const SoundStreamRequestEntry& e) const
{
    const SoundStreamFileRecord* r = record(e);
    if (!r)
        return nullptr;
    // A kept file gets an extra reference so the caller's release balances it. Other files are
    // requested afresh on every call, using the entry's read flags.
    if (rSoundSourceMusic* kept = mFiles[size_t(e.streamFile)]) {
        sResource::sInstance->addRef(kept);
        return kept;
    }
    return soundRequest<rSoundSourceMusic>(r->path, readWhilePlayingFlags(e));
}

// ---- the XML form

rSoundStreamRequestXml::ElementData::~ElementData()
{
    // Drops the references this element holds for its stream file and speaker set.
    soundRelease(mpStreamFile);
    soundRelease(mpSpeakerSet);
}

void rSoundStreamRequestXml::ElementData::addProperties(RkPropertyList& list)
{
    // The shared entry properties come first, then the stream-only ones; these names are the
    // member names the XML form uses.
    addSoundRequestEntryProperties(list, mEntry, this);
    list.add("mReadType", RK_PT_U32, &mEntry.readType, this);
    list.add("mVol", RK_PT_S16, &mEntry.vol, this);
    list.add("mTime", RK_PT_U32, &mEntry.time, this);
    // Only the WIN value lives in the entry and affects the request flags; the 360 and PS3 values
    // are stored beside it.
    list.addGroup("DiskLocation");
    list.add("mDiskLocationWIN", RK_PT_U32, &mEntry.diskLocationWIN, this);
    list.add("mDiskLocation360", RK_PT_U32, &mDiskLocation360, this);
    list.add("mDiskLocationPS3", RK_PT_U32, &mDiskLocationPS3, this);
    list.addGroupEnd();
    list.add("mNote", RK_PT_STRING, &mNote, this);
    list.add("mComment", RK_PT_STRING, &mComment, this);
    rkAddResourceMember(list, "mpStreamFile", &mpStreamFile, this);
    rkAddResourceMember(list, "mpSpeakerSet", &mpSpeakerSet, this);
}

rSoundStreamRequestXml::~rSoundStreamRequestXml() { unload(); }

void rSoundStreamRequestXml::unload()
{
    // Deletes the objects reached from this table through mElementList, then releases the random
    // table, then clears the binary state.
    rkDeleteReachedObjects(this, [this](RkObject* o) { return o == this ? &mElementList : nullptr; });
    soundRelease(mpRandomRequestTable);
    rSoundStreamRequest::unload();
}

void rSoundStreamRequestXml::addProperties(RkPropertyList& list)
{
    rkAddResourceMember(list, "mpRandomRequestTable", &mpRandomRequestTable, this);
    rkAddObjectArray<rSoundStreamRequestXml, &rSoundStreamRequestXml::mElementList>(list, "mElementList", this);
    list.add("mCurrentTarget", RK_PT_U32, &mCurrentTarget, this);
}

bool rSoundStreamRequestXml::describe(SoundStreamRequestImage& image, std::string& error) const
{
    // The image is rebuilt from nothing; objects in the list that are not ElementData are skipped.
    image = {};
    std::vector<const rSoundSourceMusic*> files;
    SoundSpeakerTableBuilder speakerSets(image.speakers);
    for (RkObject* object : mElementList) {
        const auto* d = rkCast<ElementData>(object);
        if (!d)
            continue;
        SoundStreamRequestEntry e = d->mEntry;
        // Indices stored in the element are ignored. Both are rebuilt from the element's resource
        // pointers.
        e.streamFile = e.speakerSet = -1;
        if (const rSoundSourceMusic* music = d->mpStreamFile) {
            // Files are deduplicated by pointer in first-seen order: elements naming A, B, A give
            // two records and stream files 0, 1, 0.
            auto known = std::find(files.begin(), files.end(), music);
            if (known == files.end()) {
                // The record stores size as u32 and frames as s32, so larger values are refused
                // rather than narrowed.
                if (!music->isLoaded() || music->mFileSize > 0xFFFFFFFFull || music->mTotalFrames > 0x7FFFFFFFull) {
                    error = std::string("stream file ") + music->mPath + " is not loaded or too long for a record";
                    return false;
                }
                files.push_back(music);
                image.files.push_back({music->mPath, u32(music->mFileSize), u32(music->mTotalFrames), music->mChannels,
                                       s32(music->mLoopStart), s32(music->mLoopEnd)});
                known = files.end() - 1;
            }
            e.streamFile = s32(known - files.begin());
        }
        e.speakerSet = speakerSets.indexOf(d->mpSpeakerSet);
        image.entries.push_back(e);
    }
    if (mpRandomRequestTable)
        image.randomTable = mpRandomRequestTable->mPath;
    // The assembled image goes through the same check as a parsed one.
    return image.check(error);
}

bool rSoundStreamRequestXml::load(RkStream& stream)
{
    // The table's stream voices are stopped before unload releases its elements and files.
    if (sSoundN::sInstance)
        sSoundN::sInstance->stopStreamTable(this);
    unload();
    std::string error;
    if (!rkReadObjectFile(stream, this, RkObjectFileMode::Scene, &error)) {
        // Drops any objects the failed read left behind.
        unload();
        return soundTableRefuse(*this, mError, "the text cannot be read: " + error);
    }
    SoundStreamRequestImage image;
    if (!describe(image, error))
        return soundTableRefuse(*this, mError, error);
    // Encoding to bytes and loading them reuses the binary parse, check and file requests.
    return loadFile(encodeSoundStreamRequestFile(image));
}

bool rSoundStreamRequestXml::save(RkStream& stream)
{
    return rkWriteObjectFile(stream, "SoundStreamRequest", this, RkObjectFileMode::Scene);
}

bool rSoundStreamRequestXml::convert(RkStream& stream)
{
    SoundStreamRequestImage image;
    std::string error;
    if (!describe(image, error))
        return soundTableRefuse(*this, mError, error);
    const std::vector<u8> bytes = encodeSoundStreamRequestFile(image);
    // Succeeds only when every encoded byte is written; convert does not load the table.
    return stream.write(bytes.data(), bytes.size()) == bytes.size();
}
