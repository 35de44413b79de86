/*
 * Reads, checks and writes the directional set file: a header, pairs of {s32 id, u32 curve-header
 * offset}, a table of curve headers {u32 point count, f32 zeroValue, f32 piValue, u32 points
 * offset}, and then the point arrays. Pairs name a curve by its byte offset into the header table;
 * the parser turns the offset back into an index and the encoder computes it from the index.
 * kNoOffset marks a pair with no curve or a curve with no points. The parser reads curves before
 * pairs, then runs check.
 */
#include "sound/sds_format.h"

#include <cmath>

#include "sound/sound_file_bytes.h"

bool SoundDirectionalSetImage::check(std::string& error) const
{
    for (size_t i = 0; i < pairs.size(); ++i)
        if (pairs[i].curve < -1 || (pairs[i].curve >= 0 && size_t(pairs[i].curve) >= curves.size())) {
            error = "pair " + std::to_string(i) + " names curve " + std::to_string(pairs[i].curve) + " of " +
                    std::to_string(curves.size());
            return false;
        }
    for (size_t c = 0; c < curves.size(); ++c) {
        bool finite = std::isfinite(curves[c].zeroValue) && std::isfinite(curves[c].piValue);
        for (const SoundCurvePoint& p : curves[c].points)
            finite = finite && std::isfinite(p.position) && std::isfinite(p.value);
        if (!finite) {
            error = "directional curve " + std::to_string(c) + " has a value that is not a number";
            return false;
        }
    }
    return true;
}

bool parseSoundDirectionalSetFile(const RkBinaryView& f, SoundDirectionalSetImage& out, std::string& error)
{
    // A failed parse can leave partly filled data in out.
    out = {};
    if (!f.has(0, sds::kHeaderSize)) {
        error = "shorter than the 16-byte header";
        return false;
    }
    if (f.u32At(0) != sds::kMagic) {
        error = "not a directional set (no SDST magic)";
        return false;
    }
    if (f.u32At(4) != sds::kVersion) {
        error = "directional set version " + rkNumberText(f.u32At(4)) + " (only 3 is read)";
        return false;
    }
    const u32 pairCount = f.u32At(8), curveCount = f.u32At(12);
    // The curve header table follows the pairs directly.
    const u64 headers = sds::kHeaderSize + u64(pairCount) * sds::kPairSize;
    if (!f.hasRecords(sds::kHeaderSize, pairCount, sds::kPairSize) ||
        !f.hasRecords(headers, curveCount, sds::kCurveHeaderSize)) {
        error = rkNumberText(pairCount) + " pairs and " + rkNumberText(curveCount) + " curves do not fit in the file of " +
                rkNumberText(f.size()) + " bytes";
        return false;
    }
    out.curves.resize(curveCount);
    for (u32 c = 0; c < curveCount; ++c) {
        const u64 at = headers + u64(c) * sds::kCurveHeaderSize;
        const u32 count = f.u32At(at), points = f.u32At(at + 12);
        SoundDirectionalCurveData& k = out.curves[c];
        k.zeroValue = f.f32At(at + 4);
        k.piValue = f.f32At(at + 8);
        // With no points the points offset is not looked at, and only the two end values are kept.
        if (count == 0)
            continue;
        // Points may sit at any offset that fits; their position and alignment are not checked.
        if (points == sds::kNoOffset || !f.hasRecords(points, count, 8)) {
            error = "directional curve " + std::to_string(c) + "'s " + rkNumberText(count) + " points at offset " +
                    rkNumberText(points) + " do not fit in the file";
            return false;
        }
        k.points.resize(count);
        for (u32 i = 0; i < count; ++i)
            k.points[i] = {f.f32At(points + 8 * u64(i)), f.f32At(points + 8 * u64(i) + 4)};
    }
    out.pairs.resize(pairCount);
    for (u32 i = 0; i < pairCount; ++i) {
        const u64 at = sds::kHeaderSize + u64(i) * sds::kPairSize;
        const u32 offset = f.u32At(at + 4);
        out.pairs[i].id = f.s32At(at);
        // A pair without an offset keeps its default curve.
        if (offset == sds::kNoOffset)
            continue;
        // The offset must fall exactly on a header start inside the table: for header size h,
        // headers + 2h names curve 2, while headers + 2h + 1 is rejected.
        if (offset < headers || (offset - headers) % sds::kCurveHeaderSize != 0 ||
            (offset - headers) / sds::kCurveHeaderSize >= curveCount) {
            error = "pair " + std::to_string(i) + "'s curve offset " + rkNumberText(offset) + " is not one of the " +
                    rkNumberText(curveCount) + " curve headers";
            return false;
        }
        out.pairs[i].curve = s32((offset - headers) / sds::kCurveHeaderSize);
    }
    return out.check(error);
}

std::vector<u8> encodeSoundDirectionalSetFile(const SoundDirectionalSetImage& image)
{
    SoundFileBytes f;
    f.append(sds::kHeaderSize);
    f.putU32(0, sds::kMagic);
    f.putU32(4, sds::kVersion);
    f.putU32(8, u32(image.pairs.size()));
    f.putU32(12, u32(image.curves.size()));
    // Pairs and headers are reserved first so header offsets are known before the point arrays are
    // appended.
    const size_t pairs = f.append(image.pairs.size() * sds::kPairSize);
    const size_t headers = f.append(image.curves.size() * sds::kCurveHeaderSize);
    for (size_t i = 0; i < image.pairs.size(); ++i) {
        const s32 c = image.pairs[i].curve;
        f.putS32(pairs + i * sds::kPairSize, image.pairs[i].id);
        // Any negative curve index is written as kNoOffset.
        f.putU32(pairs + i * sds::kPairSize + 4, c < 0 ? sds::kNoOffset : u32(headers + size_t(c) * sds::kCurveHeaderSize));
    }
    for (size_t c = 0; c < image.curves.size(); ++c) {
        const SoundDirectionalCurveData& k = image.curves[c];
        const size_t at = headers + c * sds::kCurveHeaderSize;
        f.putU32(at, u32(k.points.size()));
        f.putF32(at + 4, k.zeroValue);
        f.putF32(at + 8, k.piValue);
        // An empty curve is written as kNoOffset, which matches the parser skipping a zero count.
        if (k.points.empty()) {
            f.putU32(at + 12, sds::kNoOffset);
            continue;
        }
        // Point arrays are appended after all headers, in curve order.
        const size_t points = f.append(8 * k.points.size());
        f.putU32(at + 12, u32(points));
        for (size_t i = 0; i < k.points.size(); ++i) {
            f.putF32(points + 8 * i, k.points[i].position);
            f.putF32(points + 8 * i + 4, k.points[i].value);
        }
    }
    return std::move(f.bytes());
}
