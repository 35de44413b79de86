/*
 * Compiles a SchedulerSource into the binary timeline bytes laid out in scene/scheduler_format.h.
 * Compiler::run checks the overall limits and makes slot 0 the "root" entry. collectNames then
 * resolves every track's kind and registers object tracks by name, after which track fills each
 * slot's fixed fields, keys and packed values. An optional "Marker" track goes in the last slot.
 * write lays out a header, one record per track, the key and value blocks and finally the string
 * pool, linking them through writer references. The first failure stops the run and leaves its
 * message in the caller's error string.
 */
#include "tools/scheduler_writer.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "foundation/binary_writer.h"
#include "foundation/memory_stream.h"
#include "foundation/object_file.h"
#include "foundation/property.h"
#include "resource/resource.h"
#include "resource/resource_system.h"
#include "scene/scheduler_format.h"
#include "scene/unit.h"
#include "scene/unit_system.h"
#include "tools/scheduler_source.h"
#include "tools/source_text.h"

namespace {

// Frames and the length are checked against sdl::kLengthMask; the tests refuse 1 << 24 for both.
constexpr u32 kMaxFrame = sdl::kLengthMask;
// Track and key counts are written as 16-bit fields, so 0xFFFF is the largest count that fits.
constexpr u32 kMaxTracks = 0xFFFF;
constexpr u32 kMaxKeys = 0xFFFF;

struct KindName {
    const char* name;
    u8 kind;
    u16 defaultType;
};
// Maps each text kind to its file kind and to the property type a member track gets when mType is
// empty; the kinds without an owner carry 0.
const KindName kKinds[] = {
    {"named", sdl::KIND_NAMED, 0},
    {"unit", sdl::KIND_UNIT, 0},
    {"object", sdl::KIND_OBJECT, 0},
    {"ignored", sdl::KIND_IGNORED, 0},
    {"subobject", sdl::KIND_SUBOBJECT, RK_PT_CLASSREF},
    {"integer", sdl::KIND_INTEGER, RK_PT_S32},
    {"float4", sdl::KIND_FLOAT4, RK_PT_VECTOR4},
    {"real", sdl::KIND_REAL, RK_PT_F32},
    {"bool", sdl::KIND_BOOL, RK_PT_BOOL},
    {"trackref", sdl::KIND_TRACKREF, RK_PT_CLASSREF},
    {"resource", sdl::KIND_RESOURCE, RK_PT_CUSTOM},
    {"string", sdl::KIND_STRING, RK_PT_STRING},
    {"event", sdl::KIND_EVENT, RK_PT_EVENT},
    {"matrix", sdl::KIND_MATRIX, RK_PT_MATRIX44},
};

// Both the empty string and "step" give MODE_STEP, so a key without mMode steps.
const struct {
    const char* name;
    u8 mode;
} kModes[] = {{"", sdl::MODE_STEP},       {"step", sdl::MODE_STEP},     {"ramp", sdl::MODE_RAMP},
              {"trigger", sdl::MODE_TRIGGER}, {"linear", sdl::MODE_LINEAR}, {"spline", sdl::MODE_SPLINE}};

// These are the kinds other tracks can name as owner or trackref target; collectNames registers
// only these.
bool isObjectKind(u8 kind) { return kind == sdl::KIND_UNIT || kind == sdl::KIND_OBJECT || kind == sdl::KIND_SUBOBJECT; }

// Splits at blanks and commas.
std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> out;
    std::string word;
    // The appended blank flushes the last word, and runs of separators give no empty words, so
    // "10, 0, -5" yields "10", "0" and "-5".
    for (char c : text + ' ') {
        if (c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r') {
            if (!word.empty())
                out.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    return out;
}

// The string pool: offset 0 is four zero bytes, so that 0 can mean "none".
class Pool {
public:
    // Each distinct text is stored once, NUL-terminated, and a repeat returns the first offset;
    // after the four leading zero bytes, text("root") returns 4 and the pool grows to 9 bytes.
    u32 text(const std::string& value)
    {
        auto [it, added] = mTexts.try_emplace(value, u32(mBytes.size()));
        if (added)
            mBytes.append(value.c_str(), value.size() + 1);
        return it->second;
    }
    // A resource entry is padded to a 4-byte boundary, then holds the class id low byte first and
    // the NUL-terminated path; in a 9-byte pool the entry starts at 12 and its path at 16. Equal
    // (class, path) pairs share one entry.
    u32 resource(u32 classId, const std::string& path)
    {
        auto [it, added] = mResources.try_emplace({classId, path}, 0);
        if (added) {
            mBytes.resize((mBytes.size() + 3) & ~size_t(3), '\0');
            it->second = u32(mBytes.size());
            for (int i = 0; i < 4; ++i)
                mBytes += char(classId >> (8 * i));
            mBytes.append(path.c_str(), path.size() + 1);
        }
        return it->second;
    }
    const std::string& bytes() const { return mBytes; }

private:
    std::string mBytes = std::string(4, '\0');
    std::map<std::string, u32> mTexts;
    std::map<std::pair<u32, std::string>, u32> mResources;
};

// A track as the file holds it.
struct Built {
    u8 kind = sdl::KIND_NAMED;
    u8 type = 0;
    // Unit tracks put their move line here, member tracks the file index of their owner.
    u32 lineOrOwner = 0;
    // Pool offset of the track's name.
    u32 name = 0;
    // Unit and object tracks hold a class id, member tracks the array element.
    u32 classOrIndex = 0;
    // Set for tracks whose key list is written, even when it is empty; the others write 0 in place
    // of the key reference.
    bool hasKeys = false;
    std::vector<u32> keys;
    // Packed key values, back to back in key order, written only for value kinds.
    std::vector<u8> values;
};

class Compiler {
public:
    Compiler(const SchedulerSource& source, std::string& error) : mSource(source), mError(error) {}

    bool run(std::vector<u8>& out)
    {
        // One slot per source track, plus slot 0 for the root, plus one more at the end when
        // markers exist; two tracks and one marker give 4.
        const size_t count = mSource.mTracks.size() + 1 + (mSource.mMarkers.empty() ? 0 : 1);
        if (count > kMaxTracks)
            return fail("the timeline has more than " + std::to_string(kMaxTracks - 2) + " tracks");
        if (mSource.mLength > kMaxFrame)
            return fail("the length " + std::to_string(mSource.mLength) + " is beyond the last frame " +
                        std::to_string(kMaxFrame));
        mBuilt.resize(count);
        mBuilt[0].name = mPool.text("root");
        // Names are collected before any track is built, so a trackref key may name an object
        // track that comes later in the list; owners must still come earlier, which track checks.
        if (!collectNames())
            return false;
        for (size_t i = 0; i < mSource.mTracks.size(); ++i)
            if (!track(u32(i + 1), *static_cast<SchedulerSourceTrack*>(mSource.mTracks[i])))
                return false;
        // 0 stays in the header when there are no markers; otherwise the marker track is the last
        // slot.
        u32 markerTrack = 0;
        if (!mSource.mMarkers.empty() && !markers(markerTrack = u32(count - 1)))
            return false;
        return write(markerTrack, out);
    }

private:
    bool fail(std::string why)
    {
        mError = std::move(why);
        return false;
    }

    // Source track i is file track i + 1, so the message subtracts one to count tracks from 0 as
    // the text does.
    std::string where(u32 index, const SchedulerSourceTrack& t) const
    {
        std::string name = t.mName.c_str();
        return "track " + std::to_string(index - 1) + (name.empty() ? "" : " (" + name + ")") + ": ";
    }

    // Fills mKinds in source order, one entry per track; track reads it by file index minus one.
    bool collectNames()
    {
        for (size_t i = 0; i < mSource.mTracks.size(); ++i) {
            auto* t = rkCast<SchedulerSourceTrack>(mSource.mTracks[i]);
            // rkCast gives null both for a missing entry and for an object of another class, and
            // the message tells the two apart.
            if (!t)
                return fail("track " + std::to_string(i) + " is " +
                            (mSource.mTracks[i] ? std::string("a ") + mSource.mTracks[i]->className() : "missing") +
                            ", not a SchedulerSourceTrack");
            const KindName* kind = nullptr;
            for (const KindName& k : kKinds)
                if (t->mKind == k.name)
                    kind = &k;
            if (!kind)
                return fail(where(u32(i + 1), *t) + "unknown kind \"" + t->mKind.c_str() + "\"");
            mKinds.push_back(kind);
            if (!isObjectKind(kind->kind))
                continue;
            // Sub-object tracks are known by mLabel because their mName is the member they come
            // from; unit and object tracks are known by mName.
            const RkString& label = kind->kind == sdl::KIND_SUBOBJECT ? t->mLabel : t->mName;
            if (label.empty())
                return fail(where(u32(i + 1), *t) +
                            (kind->kind == sdl::KIND_SUBOBJECT ? "a sub-object track needs a label" : "an object track needs a name"));
            // try_emplace keeps the first registration, so a second track with the same label is
            // refused instead of replacing it.
            if (!mObjects.try_emplace(label.c_str(), u32(i + 1)).second)
                return fail(where(u32(i + 1), *t) + "another object track is known as \"" + label.c_str() + "\"");
        }
        return true;
    }

    // Builds file track index from its source track. Kinds without an owner stop after name, class
    // and line; owner-bearing kinds that sdl::isValueKind rejects get no keys.
    bool track(u32 index, const SchedulerSourceTrack& t)
    {
        const KindName& kind = *mKinds[index - 1];
        Built& b = mBuilt[index];
        b.kind = kind.kind;
        // Every track gets a pool entry for its name, an empty name included.
        b.name = mPool.text(t.mName.c_str());
        if (sdl::hasClass(b.kind) && !trackClass(index, t, b))
            return false;
        if (b.kind == sdl::KIND_UNIT) {
            // The line must be below sUnit::kLineCount; the tests refuse 32.
            if (t.mLine >= sUnit::kLineCount)
                return fail(where(index, t) + "move line " + std::to_string(t.mLine) + " does not exist");
            b.lineOrOwner = t.mLine;
        }
        if (!sdl::hasOwner(b.kind))
            return true;
        auto owner = mObjects.find(t.mOwner.c_str());
        // An owner at or after this track is refused like an unknown one, so owners always precede
        // their members in the file.
        if (owner == mObjects.end() || owner->second >= index)
            return fail(where(index, t) + "its owner \"" + t.mOwner.c_str() + "\" is no object track before it");
        if (t.mName.empty())
            return fail(where(index, t) + "a member track needs the member's name");
        b.lineOrOwner = owner->second;
        b.classOrIndex = t.mIndex;
        // An empty mType takes the kind's default, "resource" stands for RK_PT_CUSTOM, and any
        // other name goes through rkPropTypeCode.
        const u16 type = t.mType.empty() ? kind.defaultType
                         : t.mType == "resource" ? u16(RK_PT_CUSTOM)
                                                 : rkPropTypeCode(t.mType.c_str());
        // The type is stored in one byte, so a code above 0xFF is refused like an unknown name.
        if (type == RK_PT_UNDEFINED || type > 0xFF)
            return fail(where(index, t) + "unknown member type \"" + t.mType.c_str() + "\"");
        b.type = u8(type);
        return !sdl::isValueKind(b.kind) || keys(index, t, b);
    }

    // Only unit tracks are checked against the class registry; an object track's class is taken by
    // id alone.
    bool trackClass(u32 index, const SchedulerSourceTrack& t, Built& b)
    {
        if (t.mClass.empty())
            return fail(where(index, t) + "a unit or object track needs a class");
        // A class this program lacks is allowed (the player skips its track); a known class of
        // the wrong kind is a mistake.
        const RkClassInfo* cls = RkClassInfo::findClassByName(t.mClass.c_str());
        if (b.kind == sdl::KIND_UNIT && cls && (cls->isAbstract() || !cls->isKindOf(&cUnit::sClassInfo)))
            return fail(where(index, t) + "class " + t.mClass.c_str() + " is not a unit class that can be created");
        // The id is made from the name even when the class is unknown here, so a track for another
        // program's class still compiles.
        b.classOrIndex = RkClassInfo::classIdOf(t.mClass.c_str());
        return true;
    }

    bool keys(u32 index, const SchedulerSourceTrack& t, Built& b)
    {
        if (t.mKeys.size() > kMaxKeys)
            return fail(where(index, t) + "more than " + std::to_string(kMaxKeys) + " keys");
        b.hasKeys = true;
        for (size_t k = 0; k < t.mKeys.size(); ++k) {
            auto* key = rkCast<SchedulerSourceKey>(t.mKeys[k]);
            const std::string at = where(index, t) + "key " + std::to_string(k) + ": ";
            if (!key)
                return fail(at + "not a SchedulerSourceKey");
            if (key->mFrame > kMaxFrame)
                return fail(at + "frame " + std::to_string(key->mFrame) + " is beyond the last frame");
            // Frames may repeat but not decrease; the previous frame is read back from the packed
            // key with sdl::keyFrame.
            if (!b.keys.empty() && key->mFrame < sdl::keyFrame(b.keys.back()))
                return fail(at + "the keys are not in frame order");
            u8 mode = 0;
            if (!parseMode(key->mMode.c_str(), mode))
                return fail(at + "unknown mode \"" + key->mMode.c_str() + "\"");
            // The key is appended before its value is parsed, so keys and values stay in step, and
            // a failing value stops the whole run.
            b.keys.push_back(sdl::makeKey(key->mFrame, mode));
            std::string why;
            if (!value(b, key->mValue.c_str(), why))
                return fail(at + why);
        }
        return true;
    }

    static bool parseMode(const std::string& text, u8& mode)
    {
        for (const auto& m : kModes)
            if (text == m.name) {
                mode = m.mode;
                return true;
            }
        // Any other text must parse through sourceNumber into a byte; the tests refuse "256".
        return sourceNumber(text, mode);
    }

    // Writes low byte first whatever the host's order.
    void put32(Built& b, u32 value)
    {
        for (int i = 0; i < 4; ++i)
            b.values.push_back(u8(value >> (8 * i)));
    }

    bool reals(Built& b, const std::string& text, size_t least, size_t most, std::string& why)
    {
        std::vector<std::string> parts = words(text);
        // least and most bound the count of numbers: float4 takes 3 or 4, real 1 and matrix 16.
        if (parts.size() < least || parts.size() > most) {
            const std::string count = most == 1       ? std::string("one number")
                                      : least == most ? std::to_string(least) + " numbers"
                                                      : std::to_string(least) + " to " + std::to_string(most) + " numbers";
            why = "expected " + count + ", not \"" + text + "\"";
            return false;
        }
        // Missing trailing numbers become "0" up to sdl::realCount for the kind, so "10, 0, -5" on
        // a float4 track is stored with a fourth 0, as the round-trip test shows.
        parts.resize(sdl::realCount(b.kind), "0");
        for (const std::string& part : parts) {
            f32 real = 0;
            if (!sourceNumber(part, real)) {
                why = "\"" + part + "\" is not a number";
                return false;
            }
            u32 bits;
            // Each real is stored as its 32-bit pattern, copied with memcpy.
            std::memcpy(&bits, &real, sizeof bits);
            put32(b, bits);
        }
        return true;
    }

    // Appends one key's value to b.values: 4 bytes for integers, events, references, resources and
    // texts, one byte for bools, 4 per real otherwise.
    bool value(Built& b, const std::string& text, std::string& why)
    {
        switch (b.kind) {
        case sdl::KIND_INTEGER:
        case sdl::KIND_EVENT: {
            s32 integer = 0;
            // An empty event value is allowed and stored as 0; an empty integer is refused.
            if (!(b.kind == sdl::KIND_EVENT && text.empty()) && !sourceNumber(text, integer)) {
                why = "\"" + text + "\" is not a 32-bit integer";
                return false;
            }
            put32(b, u32(integer));
            return true;
        }
        case sdl::KIND_FLOAT4: return reals(b, text, 3, 4, why);
        case sdl::KIND_REAL: return reals(b, text, 1, 1, why);
        case sdl::KIND_MATRIX: return reals(b, text, 16, 16, why);
        case sdl::KIND_BOOL:
            if (text != "true" && text != "false" && text != "1" && text != "0") {
                why = "\"" + text + "\" is not true or false";
                return false;
            }
            // "true" and "1" store 1, "false" and "0" store 0.
            b.values.push_back(text == "true" || text == "1");
            return true;
        case sdl::KIND_TRACKREF: {
            // A reference is the target's file index; 0 is the root, which stands for null.
            if (text.empty() || text == "null") {
                put32(b, 0);
                return true;
            }
            auto target = mObjects.find(text);
            if (target == mObjects.end()) {
                why = "there is no object track \"" + text + "\"";
                return false;
            }
            put32(b, target->second);
            return true;
        }
        case sdl::KIND_RESOURCE: return resource(b, text, why);
        // An empty text is 0, the pool's "none"; other texts are pooled, so equal texts share an
        // offset.
        case sdl::KIND_STRING: put32(b, text.empty() ? 0 : mPool.text(text)); return true;
        // Any kind not listed fails without setting why.
        default: return false;
        }
    }

    bool resource(Built& b, const std::string& text, std::string& why)
    {
        if (text.empty() || text == "null") {
            put32(b, 0);
            return true;
        }
        const size_t blank = std::min(text.find(' '), text.size());
        const size_t pathStart = std::min(text.find_first_not_of(' ', blank), text.size());
        const std::string className = text.substr(0, blank);
        const std::string path = text.substr(pathStart);
        const RkClassInfo* cls = RkClassInfo::findClassByName(className.c_str());
        // As with units, an unknown class name passes; only a known class that is abstract or not
        // a resource is refused.
        if (cls && (cls->isAbstract() || !cls->isKindOf(&cResource::sClassInfo))) {
            why = "class " + className + " is not a resource class";
            return false;
        }
        const char* refusal = nullptr;
        if (!sResource::isAcceptablePath(path.c_str(), &refusal)) {
            why = "the resource path \"" + path + "\" is " + refusal + " (write \"<class> <path>\")";
            return false;
        }
        put32(b, mPool.resource(RkClassInfo::classIdOf(className.c_str()), path));
        return true;
    }

    bool markers(u32 index)
    {
        Built& b = mBuilt[index];
        // The marker track is a named entry with keys and no values; each marker becomes a step
        // key at its frame, in non-decreasing order.
        b.kind = sdl::KIND_NAMED;
        b.name = mPool.text("Marker");
        b.hasKeys = true;
        if (mSource.mMarkers.size() > kMaxKeys)
            return fail("more than " + std::to_string(kMaxKeys) + " markers");
        for (u32 frame : mSource.mMarkers) {
            if (frame > kMaxFrame || (!b.keys.empty() && frame < sdl::keyFrame(b.keys.back())))
                return fail("marker frame " + std::to_string(frame) + " is out of order or beyond the last frame");
            b.keys.push_back(sdl::makeKey(frame, sdl::MODE_STEP));
        }
        return true;
    }

    bool write(u32 markerTrack, std::vector<u8>& out)
    {
        RkMemoryStream stream;
        {
            // The last argument equals the largest number of writeRef calls below: two per track
            // plus the pool.
            RkBinaryWriter w(&stream, RkBinaryWriter::kDefaultBufferSize, u32(2 * mBuilt.size() + 1));
            w.writeU32(sdl::kMagic);
            w.writeU16(sdl::kVersion);
            w.writeU16(u16(mBuilt.size()));
            // The length and the floor-frame flag share one 32-bit word.
            w.writeU32(mSource.mLength | (mSource.mFloorFrame ? sdl::kFloorFrameFlag : 0));
            w.writeU32(markerTrack);
            // References are written here and their targets defined further down; finish must
            // resolve them all.
            w.writeRef(&mPool);
            // Every record has the same fields in the same order; an absent key or value block is
            // written as 0 in place of its reference.
            for (const Built& b : mBuilt) {
                w.writeU8(b.kind);
                w.writeU8(b.type);
                w.writeU16(u16(b.keys.size()));
                w.writeU32(b.lineOrOwner);
                w.writeU32(b.name);
                w.writeU32(b.classOrIndex);
                if (b.hasKeys)
                    w.writeRef(&b.keys);
                else
                    w.writeU32(0);
                if (sdl::isValueKind(b.kind))
                    w.writeRef(&b.values);
                else
                    w.writeU32(0);
            }
            for (const Built& b : mBuilt) {
                if (b.hasKeys) {
                    w.defineTarget(&b.keys);
                    for (u32 key : b.keys)
                        w.writeU32(key);
                }
                // Value blocks are aligned to 4 before and after, so a block of one-byte bools
                // leaves the next key block aligned.
                if (sdl::isValueKind(b.kind)) {
                    w.align(4);
                    w.defineTarget(&b.values);
                    w.writeBytes(b.values.data(), b.values.size());
                    w.align(4);
                }
            }
            // The pool comes last, after every block.
            w.defineTarget(&mPool);
            w.writeBytes(mPool.bytes().data(), mPool.bytes().size());
            if (!w.finish())
                return fail("the file could not be put together");
        }
        // A stream larger than 0xFFFFFFFF bytes is refused before the bytes are copied out.
        if (stream.getSize() > 0xFFFFFFFFu)
            return fail("the file would be larger than 4 GiB");
        out.assign(stream.data(), stream.data() + stream.getSize());
        return true;
    }

    const SchedulerSource& mSource;
    std::string& mError;
    Pool mPool;
    // Slot 0 is the root, then the source tracks, then the marker track when present.
    std::vector<Built> mBuilt;
    // One entry per source track, read by file index minus one.
    std::vector<const KindName*> mKinds;
    std::map<std::string, u32> mObjects; // object tracks by name: their file index
};

} // namespace

// out is cleared first and assigned only on success, so a failure leaves it empty.
bool writeScheduler(const SchedulerSource& source, std::vector<u8>& out, std::string& error)
{
    out.clear();
    return Compiler(source, error).run(out);
}

// Reads the XML text into a SchedulerSource in scene mode, prefixes any read error, then compiles
// the result; the source lives only for this call.
bool buildScheduler(const std::string& text, std::vector<u8>& out, std::string& error)
{
    SchedulerSource source;
    RkMemoryStream in(text.data(), text.size());
    std::string why;
    if (!rkReadObjectFile(in, &source, RkObjectFileMode::Scene, &why)) {
        error = "the timeline text cannot be read: " + why;
        return false;
    }
    return writeScheduler(source, out, error);
}
