/*
 * Loads, checks, writes and samples environment-light grids. load reads the whole stream up to the
 * largest legal file size, checks the header fields as it goes and copies every sample float. It
 * then runs the same checkGrid that setGrid uses, so a grid from a file and a grid from code meet
 * one set of rules. A failed load empties the grid and records the reason in mError. encode writes
 * the same layout back, and sampleAt and distanceOutside read the held grid for the light units.
 */
#include "model/grid_env_light_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/binary_view.h"
#include "foundation/binary_writer.h"
#include "foundation/stream.h"
#include "model/grid_env_format.h"

RK_REGISTER_CLASS(rGridEnvLight, cResource)

namespace {

// The largest file the format allows: 40 + 65536 x 108 = 7,077,928 bytes. The stream read is
// bounded by it.
constexpr u64 kMaxFileSize = gel::kHeaderSize + u64(gel::kMaxSamples) * gel::kSampleSize;

bool finite(const RkVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string checkGrid(const rGridEnvLight::Grid& g)
{
    u64 count = 1;
    for (u32 axis = 0; axis < 3; ++axis) {
        if (g.size[axis] < 1 || g.size[axis] > gel::kMaxAxis)
            return "a grid of " + rkNumberText(g.size[axis]) + " samples along an axis (1 to " +
                   rkNumberText(gel::kMaxAxis) + ")";
        count *= g.size[axis];
    }
    // Each axis can pass and the total still fail: 64 x 64 x 32 gives 131,072 samples, over the
    // 65,536 limit.
    if (count > gel::kMaxSamples)
        return rkNumberText(count) + " samples, more than " + rkNumberText(gel::kMaxSamples);
    if (g.samples.size() != count)
        return rkNumberText(g.samples.size()) + " samples for a grid of " + rkNumberText(count);
    if (!finite(g.origin) || !finite(g.spacing))
        return "the origin or the spacing is not a finite number";
    // Written as a negated conjunction, so a zero or negative spacing fails. Non-finite values
    // were already caught above.
    if (!(g.spacing.x > 0.0f && g.spacing.y > 0.0f && g.spacing.z > 0.0f))
        return "the spacing is not positive";
    for (size_t s = 0; s < g.samples.size(); ++s)
        for (const auto& triple : g.samples[s].c)
            for (f32 v : triple)
                if (!std::isfinite(v))
                    return "sample " + rkNumberText(s) + ": a value is not a finite number";
    return {};
}

} // namespace

bool rGridEnvLight::fail(std::string why)
{
    // Every failed load clears the grid, so the resource is left empty rather than half-filled.
    mGrid = Grid{};
    mError = std::move(why);
    if (mPath[0]) // a resource-system resource; other callers read lastError()
        std::fprintf(stderr, "Environment light grid %s: %s\n", mPath, mError.c_str());
    return false;
}

bool rGridEnvLight::load(RkStream& stream)
{
    mGrid = Grid{};
    std::vector<u8> bytes;
    std::string error;
    // The whole file is read into memory first. Every later field is read from this buffer through
    // RkBinaryView, after the has and hasRecords checks.
    if (!rkReadWholeStream(stream, kMaxFileSize, bytes, error))
        return fail(error);
    const RkBinaryView b(bytes);
    // The full 40-byte header must be present before any field is read.
    if (!b.has(0, gel::kHeaderSize) || b.u32At(0) != gel::kMagic)
        return fail("not an environment light grid");
    if (b.u16At(4) != gel::kVersion)
        return fail("version " + rkNumberText(b.u16At(4)) + " cannot be read (only " + rkNumberText(gel::kVersion) + ")");
    Grid g;
    u64 count = 1;
    for (u32 axis = 0; axis < 3; ++axis) {
        // The sizes sit at offsets 8, 10 and 12. The reserved fields at 6 and 14 are not checked.
        g.size[axis] = b.u16At(8 + 2 * axis);
        if (g.size[axis] < 1 || g.size[axis] > gel::kMaxAxis)
            return fail("a grid of " + rkNumberText(g.size[axis]) + " samples along an axis (1 to " +
                        rkNumberText(gel::kMaxAxis) + ")");
        count *= g.size[axis];
    }
    if (count > gel::kMaxSamples)
        return fail(rkNumberText(count) + " samples, more than " + rkNumberText(gel::kMaxSamples));
    // Checks that count x 108 bytes follow the header before the loop reads them. For example, a 2
    // x 2 x 2 grid needs 40 + 864 = 904 bytes.
    if (!b.hasRecords(gel::kHeaderSize, count, gel::kSampleSize))
        return fail("the " + rkNumberText(count) + " samples run past the end of the file");
    g.origin = {b.f32At(16), b.f32At(20), b.f32At(24)};
    g.spacing = {b.f32At(28), b.f32At(32), b.f32At(36)};
    g.samples.resize(count);
    // at walks the floats in file order, 4 bytes each, in the same order as encode's loop.
    u64 at = gel::kHeaderSize;
    for (LightHarmonics& sample : g.samples)
        for (auto& triple : sample.c)
            for (f32& v : triple) {
                v = b.f32At(at);
                at += 4;
            }
    // This repeats the size checks above and adds the checks for a non-finite origin, spacing or
    // sample value and for a spacing that is not positive.
    if (std::string why = checkGrid(g); !why.empty())
        return fail(why);
    mGrid = std::move(g);
    mError.clear();
    return true;
}

bool rGridEnvLight::setGrid(Grid grid)
{
    if (std::string why = checkGrid(grid); !why.empty()) {
        // Unlike fail, a rejected grid leaves the current grid in place and prints nothing.
        mError = why;
        return false;
    }
    mGrid = std::move(grid);
    mError.clear();
    return true;
}

bool rGridEnvLight::encode(RkStream& out) const
{
    RkBinaryWriter w(&out);
    w.writeU32(gel::kMagic);
    w.writeU16(gel::kVersion);
    w.writeU16(0);
    for (u32 axis = 0; axis < 3; ++axis)
        w.writeU16(u16(mGrid.size[axis]));
    w.writeU16(0);
    w.writeVec3(&mGrid.origin.x);
    w.writeVec3(&mGrid.spacing.x);
    for (const LightHarmonics& sample : mGrid.samples)
        for (const auto& triple : sample.c)
            for (f32 v : triple)
                w.writeF32(v);
    return w.flush();
}

LightHarmonics rGridEnvLight::sampleAt(const RkVec3& point) const
{
    LightHarmonics out;
    // An empty grid or a non-finite point returns the default-built harmonics.
    if (empty() || !finite(point))
        return out;
    // Grid coordinates, held inside the grid: each axis picks two neighbours and a blend.
    u32 lo[3], hi[3];
    f32 t[3];
    for (u32 axis = 0; axis < 3; ++axis) {
        const u32 n = mGrid.size[axis];
        // Clamping holds outside points to the edge samples. For example, with origin 0, spacing 2
        // and at least 4 samples, x = 5 gives at = 2.5, so lo is 2, hi is 3 and t is 0.5.
        const f32 at = rkClamp((point[int(axis)] - mGrid.origin[int(axis)]) / mGrid.spacing[int(axis)], 0.0f,
                               f32(n - 1));
        lo[axis] = std::min(u32(at), n - 1);
        // On the last sample, or on an axis with one sample, hi equals lo and t is 0, so the upper
        // neighbour adds no weight.
        hi[axis] = std::min(lo[axis] + 1, n - 1);
        t[axis] = at - f32(lo[axis]);
    }
    // Bit k of corner picks the upper neighbour along axis k. The eight products of t and 1 - t
    // add up to 1.
    for (u32 corner = 0; corner < 8; ++corner) {
        f32 weight = 1.0f;
        u32 index[3];
        for (u32 axis = 0; axis < 3; ++axis) {
            const bool upper = corner >> axis & 1;
            index[axis] = upper ? hi[axis] : lo[axis];
            weight *= upper ? t[axis] : 1.0f - t[axis];
        }
        // Corners with zero weight are skipped. The index runs x fastest, then y, then z, as in
        // the file.
        if (weight > 0.0f)
            out.add(mGrid.samples[(size_t(index[2]) * mGrid.size[1] + index[1]) * mGrid.size[0] + index[0]], weight);
    }
    return out;
}

f32 rGridEnvLight::distanceOutside(const RkVec3& point) const
{
    // An empty grid reports INFINITY.
    if (empty())
        return INFINITY;
    f32 sum = 0.0f;
    for (u32 axis = 0; axis < 3; ++axis) {
        const f32 low = mGrid.origin[int(axis)];
        const f32 high = low + mGrid.spacing[int(axis)] * f32(mGrid.size[axis] - 1);
        const f32 p = point[int(axis)];
        // The gaps on each axis combine as a Euclidean distance: 3 past one face and 4 past
        // another give 5.
        const f32 out = p < low ? low - p : p > high ? p - high : 0.0f;
        sum += out * out;
    }
    return std::sqrt(sum);
}
