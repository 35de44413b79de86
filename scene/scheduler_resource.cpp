/*
 * Loads a timeline file into flat tables that the player reads by index. load reads the whole
 * stream into mBytes, the nested Parser checks the header and each track record and appends keys
 * and values to vectors shared by all tracks, and each Track keeps start indexes into them.
 * takeResources then asks the resource system for each resource value. Every failure goes through
 * fail, which stores the message and unloads, so a failed load leaves empty tables. A thread-local
 * stack of the keys of timelines being loaded stops a timeline from holding itself and limits how
 * deep timelines can nest.
 */
#include "scene/scheduler_resource.h"

#include <cstdio>
#include <cstring>

#include "foundation/binary_view.h"
#include "foundation/stream.h"
#include "resource/resource_system.h"
#include "scene/unit.h"
#include "scene/unit_system.h"

RK_REGISTER_CLASS(rScheduler, cResource)

namespace {

// Cap passed to rkReadWholeStream: 64 << 20 is 67,108,864 bytes.
constexpr u64 kMaxFileSize = 64u << 20;
// Timelines may hold timelines (a unit track's scheduler plays another one); a chain this deep
// is a loop.
constexpr size_t kMaxNesting = 8;

// The timelines loading on this thread, by key, innermost last.
thread_local std::vector<u64> tLoading;

} // namespace

// Reads and checks the whole file into the resource's tables.
class rScheduler::Parser {
public:
    // The view is built from mBytes when the Parser is made, so the Parser must be made only after
    // load has filled the bytes.
    explicit Parser(rScheduler& owner) : r(owner), b(owner.mBytes) {}

    bool run()
    {
        // The whole header must be present and carry the magic word before any other header field
        // is read.
        if (!b.has(0, sdl::kHeaderSize) || b.u32At(0) != sdl::kMagic)
            return r.fail("not a timeline file");
        if (b.u16At(4) != sdl::kVersion)
            return r.fail("version " + rkNumberText(b.u16At(4)) + " cannot be read (only " + rkNumberText(sdl::kVersion) + ")");
        // Header layout: a 16-bit track count at 6, the length word at 8, the marker track index
        // at 12 and the string pool offset at 16.
        const u32 count = b.u16At(6);
        const u32 lengthWord = b.u32At(8);
        const u32 marker = b.u32At(12);
        pool = b.u32At(16);
        // count records of kTrackSize bytes must fit after the header; a damaged count such as
        // 0xFFFF fails here before any track is read.
        if (!b.hasRecords(sdl::kHeaderSize, count, sdl::kTrackSize))
            return r.fail("the table of " + rkNumberText(count) + " tracks runs past the end of the file");
        // A pool starting exactly at the end is accepted; any text read from it then fails in
        // textAt.
        if (pool > b.size())
            return r.fail("the string pool starts past the end of the file");
        // One word carries both the frame count, under kLengthMask, and the floor-frame flag.
        r.mLength = lengthWord & sdl::kLengthMask;
        r.mFloorFrame = lengthWord & sdl::kFloorFrameFlag;
        // Sized before any track is parsed, so track references can be checked against the full
        // count, including tracks that come later.
        r.mTracks.resize(count);
        for (u32 i = 0; i < count; ++i)
            if (!track(i))
                return false;
        // Marker index 0 means no marker track, because markerCount treats 0 as none.
        if (marker) {
            if (marker >= count)
                return r.fail("the marker track " + rkNumberText(marker) + " does not exist");
            Track& t = r.mTracks[marker];
            // track() reads keys only for value kinds, so a marker track of another kind gets its
            // keys here; a value-kind marker track already has them.
            if (!sdl::isValueKind(t.kind) && !keys(marker, t))
                return false;
        }
        // Set only after the marker track checks out, so a failed load never leaves a marker index
        // behind.
        r.mMarkerTrack = marker;
        return true;
    }

private:
    // Computed in 64 bits so a large track index times kTrackSize cannot wrap.
    u64 field(u32 track, u32 offset) const { return sdl::kHeaderSize + u64(track) * sdl::kTrackSize + offset; }

    // A zero-terminated text of the string pool.
    bool text(u32 offset, const char*& out) const { return b.textAt(pool + offset, out); }

    bool failTrack(u32 i, const std::string& why) { return r.fail("track " + rkNumberText(i) + ": " + why); }

    // Record layout: kind at 0, property type at 1, key count at 2, move line or owner at 4, name
    // offset at 8, class id or element index at 12, key table offset at 16, value table offset at
    // 20.
    bool track(u32 i)
    {
        Track& t = r.mTracks[i];
        t.kind = b.u8At(field(i, 0));
        t.type = b.u8At(field(i, 1));
        t.keyCount = b.u16At(field(i, 2));
        const u32 lineOrOwner = b.u32At(field(i, 4)), nameOffset = b.u32At(field(i, 8)), classOrIndex = b.u32At(field(i, 12));
        if (t.kind < sdl::KIND_NAMED || t.kind > sdl::KIND_LAST)
            return failTrack(i, "unknown kind " + rkNumberText(t.kind));
        // Ignored tracks keep the default empty name and need no valid name offset.
        if (t.kind != sdl::KIND_IGNORED && !text(nameOffset, t.name))
            return failTrack(i, "its name lies outside the string pool");
        // An id that findClassById does not know leaves cls null; that is accepted here and the
        // player disables the track.
        if (sdl::hasClass(t.kind)) {
            t.cls = RkClassInfo::findClassById(classOrIndex);
            // A class this program lacks disables the track; one of the wrong kind is an error.
            if (t.kind == sdl::KIND_UNIT && t.cls && (t.cls->isAbstract() || !t.cls->isKindOf(&cUnit::sClassInfo)))
                return failTrack(i, std::string("class ") + t.cls->name() + " is not a unit class that can be created");
        }
        // The word at offset 4 is a move line for unit tracks and an owner index for member
        // tracks.
        if (t.kind == sdl::KIND_UNIT) {
            if (lineOrOwner >= sUnit::kLineCount)
                return failTrack(i, "move line " + rkNumberText(lineOrOwner) + " does not exist");
            t.line = lineOrOwner;
        }
        // For example, track 2 naming itself or any later track as owner fails here.
        if (sdl::hasOwner(t.kind)) {
            // Owners come first, so every owner is resolved before its members and chains of
            // owners always end.
            if (lineOrOwner >= i)
                return failTrack(i, "its owner track " + rkNumberText(lineOrOwner) + " does not come before it");
            t.owner = lineOrOwner;
            t.index = classOrIndex;
        }
        // Tracks that are not value tracks stop here with no keys or values read.
        if (!sdl::isValueKind(t.kind))
            return true;
        return keys(i, t) && values(i, t);
    }

    // Appends the track's key words to the shared mKeys; firstKey is where they start. For k > 0,
    // mKeys.back() is this track's previous key, so order is checked only within the track. Equal
    // frames pass. With frames 0 and 100, writing frame 200 into key 0 makes key 1 (100) come
    // before it and the load fails.
    bool keys(u32 i, Track& t)
    {
        const u64 at = b.u32At(field(i, 16));
        if (!b.hasRecords(at, t.keyCount, 4))
            return failTrack(i, "its key table runs past the end of the file");
        t.firstKey = u32(r.mKeys.size());
        for (u32 k = 0; k < t.keyCount; ++k) {
            const u32 key = b.u32At(at + 4 * k);
            if (k > 0 && sdl::keyFrame(key) < sdl::keyFrame(r.mKeys.back()))
                return failTrack(i, "key " + rkNumberText(k) + " comes before the key ahead of it");
            r.mKeys.push_back(key);
        }
        return true;
    }

    bool values(u32 i, Track& t)
    {
        const u64 at = b.u32At(field(i, 20));
        // The table needs keyCount entries of valueSize(kind) bytes each.
        if (!b.hasRecords(at, t.keyCount, sdl::valueSize(t.kind)))
            return failTrack(i, "its value table runs past the end of the file");
        const u32 n = t.keyCount;
        switch (t.kind) {
        case sdl::KIND_FLOAT4:
        case sdl::KIND_REAL:
        case sdl::KIND_MATRIX: {
            t.firstValue = u32(r.mReals.size());
            // realCount(kind) floats per key, so two four-float keys copy eight floats in one
            // block.
            const size_t floats = size_t(n) * sdl::realCount(t.kind);
            r.mReals.resize(r.mReals.size() + floats);
            // An empty track copies nothing.
            if (floats)
                std::memcpy(r.mReals.data() + t.firstValue, b.bytesAt(at, floats * sizeof(f32)), floats * sizeof(f32));
            return true;
        }
        // Each key holds a 32-bit offset of a resource record in the string pool.
        case sdl::KIND_RESOURCE:
            t.firstValue = u32(r.mResources.size());
            for (u32 k = 0; k < n; ++k)
                if (!resourceRecord(i, k, b.u32At(at + 4 * k)))
                    return false;
            return true;
        case sdl::KIND_STRING:
            t.firstValue = u32(r.mTexts.size());
            for (u32 k = 0; k < n; ++k) {
                const char* value = nullptr;
                const u32 offset = b.u32At(at + 4 * k);
                // Offset 0 means no text and stores null; any other offset must reach a terminated
                // text in the pool.
                if (offset && !text(offset, value))
                    return failTrack(i, "the text of key " + rkNumberText(k) + " lies outside the string pool");
                r.mTexts.push_back(value);
            }
            return true;
        default:
            break;
        }
        // The remaining kinds all share the s32 store.
        t.firstValue = u32(r.mIntegers.size());
        for (u32 k = 0; k < n; ++k) {
            // Booleans take one byte per key and keep only the low bit; other kinds take four
            // bytes each.
            s32 value = t.kind == sdl::KIND_BOOL ? b.u8At(at + k) & 1 : s32(b.u32At(at + 4 * k));
            // Checked against the full table, so a reference may name a later track; 0 names the
            // root track, which the player stores as null.
            if (t.kind == sdl::KIND_TRACKREF && u32(value) >= r.mTracks.size())
                return failTrack(i, "key " + rkNumberText(k) + " refers to track " + rkNumberText(u32(value)) + ", which does not exist");
            r.mIntegers.push_back(value);
        }
        return true;
    }

    // A record at pool + offset holds a 32-bit class id and then a zero-terminated path. Offset 0
    // gives no record, and both class and path stay null. An unknown class id is accepted with a
    // null class, so takeResources leaves that value null.
    bool resourceRecord(u32 i, u32 k, u32 offset)
    {
        RkClassInfo* cls = nullptr;
        const char* path = nullptr;
        if (offset) {
            const u64 at = pool + offset;
            if (!b.has(at, 4) || !text(offset + 4, path))
                return failTrack(i, "the resource of key " + rkNumberText(k) + " lies outside the string pool");
            cls = RkClassInfo::findClassById(b.u32At(at));
            if (cls && (cls->isAbstract() || !cls->isKindOf(&cResource::sClassInfo)))
                return failTrack(i, "key " + rkNumberText(k) + " names class " + cls->name() + ", which is not a resource class");
            const char* why = nullptr;
            if (!sResource::isAcceptablePath(path, &why))
                return failTrack(i, "key " + rkNumberText(k) + " names the resource path \"" + path + "\", which is " + why);
        }
        // The null placeholder and its name entry share an index, and takeResources fills the
        // placeholder from that entry.
        r.mResources.push_back(nullptr);
        r.mResourceNames.emplace_back(cls, path);
        return true;
    }

    rScheduler& r;
    const RkBinaryView b;
    u64 pool = 0;
};

// Always returns false, so a failing step can return fail(...). Because unload clears mBytes,
// every name and text pointer goes at the same time.
bool rScheduler::fail(std::string why)
{
    mError = std::move(why);
    if (mPath[0]) // loaded for the resource system; other callers read lastError()
        std::fprintf(stderr, "Timeline %s: %s\n", mPath, mError.c_str());
    unload();
    return false;
}

bool rScheduler::load(RkStream& stream)
{
    // Drops any earlier contents and references before the new file is read.
    unload();
    std::string error;
    if (!rkReadWholeStream(stream, kMaxFileSize, mBytes, error))
        return fail(error);
    if (!Parser(*this).run())
        return false;
    if (!takeResources())
        return false;
    // A loaded timeline has an empty lastError, and a failed one has a message.
    mError.clear();
    return true;
}

// Each resource load may load another timeline on this thread, whose own takeResources then sees
// this key on the stack. So when timeline a holds b and b holds a, the inner load of a finds its
// key and fails, and the cycle ends there. With eight keys already on the stack, a ninth nested
// load fails.
bool rScheduler::takeResources()
{
    for (u64 key : tLoading)
        if (key == mID)
            return fail("it holds itself as a resource value");
    if (tLoading.size() >= kMaxNesting)
        return fail("timelines holding timelines nest more than " + rkNumberText(kMaxNesting) + " deep");
    tLoading.push_back(mID);
    for (size_t i = 0; i < mResourceNames.size(); ++i) {
        auto [cls, path] = mResourceNames[i];
        // A null class, from an unknown id or an offset of 0, or no resource system, leaves the
        // value null.
        if (cls && sResource::sInstance)
            mResources[i] = sResource::sInstance->getResource(cls, path, sResource::REQ_LOAD);
    }
    // Popped after all values are requested, even when some came back null.
    tLoading.pop_back();
    mResourceNames.clear();
    return true;
}

// Gives back one reference for each resource takeResources obtained, then empties every table.
void rScheduler::unload()
{
    for (cResource* resource : mResources)
        if (resource && sResource::sInstance)
            sResource::sInstance->release(resource);
    mResources.clear();
    mResourceNames.clear();
    mTexts.clear();
    mReals.clear();
    mIntegers.clear();
    mKeys.clear();
    mTracks.clear();
    mBytes.clear();
    mLength = 0;
    mMarkerTrack = 0;
    mFloorFrame = false;
}
