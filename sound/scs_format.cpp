/*
 * Reads, checks and writes the curve set file described in scs_format.h, and evaluates a distance
 * curve. The parser resets its output and validates the header. It checks that the row table and
 * the offset table fit before reading either, then follows each curve's offset and checks that
 * curve's header and points before reading them. It ends with check, which rejects curve indices
 * out of range and any non-finite value. The encoder writes the same layout in order, filling in
 * each offset as it appends the curve.
 */
#include "sound/scs_format.h"

#include <cmath>

#include "sound/sound_file_bytes.h"

f32 SoundDistanceCurve::at(f32 distance) const
{
    // The negated test also sends a NaN maximum distance to maxValue.
    if (!(maxDistance > 0.0f) || distance >= maxDistance)
        return maxValue;
    // Distance 5 on a curve with maximum 20 is looked up at 0.25.
    return soundCurveAt(distance / maxDistance, minValue, maxValue, points.data(), u32(points.size()));
}

bool SoundCurveSetImage::check(std::string& error) const
{
    for (size_t r = 0; r < rows.size(); ++r)
        for (s16 index : {rows[r].volume, rows[r].effect, rows[r].lowFrequency})
            if (index < -1 || (index >= 0 && size_t(index) >= curves.size())) {
                error = "row " + std::to_string(r) + " names curve " + std::to_string(index) + " of " +
                        std::to_string(curves.size());
                return false;
            }
    for (size_t c = 0; c < curves.size(); ++c) {
        const SoundDistanceCurve& k = curves[c];
        // Infinities fail as well as NaN.
        bool finite = std::isfinite(k.maxDistance) && std::isfinite(k.minValue) && std::isfinite(k.maxValue);
        for (const SoundCurvePoint& p : k.points)
            finite = finite && std::isfinite(p.position) && std::isfinite(p.value);
        if (!finite) {
            error = "curve " + std::to_string(c) + " has a value that is not a number";
            return false;
        }
    }
    return true;
}

bool parseSoundCurveSetFile(const RkBinaryView& f, SoundCurveSetImage& out, std::string& error)
{
    // On failure the output may still hold what was read before the error.
    out = {};
    if (!f.has(0, scs::kHeaderSize)) {
        error = "shorter than the 16-byte header";
        return false;
    }
    if (f.u32At(0) != scs::kMagic) {
        error = "not a curve set (no SCST magic)";
        return false;
    }
    if (f.u32At(4) != scs::kVersion) {
        error = "curve set version " + rkNumberText(f.u32At(4)) + " (only 4 is read)";
        return false;
    }
    const u32 rowCount = f.u32At(8), curveCount = f.u32At(12);
    // The offset table follows the rows directly.
    const u64 offsets = scs::kHeaderSize + u64(rowCount) * scs::kRowSize;
    if (!f.hasRecords(scs::kHeaderSize, rowCount, scs::kRowSize) || !f.hasRecords(offsets, curveCount, 4)) {
        error = rkNumberText(rowCount) + " rows and " + rkNumberText(curveCount) + " curves do not fit in the file of " +
                rkNumberText(f.size()) + " bytes";
        return false;
    }
    out.rows.resize(rowCount);
    for (u32 r = 0; r < rowCount; ++r) {
        const u64 at = scs::kHeaderSize + u64(r) * scs::kRowSize;
        // The raw u16 is reinterpreted, so 0xFFFF reads as -1, meaning no curve.
        out.rows[r] = {s16(f.u16At(at)), s16(f.u16At(at + 2)), s16(f.u16At(at + 4)), s16(f.u16At(at + 6))};
    }
    out.curves.resize(curveCount);
    for (u32 c = 0; c < curveCount; ++c) {
        // Offsets come from the file, so curves may lie anywhere, and each one is bounds-checked
        // separately.
        const u32 at = f.u32At(offsets + 4 * u64(c));
        const u32 count = f.u32At(at);
        if (!f.has(at, scs::kCurveHeaderSize) || !f.hasRecords(u64(at) + scs::kCurveHeaderSize, count, 8)) {
            error = "curve " + std::to_string(c) + " at offset " + rkNumberText(at) + " with " + rkNumberText(count) +
                    " points does not fit in the file";
            return false;
        }
        SoundDistanceCurve& k = out.curves[c];
        k.maxDistance = f.f32At(at + 4);
        k.minValue = f.f32At(at + 8);
        k.maxValue = f.f32At(at + 12);
        k.points.resize(count);
        for (u32 i = 0; i < count; ++i)
            k.points[i] = {f.f32At(u64(at) + 16 + 8 * u64(i)), f.f32At(u64(at) + 20 + 8 * u64(i))};
    }
    // Structure has been checked, and this checks indices and finiteness.
    return out.check(error);
}

std::vector<u8> encodeSoundCurveSetFile(const SoundCurveSetImage& image)
{
    SoundFileBytes f;
    f.append(scs::kHeaderSize);
    f.putU32(0, scs::kMagic);
    f.putU32(4, scs::kVersion);
    f.putU32(8, u32(image.rows.size()));
    f.putU32(12, u32(image.curves.size()));
    for (const SoundCurveRow& r : image.rows) {
        const size_t at = f.append(scs::kRowSize);
        f.putS16(at, r.id);
        f.putS16(at + 2, r.volume);
        f.putS16(at + 4, r.effect);
        f.putS16(at + 6, r.lowFrequency);
    }
    // The offset table is reserved now and filled in as each curve is appended behind it.
    const size_t offsets = f.append(4 * image.curves.size());
    for (size_t c = 0; c < image.curves.size(); ++c) {
        const SoundDistanceCurve& k = image.curves[c];
        const size_t at = f.append(scs::kCurveHeaderSize + 8 * k.points.size());
        f.putU32(offsets + 4 * c, u32(at));
        f.putU32(at, u32(k.points.size()));
        f.putF32(at + 4, k.maxDistance);
        f.putF32(at + 8, k.minValue);
        f.putF32(at + 12, k.maxValue);
        for (size_t i = 0; i < k.points.size(); ++i) {
            f.putF32(at + 16 + 8 * i, k.points[i].position);
            f.putF32(at + 20 + 8 * i, k.points[i].value);
        }
    }
    // The buffer is moved out of the builder instead of being copied.
    return std::move(f.bytes());
}
