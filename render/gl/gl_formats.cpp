/*
 * Translates each device format into an OpenGL internal format, upload format and type, and
 * channel swizzle. Three builders do this: make for plain colour layouts, compressed for S3TC
 * blocks and depth for depth and depth-stencil formats. glFormatOf is a single switch that fills a
 * GlFormat and reports whether a mapping exists. The driver uses it to pick which formats to ask
 * OpenGL about, and the framebuffer copies use it to choose read-back formats.
 */
#include "render/gl/gl_formats.h"

namespace {

// The swizzle defaults to identity, so callers name only the channels that differ.
GlFormat make(GLenum internal, GLenum format, GLenum type, GLint r = GL_RED, GLint g = GL_GREEN,
              GLint b = GL_BLUE, GLint a = GL_ALPHA)
{
    GlFormat out;
    out.internalFormat = internal;
    out.format = format;
    out.type = type;
    out.swizzle[0] = r;
    out.swizzle[1] = g;
    out.swizzle[2] = b;
    out.swizzle[3] = a;
    return out;
}

// Only the internal format and the compressed flag are set; format and type stay 0.
GlFormat compressed(GLenum internal)
{
    GlFormat out;
    out.internalFormat = internal;
    out.compressed = true;
    return out;
}

// Depth formats keep the identity swizzle; stencil marks the combined depth-stencil layout.
GlFormat depth(GLenum internal, GLenum format, GLenum type, bool stencil)
{
    GlFormat out = make(internal, format, type);
    out.depth = true;
    out.stencil = stencil;
    return out;
}

} // namespace

// out is written only when true is returned; the default case leaves it untouched.
bool glFormatOf(RdFormat format, GlFormat* out)
{
    // Memory layouts are little-endian words: A8R8G8B8 is the bytes B, G, R, A.
    switch (format) {
    case RdFormat::A8R8G8B8:
        *out = make(GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV);
        return true;
    // X formats share their A counterpart's storage but swizzle alpha to 1, so the padding bits
    // never show.
    case RdFormat::X8R8G8B8:
        *out = make(GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
        return true;
    case RdFormat::A8B8G8R8:
        *out = make(GL_RGBA8, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV);
        return true;
    case RdFormat::X8B8G8R8:
        *out = make(GL_RGBA8, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV, GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
        return true;
    case RdFormat::R5G6B5:
        *out = make(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
        return true;
    // RGB5_A1 holds the 5-5-5 bits and the swizzle reads alpha as 1.
    case RdFormat::X1R5G5B5:
        *out = make(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
        return true;
    case RdFormat::A1R5G5B5:
        *out = make(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV);
        return true;
    case RdFormat::A4R4G4B4:
        *out = make(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV);
        return true;
    // A8 is stored in red and moved to alpha by the swizzle; red, green and blue read 0.
    case RdFormat::A8:
        *out = make(GL_R8, GL_RED, GL_UNSIGNED_BYTE, GL_ZERO, GL_ZERO, GL_ZERO, GL_RED);
        return true;
    case RdFormat::A2B10G10R10:
        *out = make(GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV);
        return true;
    case RdFormat::A2R10G10B10:
        *out = make(GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV);
        return true;
    // Only red and green are stored; blue and alpha read 1.
    case RdFormat::G16R16:
        *out = make(GL_RG16, GL_RG, GL_UNSIGNED_SHORT, GL_RED, GL_GREEN, GL_ONE, GL_ONE);
        return true;
    case RdFormat::A16B16G16R16:
        *out = make(GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT);
        return true;
    // Luminance is stored in red and copied into all three colour channels.
    case RdFormat::L8:
        *out = make(GL_R8, GL_RED, GL_UNSIGNED_BYTE, GL_RED, GL_RED, GL_RED, GL_ONE);
        return true;
    // Luminance is kept in red and alpha in green, so alpha reads the green channel.
    case RdFormat::A8L8:
        *out = make(GL_RG8, GL_RG, GL_UNSIGNED_BYTE, GL_RED, GL_RED, GL_RED, GL_GREEN);
        return true;
    case RdFormat::L16:
        *out = make(GL_R16, GL_RED, GL_UNSIGNED_SHORT, GL_RED, GL_RED, GL_RED, GL_ONE);
        return true;
    // Signed formats use SNORM internal formats with signed byte or short upload types.
    case RdFormat::V8U8:
        *out = make(GL_RG8_SNORM, GL_RG, GL_BYTE, GL_RED, GL_GREEN, GL_ONE, GL_ONE);
        return true;
    case RdFormat::Q8W8V8U8:
        *out = make(GL_RGBA8_SNORM, GL_RGBA, GL_BYTE);
        return true;
    case RdFormat::V16U16:
        *out = make(GL_RG16_SNORM, GL_RG, GL_SHORT, GL_RED, GL_GREEN, GL_ONE, GL_ONE);
        return true;
    case RdFormat::Q16W16V16U16:
        *out = make(GL_RGBA16_SNORM, GL_RGBA, GL_SHORT);
        return true;
    // Single-channel float formats read 1 in green, blue and alpha, unlike L8, which copies red
    // into green and blue.
    case RdFormat::R16F:
        *out = make(GL_R16F, GL_RED, GL_HALF_FLOAT, GL_RED, GL_ONE, GL_ONE, GL_ONE);
        return true;
    case RdFormat::G16R16F:
        *out = make(GL_RG16F, GL_RG, GL_HALF_FLOAT, GL_RED, GL_GREEN, GL_ONE, GL_ONE);
        return true;
    case RdFormat::A16B16G16R16F:
        *out = make(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT);
        return true;
    case RdFormat::R32F:
        *out = make(GL_R32F, GL_RED, GL_FLOAT, GL_RED, GL_ONE, GL_ONE, GL_ONE);
        return true;
    case RdFormat::G32R32F:
        *out = make(GL_RG32F, GL_RG, GL_FLOAT, GL_RED, GL_GREEN, GL_ONE, GL_ONE);
        return true;
    case RdFormat::A32B32G32R32F:
        *out = make(GL_RGBA32F, GL_RGBA, GL_FLOAT);
        return true;
    // These map whether or not S3TC is present; askFormats skips them when the extension is
    // missing.
    case RdFormat::DXT1:
        *out = compressed(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT);
        return true;
    case RdFormat::DXT3:
        *out = compressed(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT);
        return true;
    case RdFormat::DXT5:
        *out = compressed(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT);
        return true;
    case RdFormat::D16:
        *out = depth(GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, false);
        return true;
    case RdFormat::D24X8:
        *out = depth(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, false);
        return true;
    // Only D24S8 sets stencil here; D32 is held as a float depth buffer.
    case RdFormat::D24S8:
        *out = depth(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, true);
        return true;
    case RdFormat::D32:
        *out = depth(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, false);
        return true;
    default:
        return false;
    }
}
