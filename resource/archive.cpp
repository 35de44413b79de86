/*
 * Loads an archive resource in one of two forms, chosen by the header's magic: a reference list of
 * resource ids looked up in the resource system, or a packed file. For a packed file, readRecords
 * checks the records first. The entries are then loaded either serially through one
 * DecompressStream or in parallel by the resource system's streamArchive. Each resource that is
 * loaded or found is kept in mResources, and unload hands it back to the resource system; load,
 * fail and the destructor all call unload, so a failed load holds no resources. The archive's
 * count, total size and resource list are exposed as read-only properties.
 */
#include "resource/archive.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "foundation/binary_view.h"
#include "foundation/property.h"
#include "foundation/stream.h"
#include "resource/archive_decompress_stream.h"
#include "resource/resource_system.h"

RK_REGISTER_CLASS(rArchive, cResource)

rArchive::~rArchive() { unload(); }

// Stores the reason before unloading so that lastError still reports it, and returns false so that
// callers can write return fail(...).
bool rArchive::fail(std::string why)
{
    mError = std::move(why);
    std::fprintf(stderr, "Archive %s: %s\n", mPath, mError.c_str());
    unload();
    return false;
}

u32 rArchive::entryQuality(u32 qualityOffset) const
{
    // The offset kNoQualityOffset leaves the archive's quality unchanged. With quality 3 and
    // offset 4 the sum is 3 + 4 - 2 = 5, which is clamped to 4. Signed arithmetic lets a sum such
    // as quality 1 with offset 0 reach -1 before the clamp raises it to 0.
    s32 quality = s32(this->quality()) + s32(qualityOffset) - s32(arc::kNoQualityOffset);
    return u32(std::clamp(quality, 0, 4));
}

void rArchive::unload()
{
    // mResources is emptied before any release runs, so the member never holds a pointer that has
    // already been released.
    std::vector<cResource*> held;
    held.swap(mResources);
    for (cResource* resource : held)
        if (resource && sResource::sInstance)
            sResource::sInstance->release(resource);
    mLoadedSize = 0;
}

bool rArchive::readRecords(RkStream& stream, u32 count, u64 fileSize, std::vector<arc::Record>& records,
                           std::string& error)
{
    // From load, count comes from a 16-bit field, so the table is at most 65535 * 80 = 5,242,800
    // bytes. An empty table skips the read.
    std::vector<u8> table(size_t(count) * arc::kRecordSize);
    if (!table.empty() && stream.read(table.data(), table.size()) != table.size()) {
        error = "the record table is cut short";
        return false;
    }
    records.resize(count);
    std::unordered_map<std::string, u32> first; // an entry's identity: where it first came
    first.reserve(count);
    // Entry data may not start inside the header or the record table. With 3 entries the data
    // starts at 8 + 3 * 80 = 248, so the first offset must be at least 248.
    u64 dataStart = arc::kHeaderSize + u64(count) * arc::kRecordSize;
    u64 previousEnd = dataStart;
    for (u32 i = 0; i < count; ++i) {
        arc::Record& r = records[i];
        std::string where = "entry " + std::to_string(i);
        if (!arc::decodeRecord(table.data() + size_t(i) * arc::kRecordSize, r)) {
            error = where + " has an unterminated path";
            return false;
        }
        const char* why = nullptr;
        if (!sResource::isAcceptablePath(r.path, &why)) {
            error = where + " has a path that is " + why;
            return false;
        }
        const RkClassInfo* type = RkClassInfo::findClassById(r.classId);
        // The class must exist, derive from cResource and be concrete, because it is later handed
        // to the resource system to make or find the entry's resource.
        if (!type || !type->isKindOf(&cResource::sClassInfo) || type->isAbstract()) {
            char id[16];
            // Prints the id as 8 hex digits; the 16-byte buffer holds them and the terminator.
            std::snprintf(id, sizeof id, "%08X", r.classId);
            error = where + " (" + r.path + ") names class id " + id + ", which is not a resource class";
            return false;
        }
        // One resource cannot come from two entries.
        auto [seen, isNew] = first.emplace(arc::entryIdentity(r.classId, r.path), i);
        if (!isNew) {
            error = where + " (" + r.path + ") repeats entry " + std::to_string(seen->second);
            return false;
        }
        // The parallel way reads the data front to back: entries must follow one another.
        if (r.offset < previousEnd || u64(r.offset) + r.compressedSize > fileSize || r.compressedSize == 0) {
            error = where + " (" + r.path + ") has data outside the file or out of order";
            return false;
        }
        previousEnd = u64(r.offset) + r.compressedSize;
    }
    return true;
}

bool rArchive::load(RkStream& stream)
{
    unload();
    // unload leaves mTotalSize alone, so load clears it itself.
    mTotalSize = 0;
    u8 header[arc::kHeaderSize];
    if (stream.read(header, sizeof header) != sizeof header)
        return fail("the file is shorter than its header");
    const RkBinaryView h(header, sizeof header);
    const u32 magic = h.u32At(0);
    const u16 version = h.u16At(4);
    // The entry count is a u16 at byte 6, widened to u32.
    const u32 count = h.u16At(6);
    if ((magic != arc::kMagicPacked && magic != arc::kMagicReferences) || version != arc::kVersion)
        return fail("not an archive of version 7");
    // A reference list carries no records, so the record checks do not apply to it.
    if (magic == arc::kMagicReferences)
        return loadReferenceList(stream, count);

    std::vector<arc::Record> records;
    std::string error;
    if (!readRecords(stream, count, stream.getSize(), records, error))
        return fail(error);
    // An entry that is the archive itself would have it hold itself: never freed.
    const std::string self = arc::entryIdentity(getClassInfo()->id(), mPath);
    for (u32 i = 0; i < count; ++i)
        if (arc::entryIdentity(records[i].classId, records[i].path) == self)
            return fail("entry " + std::to_string(i) + " (" + records[i].path + ") is the archive itself");
    for (const arc::Record& r : records)
        mTotalSize += r.inflatedSize;
    // Sized before loading so that slot i belongs to record i; loadSerial fills the slots in that
    // order.
    mResources.assign(count, nullptr);
    bool ok;
    // The serial way is used when ATTR_SERIAL is set, when the stream cannot read asynchronously,
    // or when there is no resource system.
    if ((mAttr & ATTR_SERIAL) || !stream.isAsync() || !sResource::sInstance)
        ok = loadSerial(stream, records);
    else
        ok = sResource::sInstance->streamArchive(*this, stream, records, error);
    if (!ok)
        return fail(error.empty() ? mError : error);
    return true;
}

bool rArchive::loadReferenceList(RkStream& stream, u32 count)
{
    // Each id takes 8 bytes.
    std::vector<u8> ids(size_t(count) * 8);
    if (!ids.empty() && stream.read(ids.data(), ids.size()) != ids.size())
        return fail("the id list is cut short");
    mResources.assign(count, nullptr);
    const RkBinaryView list(ids);
    // Without a resource system the loop does not run, and every slot stays null.
    for (u32 i = 0; i < count && sResource::sInstance; ++i) {
        const u64 id = list.u64At(8 * u64(i));
        if (id == mID && mID != 0) // it would hold itself: never freed
            return fail("id " + std::to_string(i) + " is the list itself");
        mResources[i] = sResource::sInstance->findResource(id); // empty when it is not loaded
    }
    return true;
}

bool rArchive::loadSerial(RkStream& stream, const std::vector<arc::Record>& records)
{
    if (!sResource::sInstance)
        return fail("there is no resource system");
    // readRecords has put the entries in file order, so this one stream only moves forward through
    // the file.
    DecompressStream entries(stream, stream.getSize());
    for (size_t i = 0; i < records.size(); ++i) {
        const arc::Record& r = records[i];
        // Cancellation is only noticed between entries.
        if (state() & STATE_CANCELLED)
            return fail("loading was cancelled");
        entries.begin(r);
        cResource* resource = sResource::sInstance->loadArchiveEntry(RkClassInfo::findClassById(r.classId), r.path,
                                                                     entryQuality(r.qualityOffset), r.inflatedSize,
                                                                     entries);
        if (!resource)
            return fail(std::string("entry ") + r.path + " could not be loaded");
        mResources[i] = resource;
        // Counts up toward mTotalSize, one entry's inflated size at a time.
        mLoadedSize += r.inflatedSize;
    }
    return true;
}

void rArchive::addProperties(RkPropertyList& list)
{
    cResource::addProperties(list);
    list.addAccessor("ResourceNum", RK_PT_U32, RK_PA_READONLY | RK_PA_NOSAVE, this,
                     [](RkObject* o, void* out) { *static_cast<u32*>(out) = static_cast<rArchive*>(o)->resourceCount(); },
                     nullptr);
    list.addAccessor(
        "TotalSize", RK_PT_U32, RK_PA_READONLY | RK_PA_NOSAVE, this,
        [](RkObject* o, void* out) {
            u64 total = 0;
            for (cResource* r : static_cast<rArchive*>(o)->mResources) {
                if (auto* nested = rkCast<rArchive>(r))
                    total += 8 + 8 * u64(nested->resourceCount());
                else if (r)
                    total += r->mSize;
            }
            *static_cast<u32*>(out) = u32(std::min<u64>(total, 0xFFFFFFFFu));
        },
        nullptr);
    list.addGroup("ResourceList");
    list.addAccessorArray(
        "Resources", RK_PT_CLASSREF, RK_PA_READONLY | RK_PA_NOSAVE | RK_PA_REFERENCE, this,
        [](RkObject* o, u32 i, void* out) { *static_cast<RkObject**>(out) = static_cast<rArchive*>(o)->resourceAt(i); },
        [](RkObject* o) { return static_cast<rArchive*>(o)->resourceCount(); }, nullptr, nullptr);
    list.addGroupEnd();
}
