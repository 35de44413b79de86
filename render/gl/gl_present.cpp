// The final copy of a frame: the back buffer through the gamma ramp into the window (turned the
// right way up, since a window's row 0 is at its bottom) or into the kept image.
#include "foundation/fatal.h"
#include "render/gl/gl_device.h"
#include "render/gl/gl_shaders.h"

namespace {

// One triangle covers the whole viewport: vertex IDs 0, 1 and 2 give corners (0, 0), (2, 0) and
// (0, 2). uv runs 0..1 over the visible part. FLIP reverses uv.y so that back-buffer row 0 lands
// at a window's top.
const char* kPresentVertex = R"(#version 450 core
out vec2 uv;
void main()
{
    vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    uv = corner;
#ifdef FLIP
    uv.y = 1.0 - uv.y;
#endif
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Each channel is rounded to one of 256 levels, then used as a column into the ramp; for example
// 0.5 becomes floor(127.5 + 0.5) = 128. The ramp's 16-bit texels come back normalised to 0..1.
const char* kPresentPixel = R"(#version 450 core
layout(binding = 0) uniform sampler2D image;
layout(binding = 1) uniform sampler2D ramp;
in vec2 uv;
layout(location = 0) out vec4 color;
void main()
{
    vec3 c = clamp(texture(image, uv).rgb, 0.0, 1.0);
    ivec3 i = ivec3(floor(c * 255.0 + 0.5));
    color = vec4(texelFetch(ramp, ivec2(i.r, 0), 0).r, texelFetch(ramp, ivec2(i.g, 0), 0).g,
                 texelFetch(ramp, ivec2(i.b, 0), 0).b, 1.0);
}
)";

// GLSL requires #version to be the first line, so defines are spliced in after it rather than
// prepended.
GLuint compile(const GlApi& gl, GLenum stage, const char* header, const char* text)
{
    // The header goes after the version line.
    const char* firstLineEnd = text;
    while (*firstLineEnd && *firstLineEnd != '\n')
        ++firstLineEnd;
    std::string source(text, firstLineEnd + 1);
    source += header;
    source += firstLineEnd + 1;
    return glCompileText(gl, stage, source, "The present shader");
}

} // namespace

RdResult GlDevice::finalCopy()
{
    bool window = mPlatform.hasWindow();
    // The program is built once. Whether FLIP is defined is decided by hasWindow at that first
    // present.
    if (!mPresentProgram) {
        GLuint vertex = compile(mGl, GL_VERTEX_SHADER, window ? "#define FLIP\n" : "", kPresentVertex);
        GLuint pixel = compile(mGl, GL_FRAGMENT_SHADER, "", kPresentPixel);
        mPresentProgram = mGl.CreateProgram();
        mGl.AttachShader(mPresentProgram, vertex);
        mGl.AttachShader(mPresentProgram, pixel);
        mGl.LinkProgram(mPresentProgram);
        mGl.DeleteShader(vertex);
        mGl.DeleteShader(pixel);
        GLint ok = GL_FALSE;
        mGl.GetProgramiv(mPresentProgram, GL_LINK_STATUS, &ok);
        if (!ok)
            rkFatal("The present shaders do not link.");
    }
    if (!mGammaTexture) {
        mGl.CreateTextures(GL_TEXTURE_2D, 1, &mGammaTexture);
        // 16 bits per channel keeps the ramp's full precision, and 256 columns hold one entry per
        // level.
        mGl.TextureStorage2D(mGammaTexture, 1, GL_RGBA16, 256, 1);
        mGl.TextureParameteri(mGammaTexture, GL_TEXTURE_MAX_LEVEL, 0);
        mGammaDirty = true;
    }
    if (mGammaDirty) {
        u16 texels[256][4];
        for (u32 i = 0; i < 256; ++i) {
            texels[i][0] = mGammaRamp.red[i];
            texels[i][1] = mGammaRamp.green[i];
            texels[i][2] = mGammaRamp.blue[i];
            texels[i][3] = 0xFFFF;
        }
        // Reset unpack state that content uploads may have changed, so the 256 texels are read as
        // one tightly packed row.
        mGl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        mGl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        mGl.TextureSubImage2D(mGammaTexture, 0, 0, 0, 256, 1, GL_RGBA, GL_UNSIGNED_SHORT, texels);
        mGammaDirty = false;
    }

    auto* back = static_cast<GlSurface*>(backBuffer());
    GLuint image = back->prepare(mGl);
    u32 width, height;
    GLuint target = 0;
    if (window) {
        mPlatform.drawableSize(&width, &height);
        if (width == 0 || height == 0)
            return RdResult::Ok; // a minimised window shows nothing
    } else {
        width = back->width();
        height = back->height();
        // The kept image follows the back buffer's size and is recreated only when that size
        // changes; readPresentedImage reads it afterwards.
        if (width != mFrontWidth || height != mFrontHeight) {
            if (mFrontFramebuffer)
                mGl.DeleteFramebuffers(1, &mFrontFramebuffer);
            if (mFrontTexture)
                mGl.DeleteTextures(1, &mFrontTexture);
            mGl.CreateTextures(GL_TEXTURE_2D, 1, &mFrontTexture);
            mGl.TextureStorage2D(mFrontTexture, 1, GL_RGBA8, width, height);
            mGl.CreateFramebuffers(1, &mFrontFramebuffer);
            mGl.NamedFramebufferTexture(mFrontFramebuffer, GL_COLOR_ATTACHMENT0, mFrontTexture, 0);
            mFrontWidth = width;
            mFrontHeight = height;
        }
        target = mFrontFramebuffer;
    }
    bool sameSize = width == back->width() && height == back->height();
    // Nearest filtering at equal size makes the copy exact, texel for pixel. Linear filtering is
    // used only when a window's drawable differs from the back buffer.
    GLint filter = sameSize ? GL_NEAREST : GL_LINEAR;
    mGl.TextureParameteri(image, GL_TEXTURE_MIN_FILTER, filter);
    mGl.TextureParameteri(image, GL_TEXTURE_MAG_FILTER, filter);
    mGl.TextureParameteri(image, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    mGl.TextureParameteri(image, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // Each state below that content can change is set explicitly, so the copy is unaffected by the
    // last draw's settings.
    mGl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    mGl.Viewport(0, 0, GLsizei(width), GLsizei(height));
    mGl.DepthRangef(0.0f, 1.0f);
    mGl.Scissor(0, 0, GLsizei(width), GLsizei(height));
    mGl.Disable(GL_DEPTH_TEST);
    mGl.Disable(GL_STENCIL_TEST);
    mGl.Disable(GL_BLEND);
    mGl.Disable(GL_CULL_FACE);
    mGl.Disable(GL_POLYGON_OFFSET_FILL);
    mGl.Disable(GL_FRAMEBUFFER_SRGB);
    mGl.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    for (u32 i = 0; i < RD_CLIP_PLANES; ++i)
        mGl.Disable(GL_CLIP_DISTANCE0 + i);
    mGl.ColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    mGl.UseProgram(mPresentProgram);
    mGl.BindVertexArray(mEmptyVertexArray);
    mGl.BindSampler(0, 0);
    mGl.BindSampler(1, 0);
    mGl.BindTextureUnit(0, image);
    mGl.BindTextureUnit(1, mGammaTexture);
    mGl.DrawArrays(GL_TRIANGLES, 0, 3);

    // Everything touched above is applied again at the next draw.
    mGl.BindSampler(0, mSamplers[0]);
    mGl.BindSampler(1, mSamplers[1]);
    mCurrentProgram = 0;
    mCurrentVertexArray = 0;
    mCurrentFramebuffer = GLuint(-1);
    mDirty = DIRTY_ALL;
    mDirtyTextures |= 3;
    return RdResult::Ok;
}

RdResult GlDevice::readPresentedImage(std::vector<u8>* rgba, u32* width, u32* height)
{
    if (!held())
        return notHeld();
    // Without a window no kept image exists until the first present, so the call fails before
    // that.
    if (!mFrontFramebuffer)
        return RdResult::InvalidCall;
    rgba->resize(size_t(mFrontWidth) * mFrontHeight * 4);
    mGl.BindFramebuffer(GL_READ_FRAMEBUFFER, mFrontFramebuffer);
    mGl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    mGl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    // No FLIP is applied without a window, so row 0 of the returned data is row 0 of the back
    // buffer, matching what reading the back buffer returns.
    mGl.ReadPixels(0, 0, GLsizei(mFrontWidth), GLsizei(mFrontHeight), GL_RGBA, GL_UNSIGNED_BYTE, rgba->data());
    *width = mFrontWidth;
    *height = mFrontHeight;
    return RdResult::Ok;
}
