/*
 * Loads, checks, replaces and writes camera lists. load reads the whole stream, lets Parser turn
 * the bytes into cuts, with every count and offset checked against the file size, then runs
 * checkCuts; only after both checks pass does it take the cuts, so a failed load leaves the list
 * empty. setCuts puts cuts a caller made through the same checkCuts. encode writes the header, a
 * table of cut-record offsets, the records and then each cut's four arrays, working out every
 * offset before it writes any.
 */
#include "render/camera_list.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/binary_view.h"
#include "foundation/binary_writer.h"
#include "foundation/stream.h"
#include "render/camera_list_format.h"

RK_REGISTER_CLASS(rCameraList, cResource)

namespace {

// 64 MiB: a longer stream fails the load before any parsing.
constexpr u64 kMaxFileSize = 64u << 20;

bool finite(const RkVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// What is wrong with frame `f` of cut `c`, or nothing. Orientations are normalised here.
std::string checkFrame(rCameraList::Frame& frame, u32 c, u32 f)
{
    RkQuat& q = frame.orientation;
    const f32 length = std::sqrt(rkDot(q, q));
    if (!finite(frame.position) || !finite(frame.target) || !std::isfinite(length) || !std::isfinite(frame.fov))
        return "cut " + rkNumberText(c) + ", frame " + rkNumberText(f) + ": a value is not a finite number";
    if (length < kRkEpsilon)
        return "cut " + rkNumberText(c) + ", frame " + rkNumberText(f) + ": the orientation is not a rotation";
    q = {q.x / length, q.y / length, q.z / length, q.w / length};
    return {};
}

std::string checkCuts(std::vector<rCameraList::Cut>& cuts)
{
    // Checked here as well as in Parser, because setCuts takes cuts that were never read from a
    // file.
    if (cuts.size() > lcm::kMaxCuts)
        return rkNumberText(cuts.size()) + " cuts, more than " + rkNumberText(lcm::kMaxCuts);
    for (u32 c = 0; c < cuts.size(); ++c) {
        if (cuts[c].frames.size() > lcm::kMaxFrames)
            return "cut " + rkNumberText(c) + " has more than " + rkNumberText(lcm::kMaxFrames) + " frames";
        // Stops at the first fault found, so the message names one frame.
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
    Parser(const std::vector<u8>& bytes, std::vector<Cut>& cuts) : b(bytes), out(cuts) {}

    std::string run()
    {
        // The whole header must fit before the magic word is read.
        if (!b.has(0, lcm::kHeaderSize) || b.u32At(0) != lcm::kMagic)
            return "not a camera list";
        if (b.u16At(4) != lcm::kVersion)
            return "version " + rkNumberText(b.u16At(4)) + " cannot be read (only " + rkNumberText(lcm::kVersion) + ")";
        // The count is read as 16 bits at offset 6, so it can name at most 65535 cuts before the
        // cap is applied.
        const u32 count = b.u16At(6);
        if (count > lcm::kMaxCuts)
            return rkNumberText(count) + " cuts, more than " + rkNumberText(lcm::kMaxCuts);
        if (!b.hasRecords(lcm::kHeaderSize, count, 4))
            return "the table of " + rkNumberText(count) + " cuts runs past the end of the file";
        // Sized before the cuts are read, so a cut with offset 0 stays a default, empty cut.
        out.resize(count);
        for (u32 c = 0; c < count; ++c)
            if (std::string why = cut(c, b.u32At(lcm::kHeaderSize + 4 * u64(c))); !why.empty())
                return "cut " + rkNumberText(c) + ": " + why;
        return {};
    }

private:
    std::string cut(u32 c, u32 at)
    {
        // Offset 0 is where the header sits, so it cannot name a cut record and stands for an
        // empty cut instead, as encode writes it.
        if (at == 0)
            return {}; // an empty cut
        if (!b.has(at, lcm::kCutRecordSize))
            return "its record lies outside the file";
        const u32 frames = b.u32At(at);
        // A record with no frames is refused: an empty cut is written only as offset 0.
        if (frames == 0)
            return "it has no frames";
        if (frames > lcm::kMaxFrames)
            return rkNumberText(frames) + " frames, more than " + rkNumberText(lcm::kMaxFrames);
        u64 arrays[4];
        static const char* const kNames[4] = {"positions", "targets", "orientations", "fields of view"};
        // The four array offsets follow the record at bytes 12 to 24; each array must hold
        // `frames` entries, which the reading below steps through 12, 12, 16 and 4 bytes at a
        // time.
        for (u32 a = 0; a < 4; ++a) {
            arrays[a] = b.u32At(at + 12 + 4 * a);
            if (!b.hasRecords(arrays[a], frames, lcm::kEntrySizes[a]))
                return std::string("its array of ") + kNames[a] + " runs past the end of the file";
        }
        Cut& cut = out[c];
        // The record's word at +8 is not read; encode writes it as 0.
        cut.fovType = b.u32At(at + 4);
        cut.frames.resize(frames);
        for (u32 f = 0; f < frames; ++f) {
            Frame& frame = cut.frames[f];
            // Offsets are computed in 64 bits so that adding f times the entry size cannot wrap.
            const u64 p = arrays[0] + 12 * u64(f), t = arrays[1] + 12 * u64(f), q = arrays[2] + 16 * u64(f);
            frame.position = {b.f32At(p), b.f32At(p + 4), b.f32At(p + 8)};
            frame.target = {b.f32At(t), b.f32At(t + 4), b.f32At(t + 8)};
            frame.orientation = {b.f32At(q), b.f32At(q + 4), b.f32At(q + 8), b.f32At(q + 12)};
            frame.fov = b.f32At(arrays[3] + 4 * u64(f));
        }
        return {};
    }

    const RkBinaryView b;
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
    // Drops the cuts before recording the reason, so a failed load leaves nothing half-read.
    clear();
    return refuse(std::move(why));
}

bool rCameraList::load(RkStream& stream)
{
    clear();
    std::vector<u8> bytes;
    std::string error;
    if (!rkReadWholeStream(stream, kMaxFileSize, bytes, error))
        return fail(error);
    std::vector<Cut> cuts;
    // Parsed into a local vector, so mCuts is replaced only once both checks pass.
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
    // Unlike load, a refused setCuts keeps the current cuts and prints nothing, setting only
    // mError.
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
    // The count goes out in 16 bits, the width Parser reads.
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
        // The record's third word, which Parser does not read.
        w.writeU32(0);
        for (u32 a = 0; a < 4; ++a) {
            // Checked before each array offset is written, since the arrays of a large list can
            // end beyond what 32 bits can reach.
            if (at > UINT32_MAX)
                return false; // beyond what a 32-bit offset can name
            w.writeU32(u32(at));
            at += frames * lcm::kEntrySizes[a];
        }
    }
    // The arrays are written in the same cut and array order in which their offsets were given
    // out, so each one starts at the offset its record names.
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
