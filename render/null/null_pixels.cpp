/*
 * Turns a colour or a depth/stencil value into the bytes of one texel in a given format.
 * nullPackColor splits 8-bit ARGB into channels from 0 to 1 and then requantises them to the
 * format's bit widths, half floats or floats. It returns the texel size in bytes, or 0 for a
 * format it does not handle. nullPackDepth clamps z to 0..1 and writes depth, stencil or both.
 */
#include "render/null/null_pixels.h"

#include <cmath>
#include <cstring>

#include "foundation/half_float.h"

namespace {

// Scales a 0..1 value to an unsigned integer `width` bits wide, rounding to the nearest value:
// bits(0.5, 10) = lround(511.5) = 512.
u32 bits(f32 value, u32 width) { return u32(std::lround(value * f32((1u << width) - 1))); }

// Copies the values into out and returns how many bytes were written; four f32 values fill all 16.
template <class T> u32 put(u8 out[16], const T* values, u32 count)
{
    std::memcpy(out, values, sizeof(T) * count);
    return u32(sizeof(T) * count);
}

} // namespace

u32 nullPackColor(RdFormat format, u32 argb, u8 out[16])
{
    f32 a = f32(argb >> 24) / 255.0f, r = f32((argb >> 16) & 255) / 255.0f;
    f32 g = f32((argb >> 8) & 255) / 255.0f, b = f32(argb & 255) / 255.0f;
    // Swaps the red and blue bytes and keeps alpha and green: 0x80FF0000 becomes 0x800000FF.
    u32 abgr = (argb & 0xFF00FF00) | ((argb >> 16) & 0xFF) | ((argb & 0xFF) << 16);
    switch (format) {
    case RdFormat::A8R8G8B8:
    case RdFormat::X8R8G8B8:
        return put(out, &argb, 1);
    case RdFormat::A8B8G8R8:
    case RdFormat::X8B8G8R8:
        return put(out, &abgr, 1);
    case RdFormat::A2B10G10R10: {
        // Red goes in the low ten bits, so pure red gives 1023 there.
        u32 v = bits(a, 2) << 30 | bits(b, 10) << 20 | bits(g, 10) << 10 | bits(r, 10);
        return put(out, &v, 1);
    }
    case RdFormat::A2R10G10B10: {
        u32 v = bits(a, 2) << 30 | bits(r, 10) << 20 | bits(g, 10) << 10 | bits(b, 10);
        return put(out, &v, 1);
    }
    case RdFormat::R5G6B5: {
        u16 v = u16(bits(r, 5) << 11 | bits(g, 6) << 5 | bits(b, 5));
        return put(out, &v, 1);
    }
    case RdFormat::A1R5G5B5:
    case RdFormat::X1R5G5B5: {
        u16 v = u16(bits(a, 1) << 15 | bits(r, 5) << 10 | bits(g, 5) << 5 | bits(b, 5));
        return put(out, &v, 1);
    }
    case RdFormat::A16B16G16R16: {
        // Channels are stored in memory order r, g, b, a, which makes 8 bytes.
        u16 v[4] = {u16(bits(r, 16)), u16(bits(g, 16)), u16(bits(b, 16)), u16(bits(a, 16))};
        return put(out, v, 4);
    }
    case RdFormat::G16R16: {
        u16 v[2] = {u16(bits(r, 16)), u16(bits(g, 16))};
        return put(out, v, 2);
    }
    case RdFormat::A16B16G16R16F: {
        u16 v[4] = {rkFloatToHalf(r), rkFloatToHalf(g), rkFloatToHalf(b), rkFloatToHalf(a)};
        return put(out, v, 4);
    }
    case RdFormat::G16R16F: {
        u16 v[2] = {rkFloatToHalf(r), rkFloatToHalf(g)};
        return put(out, v, 2);
    }
    case RdFormat::R16F: {
        u16 v = rkFloatToHalf(r);
        return put(out, &v, 1);
    }
    case RdFormat::A32B32G32R32F: {
        f32 v[4] = {r, g, b, a};
        return put(out, v, 4);
    }
    case RdFormat::G32R32F: {
        f32 v[2] = {r, g};
        return put(out, v, 2);
    }
    case RdFormat::R32F:
        return put(out, &r, 1);
    case RdFormat::L8: {
        u8 v = u8(bits(r, 8));
        return put(out, &v, 1);
    }
    case RdFormat::A8: {
        u8 v = u8(bits(a, 8));
        return put(out, &v, 1);
    }
    default:
        // A result of 0 tells the caller the format is not handled.
        return 0;
    }
}

u32 nullPackDepth(RdFormat format, bool depth, f32 z, bool stencil, u32 stencilValue, u8 out[8])
{
    z = z < 0.0f ? 0.0f : z > 1.0f ? 1.0f : z;
    switch (format) {
    case RdFormat::D24S8:
    case RdFormat::D24X8: {
        u32 v;
        // The existing texel is read first, so clearing only stencil keeps the depth and clearing
        // only depth keeps the stencil.
        std::memcpy(&v, out, 4);
        if (depth)
            v = (v & 0xFF) | bits(z, 24) << 8;
        // D24X8 has no stencil, so its low byte is left as it was.
        if (stencil && format == RdFormat::D24S8)
            v = (v & ~0xFFu) | (stencilValue & 0xFF);
        std::memcpy(out, &v, 4);
        return 4;
    }
    case RdFormat::D16: {
        u16 v = u16(bits(z, 16));
        // D16 has no stencil; with depth false nothing is written, but the texel size is still
        // returned.
        if (depth)
            std::memcpy(out, &v, 2);
        return 2;
    }
    case RdFormat::D32: {
        // Computed in double, where 4294967295 is exact; z = 1 gives 0xFFFFFFFF.
        u32 v = u32(std::llround(f64(z) * 4294967295.0));
        if (depth)
            std::memcpy(out, &v, 4);
        return 4;
    }
    default:
        return 0;
    }
}
