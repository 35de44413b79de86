/*
 * Turns MotionSource values into the binary list and file forms. check rejects a motion before
 * anything is written. encodeAll compresses each track within the bound for its channel while
 * gathering optional stats. writeRecord and writeMotionFile then lay out headers, track entries
 * and key data in a ByteBuffer over the output. Headers and tables are reserved before any key
 * data and filled in place. Each stored data offset is the buffer's size at the moment that data
 * is appended.
 */
#include "tools/motion_writer.h"

#include <cmath>

#include "tools/byte_buffer.h"
#include "tools/motion_key_encoder.h"

namespace {

// Returns an empty string when the motion can be written. Each track needs frameCount + 1 values:
// 60 frames take 61, the last being where a loop returns or the held end. Any value that is
// infinite or NaN is refused.
std::string check(const MotionSource& m)
{
    if (m.frameCount == 0)
        return "a motion needs at least one frame";
    if (m.loopFrame >= 0 && u32(m.loopFrame) >= m.frameCount)
        return "the loop frame " + std::to_string(m.loopFrame) + " is not below the frame count " +
               std::to_string(m.frameCount);
    for (const MotionSourceTrack& t : m.tracks) {
        if (t.channel >= lmt::CH_COUNT)
            return "channel " + std::to_string(t.channel) + " names none";
        if (t.values.size() != size_t(m.frameCount) + 1)
            return "a track of joint " + std::to_string(t.joint) + " holds " + std::to_string(t.values.size()) +
                   " values for " + std::to_string(m.frameCount) + " frames (it needs one more than the frames)";
        for (const RkVec4& v : t.values)
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) || !std::isfinite(v.w))
                return "a track of joint " + std::to_string(t.joint) + " has a value that is not a finite number";
    }
    return {};
}

// Rotation channels use the radian bound and scale its own bound. Every other channel uses the
// translation bound.
f32 boundOf(const MotionBounds& bounds, u8 channel)
{
    if (lmt::isRotationChannel(channel))
        return bounds.rotation;
    return channel == lmt::CH_SCALE ? bounds.scale : bounds.translation;
}

// Stats accumulate across calls: counts by format index, bytes summed, and the worst error kept as
// a maximum. One stats object can therefore cover a whole list.
std::vector<EncodedMotionTrack> encodeAll(const MotionSource& m, const MotionBounds& bounds, MotionWriteStats* stats)
{
    std::vector<EncodedMotionTrack> encoded;
    for (const MotionSourceTrack& t : m.tracks) {
        const bool rotation = lmt::isRotationChannel(t.channel);
        encoded.push_back(encodeMotionTrack(t.values, rotation, boundOf(bounds, t.channel)));
        if (stats) {
            const EncodedMotionTrack& e = encoded.back();
            ++stats->formats[e.format];
            stats->keyBytes += u32(e.data.size());
            f32& worst = rotation ? stats->worstRotation : stats->worstVector;
            worst = std::max(worst, e.error);
        }
    }
    return encoded;
}

// The four bytes tracks and entries share, and the end value.
void trackHead(ByteBuffer& b, u32 at, const MotionSourceTrack& t, const EncodedMotionTrack& e)
{
    b.u8At(at, e.format);
    b.u8At(at + 1, t.channel);
    b.u8At(at + 2, t.kind);
    b.u8At(at + 3, t.joint);
    // The end value sits at byte 16 in both layouts. Bytes 4 to 15 differ between record tracks
    // and file entries, and the callers write them.
    b.vec4At(at + 16, e.end);
}

// The record and its track table are reserved before any key data, so their positions are fixed
// and filled in place. The loop frame is stored as u32, so minus one becomes 0xFFFFFFFF.
void writeRecord(ByteBuffer& b, const MotionSource& m, const std::vector<EncodedMotionTrack>& encoded)
{
    b.align(lmt::kRecordAlign);
    const u32 record = b.reserve(lmt::kRecordSize);
    auto word = [&](u32 w) { return record + 4 * w; };
    const u32 table = b.reserve(u32(m.tracks.size()) * lmt::kTrackSize);
    b.u32At(word(lmt::R_TRACKS), table);
    b.u32At(word(lmt::R_TRACK_COUNT), u32(m.tracks.size()));
    b.u32At(word(lmt::R_FRAMES), m.frameCount);
    b.u32At(word(lmt::R_LOOP), u32(m.loopFrame));
    b.vec3At(word(lmt::R_ROOT_TRANS), m.rootTrans);
    b.quatAt(word(lmt::R_ROOT_QUAT), m.rootQuat);
    for (size_t i = 0; i < encoded.size(); ++i) {
        const u32 at = table + u32(i) * lmt::kTrackSize;
        trackHead(b, at, m.tracks[i], encoded[i]);
        b.f32At(at + 4, m.tracks[i].weight);
        // Key data is aligned to four bytes before its offset is taken, so the stored offset is
        // where the data begins.
        b.align(4);
        b.u32At(at + 8, u32(encoded[i].data.size()));
        b.u32At(at + 12, b.size());
        b.append(encoded[i].data);
    }
    for (u32 s = 0; s < lmt::kSequenceTracks; ++s) {
        const std::vector<MotionSequenceEntry>& entries = m.sequences[s];
        const u32 at = word(lmt::R_SEQUENCE + s * lmt::kSequenceWords);
        // An empty sequence track writes neither count nor offset, leaving those reserved words as
        // reserve made them.
        if (entries.empty())
            continue;
        b.align(4);
        b.u32At(at + 4 * lmt::kSequenceCountWord, u32(entries.size()));
        b.u32At(at + 4 * lmt::kSequenceOffsetWord, b.size());
        for (const MotionSequenceEntry& e : entries) {
            const u32 entry = b.reserve(lmt::kSequenceEntrySize);
            b.u32At(entry, e.bits);
            b.u32At(entry + 4, e.duration);
        }
    }
}

} // namespace

bool writeMotionList(const std::vector<std::optional<MotionSource>>& motions, const MotionBounds& bounds,
                     std::vector<u8>& out, std::string& error, MotionWriteStats* stats)
{
    // The motion count is stored as a u16 at byte 6.
    if (motions.size() > 0xFFFF) {
        error = std::to_string(motions.size()) + " motions, more than a list holds";
        return false;
    }
    // Every motion is checked before out is cleared, so a failure leaves out as it was.
    for (size_t i = 0; i < motions.size(); ++i)
        if (motions[i])
            if (std::string why = check(*motions[i]); !why.empty()) {
                error = "motion " + std::to_string(i) + ": " + why;
                return false;
            }
    out.clear();
    ByteBuffer b(out);
    // Reserves the header plus one 4-byte offset slot per number. A number with no motion gets no
    // record, and its slot is not written.
    b.reserve(lmt::kListHeaderSize + 4 * u32(motions.size()));
    b.u32At(0, lmt::kListMagic);
    b.u16At(4, lmt::kListVersion);
    b.u16At(6, u16(motions.size()));
    for (size_t i = 0; i < motions.size(); ++i) {
        if (!motions[i])
            continue;
        b.align(lmt::kRecordAlign);
        b.u32At(lmt::kListHeaderSize + 4 * u32(i), b.size());
        // Each motion's tracks are encoded just before its record is written, so stats gather
        // motion by motion.
        writeRecord(b, *motions[i], encodeAll(*motions[i], bounds, stats));
    }
    return true;
}

bool writeMotionFile(const MotionSource& m, const MotionBounds& bounds, std::vector<u8>& out, std::string& error,
                     MotionWriteStats* stats)
{
    if (std::string why = check(m); !why.empty()) {
        error = why;
        return false;
    }
    // The track count is stored as a u16 at byte 6.
    if (m.tracks.size() > 0xFFFF) {
        error = std::to_string(m.tracks.size()) + " tracks, more than a motion file holds";
        return false;
    }
    const std::vector<EncodedMotionTrack> encoded = encodeAll(m, bounds, stats);
    out.clear();
    ByteBuffer b(out);
    b.reserve(lmt::kMotHeaderSize + u32(m.tracks.size()) * lmt::kMotEntrySize);
    b.u32At(0, lmt::kMotMagic);
    b.u16At(4, lmt::kMotVersion);
    b.u16At(6, u16(m.tracks.size()));
    b.u32At(8, m.frameCount);
    // The header holds frames at byte 8, the loop as u32 at 12, the 12-byte root translation at 16
    // and the root quaternion at 28.
    b.u32At(12, u32(m.loopFrame));
    b.vec3At(16, m.rootTrans);
    b.quatAt(28, m.rootQuat);
    for (size_t i = 0; i < encoded.size(); ++i) {
        const u32 at = lmt::kMotHeaderSize + u32(i) * lmt::kMotEntrySize;
        trackHead(b, at, m.tracks[i], encoded[i]);
        // List tracks keep the weight at byte 4; file entries store the key count there instead.
        b.u32At(at + 4, encoded[i].keyCount);
        b.u32At(at + 8, u32(encoded[i].data.size()));
        b.u32At(at + 12, b.size());
        b.append(encoded[i].data);
        // Here alignment follows each track's data, whereas the list aligns before it.
        b.align(4);
    }
    return true;
}
