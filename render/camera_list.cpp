#include "render/camera_list.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/binary_writer.h"
#include "foundation/stream.h"
#include "render/camera_list_format.h"

RK_REGISTER_CLASS(rCameraList, cResource)

namespace {

constexpr u64 kMaxFileSize = 64u << 20;

std::string number(u64 value) { return std::to_string(value); }

bool finite(const RkVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// What is wrong with frame `f` of cut `c`, or nothing. Orientations are normalised here.
std::string checkFrame(rCameraList::Frame& frame, u32 c, u32 f)
{
    RkQuat& q = frame.orientation;
    const f32 length = std::sqrt(rkDot(q, q));
    if (!finite(frame.position) || !finite(frame.target) || !std::isfinite(length) || !std::isfinite(frame.fov))
        return "cut " + number(c) + ", frame " + number(f) + ": a value is not a finite number";
    if (length < kRkEpsilon)
        return "cut " + number(c) + ", frame " + number(f) + ": the orientation is not a rotation";
    q = {q.x / length, q.y / length, q.z / length, q.w / length};
    return {};
}

std::string checkCuts(std::vector<rCameraList::Cut>& cuts)
{
    if (cuts.size() > lcm::kMaxCuts)
        return number(cuts.size()) + " cuts, more than " + number(lcm::kMaxCuts);
    for (u32 c = 0; c < cuts.size(); ++c) {
        if (cuts[c].frames.size() > lcm::kMaxFrames)
            return "cut " + number(c) + " has more than " + number(lcm::kMaxFrames) + " frames";
        for (u32 f = 0; f < cuts[c].frames.size(); ++f)
            if (std::string why = checkFrame(cuts[c].frames[f], c, f); !why.empty())
                return why;
    }
    return {};
}

} // namespace

// Reads the whole file into cuts, checking every count and offset against its size.
class rCameraList::Parser {
public:
    Parser(const std::vector<u8>& bytes, std::vector<Cut>& cuts) : b(bytes.data()), size(bytes.size()), out(cuts) {}

    std::string run()
    {
        if (size < lcm::kHeaderSize || u32At(0) != lcm::kMagic)
            return "not a camera list";
        if (u16At(4) != lcm::kVersion)
            return "version " + number(u16At(4)) + " cannot be read (only " + number(lcm::kVersion) + ")";
        const u32 count = u16At(6);
        if (count > lcm::kMaxCuts)
            return number(count) + " cuts, more than " + number(lcm::kMaxCuts);
        if (!has(lcm::kHeaderSize, u64(count) * 4))
            return "the table of " + number(count) + " cuts runs past the end of the file";
        out.resize(count);
        for (u32 c = 0; c < count; ++c)
            if (std::string why = cut(c, u32At(lcm::kHeaderSize + 4 * u64(c))); !why.empty())
                return "cut " + number(c) + ": " + why;
        return {};
    }

private:
    bool has(u64 at, u64 count) const { return at <= size && count <= size - at; }
    u32 u32At(u64 at) const { return u32(b[at]) | u32(b[at + 1]) << 8 | u32(b[at + 2]) << 16 | u32(b[at + 3]) << 24; }
    u16 u16At(u64 at) const { return u16(b[at] | b[at + 1] << 8); }
    f32 f32At(u64 at) const
    {
        const u32 bits = u32At(at);
        f32 value;
        std::memcpy(&value, &bits, 4);
        return value;
    }

    std::string cut(u32 c, u32 at)
    {
        if (at == 0)
            return {}; // an empty cut
        if (!has(at, lcm::kCutRecordSize))
            return "its record lies outside the file";
        const u32 frames = u32At(at);
        if (frames == 0)
            return "it has no frames";
        if (frames > lcm::kMaxFrames)
            return number(frames) + " frames, more than " + number(lcm::kMaxFrames);
        u64 arrays[4];
        static const char* const kNames[4] = {"positions", "targets", "orientations", "fields of view"};
        for (u32 a = 0; a < 4; ++a) {
            arrays[a] = u32At(at + 12 + 4 * a);
            if (!has(arrays[a], u64(frames) * lcm::kEntrySizes[a]))
                return std::string("its array of ") + kNames[a] + " runs past the end of the file";
        }
        Cut& cut = out[c];
        cut.fovType = u32At(at + 4);
        cut.frames.resize(frames);
        for (u32 f = 0; f < frames; ++f) {
            Frame& frame = cut.frames[f];
            const u64 p = arrays[0] + 12 * u64(f), t = arrays[1] + 12 * u64(f), q = arrays[2] + 16 * u64(f);
            frame.position = {f32At(p), f32At(p + 4), f32At(p + 8)};
            frame.target = {f32At(t), f32At(t + 4), f32At(t + 8)};
            frame.orientation = {f32At(q), f32At(q + 4), f32At(q + 8), f32At(q + 12)};
            frame.fov = f32At(arrays[3] + 4 * u64(f));
        }
        return {};
    }

    const u8* b;
    u64 size;
    std::vector<Cut>& out;
};

bool rCameraList::refuse(std::string why)
{
    mError = std::move(why);
    if (mPath[0]) // a resource-system resource; other callers read lastError()
        std::fprintf(stderr, "Camera list %s: %s\n", mPath, mError.c_str());
    return false;
}

bool rCameraList::fail(std::string why)
{
    clear();
    return refuse(std::move(why));
}

bool rCameraList::load(RkStream& stream)
{
    clear();
    const u64 size = stream.getSize();
    if (size > kMaxFileSize)
        return fail("the file is too large");
    std::vector<u8> bytes(size_t(size), 0);
    if (size && stream.read(bytes.data(), bytes.size()) != bytes.size())
        return fail("the file could not be read");
    std::vector<Cut> cuts;
    if (std::string why = Parser(bytes, cuts).run(); !why.empty())
        return fail(why);
    if (std::string why = checkCuts(cuts); !why.empty())
        return fail(why);
    mCuts = std::move(cuts);
    mError.clear();
    return true;
}

bool rCameraList::setCuts(std::vector<Cut> cuts)
{
    if (std::string why = checkCuts(cuts); !why.empty()) {
        mError = why;
        return false;
    }
    mCuts = std::move(cuts);
    mError.clear();
    return true;
}

bool rCameraList::encode(RkStream& out) const
{
    const u32 count = u32(mCuts.size());
    RkBinaryWriter w(&out);
    w.writeU32(lcm::kMagic);
    w.writeU16(lcm::kVersion);
    w.writeU16(u16(count));
    // Records first, then every cut's arrays; offsets are known up front.
    u64 at = lcm::kHeaderSize + 4 * u64(count);
    std::vector<u64> records(count, 0);
    for (u32 c = 0; c < count; ++c)
        if (!mCuts[c].frames.empty()) {
            records[c] = at;
            at += lcm::kCutRecordSize;
        }
    for (u32 c = 0; c < count; ++c)
        w.writeU32(u32(records[c]));
    for (u32 c = 0; c < count; ++c) {
        const u64 frames = mCuts[c].frames.size();
        if (!frames)
            continue;
        w.writeU32(u32(frames));
        w.writeU32(mCuts[c].fovType);
        w.writeU32(0);
        for (u32 a = 0; a < 4; ++a) {
            if (at > UINT32_MAX)
                return false; // beyond what a 32-bit offset can name
            w.writeU32(u32(at));
            at += frames * lcm::kEntrySizes[a];
        }
    }
    for (const Cut& cut : mCuts) {
        for (const Frame& f : cut.frames)
            w.writeVec3(&f.position.x);
        for (const Frame& f : cut.frames)
            w.writeVec3(&f.target.x);
        for (const Frame& f : cut.frames)
            w.writeVec4(&f.orientation.x);
        for (const Frame& f : cut.frames)
            w.writeF32(f.fov);
    }
    return w.flush();
}
