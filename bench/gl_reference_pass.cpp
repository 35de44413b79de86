/*
 * Opens a headless EGL context of its own, loads the GL entry points through it, and makes three
 * textures of the same size and format, each attached to its own framebuffer: a source cleared
 * once to a fixed grey, a resolve destination and an output target. Each frame may first blit the
 * source into the copy. It then draws one full-screen triangle that fetches the chosen texture
 * pixel for pixel into the target, and waits in glFinish. The constructor sets the program,
 * viewport and disabled states that frame() relies on, or stops at the first failure with a
 * message in mError.
 */
#include "bench/gl_reference_pass.h"

#include "render/gl/egl_platform.h"
#include "render/gl/gl_shaders.h"

namespace {

// Vertex IDs 0, 1 and 2 give corners (0,0), (2,0) and (0,2), which map to (-1,-1), (3,-1) and
// (-1,3): one triangle that covers the whole viewport with no vertex buffer.
const char* kVertex = R"(#version 450 core
void main()
{
    vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// texelFetch at gl_FragCoord reads the source with no sampler and no filtering, so source and
// target must be the same size.
const char* kPixel = R"(#version 450 core
layout(binding = 0) uniform sampler2D image;
layout(location = 0) out vec4 color;
void main() { color = texelFetch(image, ivec2(gl_FragCoord.xy), 0); }
)";

void makeTarget(const GlApi& gl, unsigned width, unsigned height, GLenum format, GLuint* texture, GLuint* buffer)
{
    gl.CreateTextures(GL_TEXTURE_2D, 1, texture);
    gl.TextureStorage2D(*texture, 1, format, GLsizei(width), GLsizei(height));
    gl.CreateFramebuffers(1, buffer);
    gl.NamedFramebufferTexture(*buffer, GL_COLOR_ATTACHMENT0, *texture, 0);
}

} // namespace

GlReferencePass::GlReferencePass(unsigned width, unsigned height, GLenum internalFormat, bool resolveFirst)
    : mWidth(width), mHeight(height), mResolveFirst(resolveFirst)
{
    mPlatform = eglCreateHeadlessPlatform(EglPlatformOptions{}, &mError);
    if (!mPlatform)
        return;
    if (!mPlatform->makeCurrent()) {
        mError = "the reference context cannot be made current";
        return;
    }
    const char* missing = nullptr;
    auto lookup = [](const char* name, void* platform) { return static_cast<GlPlatform*>(platform)->getProcAddress(name); };
    if (!mGl.load(lookup, mPlatform.get(), &missing)) {
        mError = std::string("no ") + (missing ? missing : "entry point");
        return;
    }
    makeTarget(mGl, width, height, internalFormat, &mFrame, &mFrameBuffer);
    makeTarget(mGl, width, height, internalFormat, &mCopy, &mCopyBuffer);
    makeTarget(mGl, width, height, internalFormat, &mTarget, &mTargetBuffer);
    const float grey[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    mGl.ClearNamedFramebufferfv(mFrameBuffer, GL_COLOR, 0, grey);
    GLuint vertex = glCompileText(mGl, GL_VERTEX_SHADER, kVertex, "The reference vertex shader");
    GLuint pixel = glCompileText(mGl, GL_FRAGMENT_SHADER, kPixel, "The reference pixel shader");
    mProgram = glBuildProgram(mGl, vertex, pixel, 0, 0); // a program that does not link is fatal
    mGl.DeleteShader(vertex);
    mGl.DeleteShader(pixel);
    mGl.CreateVertexArrays(1, &mVertexArray);
    mGl.Disable(GL_DEPTH_TEST);
    mGl.Disable(GL_BLEND);
    mGl.Disable(GL_SCISSOR_TEST);
    mGl.Viewport(0, 0, GLsizei(width), GLsizei(height));
    mGl.Finish();
}

GlReferencePass::~GlReferencePass()
{
    // If the platform is missing or Finish was never loaded, no GL objects were made, so no GL
    // call is attempted.
    if (!mPlatform || !mGl.Finish)
        return;
    mGl.DeleteProgram(mProgram);
    mGl.DeleteVertexArrays(1, &mVertexArray);
    for (GLuint buffer : {mFrameBuffer, mCopyBuffer, mTargetBuffer})
        mGl.DeleteFramebuffers(1, &buffer);
    for (GLuint texture : {mFrame, mCopy, mTarget})
        mGl.DeleteTextures(1, &texture);
    mGl.Finish();
    mPlatform->releaseCurrent();
}

void GlReferencePass::frame()
{
    GLuint source = mFrame;
    if (mResolveFirst) {
        // Equal rectangles with GL_NEAREST make a straight copy of the frame into a texture of its
        // format.
        mGl.BlitNamedFramebuffer(mFrameBuffer, mCopyBuffer, 0, 0, GLint(mWidth), GLint(mHeight), 0, 0, GLint(mWidth),
                                 GLint(mHeight), GL_COLOR_BUFFER_BIT, GL_NEAREST);
        source = mCopy;
    }
    mGl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, mTargetBuffer);
    mGl.UseProgram(mProgram);
    mGl.BindVertexArray(mVertexArray);
    mGl.BindTextureUnit(0, source);
    mGl.DrawArrays(GL_TRIANGLES, 0, 3);
    // Waiting here puts the GPU's work inside the timed frame, not just its submission.
    mGl.Finish();
}
