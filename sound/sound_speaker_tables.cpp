/*
 * Reads, checks and writes the four little-endian speaker tables, then turns checked tables into
 * the linked form SoundSpeakerSets keeps. Place::read and Place::write move the four counts and
 * four offsets between a header and a Place. parse bounds-checks every table against the file,
 * decodes the records into the public vectors and ends with check. check tests channel counts,
 * every index from one table into another, and that each float is finite. append writes the tables
 * back as sets, speakers, curves, points and returns their Place. build should only be given
 * tables that passed check, because it indexes speakers without bounds tests and keeps raw
 * pointers into its own vectors.
 */
#include "sound/sound_speaker_tables.h"

#include <cmath>

namespace {

// True only when no component is NaN or infinite.
bool finite(const RkVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A speaker record holds two of these vectors, 12 bytes each, at +0 and +12.
RkVec3 vec3At(const RkBinaryView& file, u64 at) { return RkVec3(file.f32At(at), file.f32At(at + 4), file.f32At(at + 8)); }

} // namespace

SoundSpeakerTables::Place SoundSpeakerTables::Place::read(const RkBinaryView& file, u64 countsAt, u64 offsetsAt)
{
    Place p;
    // Index k holds the k-th count and 4 + k the k-th offset, so both header rows are read in the
    // order sets, speakers, curves, points, one u32 every 4 bytes.
    u32* fields[8] = {&p.setCount, &p.speakerCount, &p.curveCount, &p.pointCount,
                      &p.setOffset, &p.speakerOffset, &p.curveOffset, &p.pointOffset};
    for (u32 k = 0; k < 4; ++k) {
        *fields[k] = file.u32At(countsAt + 4 * k);
        *fields[4 + k] = file.u32At(offsetsAt + 4 * k);
    }
    return p;
}

void SoundSpeakerTables::Place::write(SoundFileBytes& file, size_t countsAt, size_t offsetsAt) const
{
    // Uses the same layout as read, so a Place written here reads back unchanged.
    const u32 fields[8] = {setCount, speakerCount, curveCount, pointCount,
                           setOffset, speakerOffset, curveOffset, pointOffset};
    for (u32 k = 0; k < 4; ++k) {
        file.putU32(countsAt + 4 * k, fields[k]);
        file.putU32(offsetsAt + 4 * k, fields[4 + k]);
    }
}

bool SoundSpeakerTables::parse(const RkBinaryView& file, const Place& p, std::string& error)
{
    struct Table {
        const char* name;
        u32 count, offset, size;
    };
    // Every table is bounds-checked before any is decoded, so a failure returns with the vectors
    // untouched.
    for (const Table& t : {Table{"speaker sets", p.setCount, p.setOffset, kSetSize},
                           Table{"speakers", p.speakerCount, p.speakerOffset, kSpeakerSize},
                           Table{"directional curves", p.curveCount, p.curveOffset, kCurveSize},
                           Table{"curve points", p.pointCount, p.pointOffset, kPointSize}})
        if (!file.hasRecords(t.offset, t.count, t.size)) {
            // For example: "5 speakers at offset 900 do not fit in the file of 1000 bytes".
            error = rkNumberText(t.count) + " " + t.name + " at offset " + rkNumberText(t.offset) +
                    " do not fit in the file of " + rkNumberText(file.size()) + " bytes";
            return false;
        }
    sets.resize(p.setCount);
    for (u32 i = 0; i < p.setCount; ++i) {
        // u64 arithmetic keeps offset plus index times size from wrapping in 32 bits; set 3 at
        // offset 100 reads bytes 136 to 147.
        const u64 at = p.setOffset + u64(i) * kSetSize;
        sets[i] = {file.u32At(at), file.u32At(at + 4), file.u32At(at + 8)};
    }
    speakers.resize(p.speakerCount);
    for (u32 i = 0; i < p.speakerCount; ++i) {
        const u64 at = p.speakerOffset + u64(i) * kSpeakerSize;
        // Position sits at +0, orientation at +12 and the curve index at +24, giving the 28-byte
        // record.
        speakers[i] = {vec3At(file, at), vec3At(file, at + 12), file.u32At(at + 24)};
    }
    curves.resize(p.curveCount);
    for (u32 i = 0; i < p.curveCount; ++i) {
        const u64 at = p.curveOffset + u64(i) * kCurveSize;
        // The file stores count first, then the value at 0, the value at pi and the first point;
        // the initializer reorders them to match Curve's member order.
        curves[i] = {file.f32At(at + 4), file.f32At(at + 8), file.u32At(at + 12), file.u32At(at)};
    }
    points.resize(p.pointCount);
    for (u32 i = 0; i < p.pointCount; ++i) {
        const u64 at = p.pointOffset + u64(i) * kPointSize;
        points[i] = {file.f32At(at), file.f32At(at + 4)};
    }
    // The index and value checks are shared with tables made in memory.
    return check(error);
}

bool SoundSpeakerTables::check(std::string& error) const
{
    for (size_t i = 0; i < sets.size(); ++i) {
        const Set& s = sets[i];
        const std::string which = "speaker set " + std::to_string(i);
        if (s.channels != 1 && s.channels != 2 && s.channels != 6) {
            error = which + " has " + rkNumberText(s.channels) + " channels (1, 2 or 6)";
            return false;
        }
        // This uses two comparisons instead of firstSpeaker + channels so the u32 sum cannot wrap,
        // and the subtraction runs only when firstSpeaker is within range. With 6 speakers and
        // firstSpeaker 4, 2 channels pass and 6 fail.
        if (s.firstSpeaker > speakers.size() || s.channels > speakers.size() - s.firstSpeaker) {
            error = which + "'s speakers " + rkNumberText(s.firstSpeaker) + " and on lie beyond the " +
                    std::to_string(speakers.size()) + " speakers";
            return false;
        }
    }
    for (size_t i = 0; i < speakers.size(); ++i) {
        const Speaker& s = speakers[i];
        if (!finite(s.position) || !finite(s.orientation)) {
            error = "speaker " + std::to_string(i) + " has a position or orientation that is not a number";
            return false;
        }
        // kNone means no directional curve and is exempt from the range test.
        if (s.curve != kNone && s.curve >= curves.size()) {
            error = "speaker " + std::to_string(i) + " names directional curve " + rkNumberText(s.curve) + " of " +
                    std::to_string(curves.size());
            return false;
        }
    }
    for (size_t i = 0; i < curves.size(); ++i) {
        const Curve& c = curves[i];
        if (!std::isfinite(c.zeroValue) || !std::isfinite(c.piValue)) {
            error = "directional curve " + std::to_string(i) + " has a value that is not a number";
            return false;
        }
        // The same overflow-free range test as for sets; a curve with count 0 may start exactly at
        // points.size().
        if (c.firstPoint > points.size() || c.count > points.size() - c.firstPoint) {
            error = "directional curve " + std::to_string(i) + "'s " + rkNumberText(c.count) + " points from " +
                    rkNumberText(c.firstPoint) + " lie beyond the " + std::to_string(points.size()) + " points";
            return false;
        }
    }
    for (size_t i = 0; i < points.size(); ++i)
        if (!std::isfinite(points[i].position) || !std::isfinite(points[i].value)) {
            error = "curve point " + std::to_string(i) + " is not a number";
            return false;
        }
    return true;
}

// Each table's space is reserved with file.append, whose result becomes that table's offset and is
// narrowed to u32 for the header along with the counts.
SoundSpeakerTables::Place SoundSpeakerTables::append(SoundFileBytes& file) const
{
    Place p;
    p.setCount = u32(sets.size());
    p.speakerCount = u32(speakers.size());
    p.curveCount = u32(curves.size());
    p.pointCount = u32(points.size());
    p.setOffset = u32(file.append(sets.size() * kSetSize));
    for (size_t i = 0; i < sets.size(); ++i) {
        const size_t at = p.setOffset + i * kSetSize;
        file.putU32(at, sets[i].coordinate);
        file.putU32(at + 4, sets[i].channels);
        file.putU32(at + 8, sets[i].firstSpeaker);
    }
    p.speakerOffset = u32(file.append(speakers.size() * kSpeakerSize));
    for (size_t i = 0; i < speakers.size(); ++i) {
        const size_t at = p.speakerOffset + i * kSpeakerSize;
        const Speaker& s = speakers[i];
        // Six floats, position then orientation, at 4-byte steps, then the curve index at +24,
        // matching what parse reads.
        const f32 values[6] = {s.position.x, s.position.y, s.position.z, s.orientation.x, s.orientation.y, s.orientation.z};
        for (u32 k = 0; k < 6; ++k)
            file.putF32(at + 4 * k, values[k]);
        file.putU32(at + 24, s.curve);
    }
    p.curveOffset = u32(file.append(curves.size() * kCurveSize));
    for (size_t i = 0; i < curves.size(); ++i) {
        const size_t at = p.curveOffset + i * kCurveSize;
        // Count goes first in the record, as parse expects.
        file.putU32(at, curves[i].count);
        file.putF32(at + 4, curves[i].zeroValue);
        file.putF32(at + 8, curves[i].piValue);
        file.putU32(at + 12, curves[i].firstPoint);
    }
    p.pointOffset = u32(file.append(points.size() * kPointSize));
    for (size_t i = 0; i < points.size(); ++i) {
        file.putF32(p.pointOffset + i * kPointSize, points[i].position);
        file.putF32(p.pointOffset + i * kPointSize + 4, points[i].value);
    }
    return p;
}

void SoundSpeakerSets::clear()
{
    mSets.clear();
    mCurves.clear();
    mPoints.clear();
}

void SoundSpeakerSets::build(const SoundSpeakerTables& tables)
{
    // Clearing first drops every pointer into the old curves and points. mPoints is filled before
    // curves point into it, and mCurves is sized before sets take curve addresses. Neither vector
    // is resized afterward, so the pointers stay valid until the next build or clear.
    clear();
    mPoints = tables.points;
    mCurves.resize(tables.curves.size());
    for (size_t i = 0; i < tables.curves.size(); ++i) {
        const SoundSpeakerTables::Curve& c = tables.curves[i];
        // A curve with no points gets a null pointer; with firstPoint 3 and count 2 it points at
        // mPoints[3] and mPoints[4].
        mCurves[i] = {c.zeroValue, c.piValue, c.count ? mPoints.data() + c.firstPoint : nullptr, c.count};
    }
    mSets.resize(tables.sets.size());
    for (size_t i = 0; i < tables.sets.size(); ++i) {
        const SoundSpeakerTables::Set& s = tables.sets[i];
        SoundSpeakerSet& out = mSets[i];
        out.coordinate = s.coordinate;
        out.channels = s.channels;
        // Only the first channels entries of out.speakers are written: 1, 2 or 6 after check.
        for (u32 k = 0; k < s.channels; ++k) {
            const SoundSpeakerTables::Speaker& speaker = tables.speakers[s.firstSpeaker + k];
            out.speakers[k].position = speaker.position;
            out.speakers[k].orientation = speaker.orientation;
            // kNone becomes a null curve; any other index becomes the address of this object's own
            // copy of the curve.
            out.speakers[k].curve = speaker.curve == SoundSpeakerTables::kNone ? nullptr : &mCurves[speaker.curve];
        }
    }
}
