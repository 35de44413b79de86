/*
 * Generates a tiling colour map and normal map for a named pattern. makePropPattern samples
 * `sample` at every texel centre to get a height and a shade, writes the tint times the shade as
 * the colour, and keeps the heights. It then derives each normal from central differences of those
 * heights. The patterns are built from value noise (Noise) and its octave sum (fractal). Each
 * lattice wraps at its cell count and u, v cover 0..1 once, so a pattern tiles as long as its cell
 * counts and repeat counts are whole.
 */
#include "tools/prop_textures.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Every pattern here except glow has its own branch in `sample`; glow takes the flat fallback.
const char* const kPatterns[] = {"tiles", "wood", "metal", "fabric", "stone", "plastic", "glow"};

// Tiling value noise: a lattice of `cells` random values a side, smoothly interpolated.
struct Noise {
    u32 cells, seed;
    f32 lattice(s32 x, s32 y) const
    {
        // Wrapping the lattice at `cells` makes cell `cells` equal to cell 0, which makes the
        // noise tile.
        const u32 cx = u32(x) % cells, cy = u32(y) % cells;
        u32 h = cx * 0x8da6b343u ^ cy * 0xd8163841u ^ seed * 0xcb1ab31fu;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        return f32(h & 0xFFFF) / 65535.0f;
    }
    // u, v in 0..1.
    f32 at(f32 u, f32 v) const
    {
        const f32 x = u * f32(cells), y = v * f32(cells);
        const s32 x0 = s32(std::floor(x)), y0 = s32(std::floor(y));
        f32 fx = x - f32(x0), fy = y - f32(y0);
        // Smoothstep, 3t² - 2t³, so the slope is zero at lattice points; fx = 0.5 stays 0.5.
        fx = fx * fx * (3 - 2 * fx);
        fy = fy * fy * (3 - 2 * fy);
        const f32 a = lattice(x0, y0), b = lattice(x0 + 1, y0), c = lattice(x0, y0 + 1), d = lattice(x0 + 1, y0 + 1);
        // Bilinear blend: across x on both rows, then across y between them.
        return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
    }
};

f32 fractal(u32 seed, u32 baseCells, int octaves, f32 u, f32 v)
{
    f32 sum = 0, amplitude = 0.5f, total = 0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave doubles the cell count and halves the amplitude. Three octaves weigh 0.5,
        // 0.25 and 0.125, and dividing by their total of 0.875 keeps the result within 0..1.
        sum += Noise{baseCells << o, seed + u32(o) * 977u}.at(u, v) * amplitude;
        total += amplitude;
        amplitude *= 0.5f;
    }
    return sum / total;
}

// The pattern's height (0..1, how far the surface stands out) and shade (colour factor) at u, v.
void sample(const std::string& p, u32 seed, f32 u, f32 v, f32& height, f32& shade)
{
    if (p == "tiles") {
        const f32 n = 4; // tiles a side
        const f32 fu = u * n - std::floor(u * n), fv = v * n - std::floor(v * n);
        const f32 edge = std::min(std::min(fu, 1 - fu), std::min(fv, 1 - fv));
        // Within each tile's unit square, the grout is 0 within 0.015 of an edge and ramps to 1 at
        // 0.045.
        const f32 grout = std::clamp((edge - 0.015f) / 0.03f, 0.0f, 1.0f);
        const u32 tile = u32(u * n) + u32(v * n) * 7u;
        // Sampling a fixed point of noise seeded by the tile gives one flat tone per tile.
        const f32 tone = Noise{8, seed + tile}.at(0.5f, 0.5f);
        const f32 rough = fractal(seed + 11, 16, 3, u, v);
        height = grout * (0.8f + 0.2f * rough);
        shade = grout > 0.5f ? 0.82f + 0.18f * tone - 0.08f * rough : 0.55f;
    } else if (p == "wood") {
        const f32 planks = 4;
        const f32 row = std::floor(v * planks);
        const f32 fv = v * planks - row;
        // A random offset per plank row staggers the planks' end seams.
        const f32 offset = Noise{8, seed}.lattice(s32(row), 0);
        const f32 fu = u + offset - std::floor(u + offset);
        // The seam is darkest where either the long edge (within 0.02) or the end joint (within
        // 0.01) is close.
        const f32 seam = std::min(std::clamp(std::min(fv, 1 - fv) / 0.02f, 0.0f, 1.0f),
                                  std::clamp(std::min(fu, 1 - fu) / 0.01f, 0.0f, 1.0f));
        const f32 warp = fractal(seed + 3, 4, 3, u, v) * 6;
        const f32 rings = 0.5f + 0.5f * std::sin((fv * 9 + warp) * 6.2832f);
        const f32 grain = fractal(seed + 5, 64, 2, u, v * 0.25f);
        height = seam * (0.9f - 0.1f * rings);
        shade = seam * (0.72f + 0.2f * rings + 0.12f * grain) + (1 - seam) * 0.35f;
    } else if (p == "metal") {
        // Streaks: noise stretched along u.
        const f32 streak = fractal(seed, 4, 2, u, v) * 0.3f + Noise{256, seed + 1}.at(u * 0.0625f, v) * 0.7f;
        height = 0.5f + 0.12f * streak;
        shade = 0.86f + 0.14f * streak;
    } else if (p == "fabric") {
        const f32 threads = 64;
        const f32 wu = 0.5f + 0.5f * std::sin(u * threads * 6.2832f), wv = 0.5f + 0.5f * std::sin(v * threads * 6.2832f);
        // Parity of the thread cell picks whether the u thread or the v thread lies on top.
        const bool over = (s32(std::floor(u * threads)) + s32(std::floor(v * threads))) & 1;
        height = over ? 0.5f + 0.5f * wu : 0.5f + 0.5f * wv;
        shade = 0.8f + 0.2f * height - 0.08f * fractal(seed, 8, 2, u, v);
    } else if (p == "stone") {
        const f32 lumps = fractal(seed, 4, 5, u, v);
        height = lumps;
        shade = 0.7f + 0.4f * (lumps - 0.5f) + 0.1f * Noise{128, seed + 9}.at(u, v);
    } else if (p == "plastic") {
        height = 0.5f + 0.02f * Noise{128, seed}.at(u, v);
        shade = 0.95f + 0.05f * Noise{64, seed + 1}.at(u, v);
    } else {
        height = 0.5f;
        shade = 1;
    }
}

// Clamps to 0..1 and rounds to the nearest of 0..255.
u8 byte(f32 v) { return u8(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

} // namespace

bool propPatternKnown(const std::string& pattern)
{
    return std::find(std::begin(kPatterns), std::end(kPatterns), pattern) != std::end(kPatterns);
}

void makePropPattern(const std::string& pattern, const RkVec3& tint, u32 size, u32 seed, Rgba8Image& color,
                     Rgba8Image& normal)
{
    std::vector<f32> height(size_t(size) * size);
    color = Rgba8Image{size, size, 1, std::vector<u8>(size_t(size) * size * 4)};
    normal = color;
    for (u32 y = 0; y < size; ++y)
        for (u32 x = 0; x < size; ++x) {
            f32 h, shade;
            sample(pattern, seed, (f32(x) + 0.5f) / f32(size), (f32(y) + 0.5f) / f32(size), h, shade);
            height[size_t(y) * size + x] = h;
            u8* c = color.texel(x, y);
            c[0] = byte(tint.x * shade);
            c[1] = byte(tint.y * shade);
            c[2] = byte(tint.z * shade);
            c[3] = 255;
        }
    // Normals from the height's slopes, wrapping at the edges; the depth of the relief in texels.
    const f32 depth = pattern == "metal" ? 1.5f : pattern == "fabric" ? 2.0f : 4.0f;
    for (u32 y = 0; y < size; ++y)
        for (u32 x = 0; x < size; ++x) {
            // The left and upper neighbours use x + size - 1 rather than x - 1, so x = 0 wraps to
            // size - 1 without unsigned underflow.
            auto h = [&](u32 px, u32 py) { return height[size_t(py % size) * size + px % size]; };
            const f32 dx = (h(x + 1, y) - h(x + size - 1, y)) * 0.5f * depth;
            const f32 dy = (h(x, y + 1) - h(x, y + size - 1)) * 0.5f * depth;
            // With the slopes negated and z fixed at 1, a flat height gives (0, 0, 1), stored as
            // (128, 128, 255).
            const RkVec3 n = rkNormalize(RkVec3{-dx, -dy, 1});
            u8* t = normal.texel(x, y);
            t[0] = byte(n.x * 0.5f + 0.5f);
            t[1] = byte(n.y * 0.5f + 0.5f);
            t[2] = byte(n.z * 0.5f + 0.5f);
            t[3] = 255;
        }
}
