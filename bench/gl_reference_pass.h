#pragma once
// The yardstick for full-screen passes: bare OpenGL on a context of its own, with none of the
// engine's choices (no constant blocks, no device prelude, no samplers, no blending, no depth).
// One full-screen triangle that reads one texture with texelFetch and writes a target of the
// same size, optionally after the same resolve the engine's copy pass records (a blit of the
// frame into a texture of its format). Each frame ends in glFinish, as a headless frame does.
#include <memory>
#include <string>

#include "render/gl/gl_api.h"
#include "render/gl/gl_platform.h"

class GlReferencePass {
public:
    // `internalFormat`: GL_RGBA8 or the engine's frame format (GL_RGBA16F at HDR HIGH).
    GlReferencePass(unsigned width, unsigned height, GLenum internalFormat, bool resolveFirst);
    ~GlReferencePass();
    // Empty when the context and objects were made.
    const std::string& error() const { return mError; }
    void frame();

private:
    std::unique_ptr<GlPlatform> mPlatform;
    GlApi mGl;
    std::string mError;
    unsigned mWidth, mHeight;
    bool mResolveFirst;
    GLuint mFrame = 0, mFrameBuffer = 0;   // what the scene drew, and its framebuffer
    GLuint mCopy = 0, mCopyBuffer = 0;     // the resolve's destination
    GLuint mTarget = 0, mTargetBuffer = 0; // the pass's output
    GLuint mProgram = 0, mVertexArray = 0;
};
