#pragma once
// The OpenGL side of the device objects. Driver objects are made on the holding thread at first
// use (so objects can be created and filled on any thread) and deleted there after the last
// reference goes.
#include "render/gl/gl_api.h"
#include "render/gl/gl_formats.h"
#include "render/device/resources.h"

class GlDevice;

class GlBuffer final : public RdBuffer {
public:
    GlBuffer(GlDevice* device, RdResourceType type, u32 size, u32 usage, RdPool pool, RdFormat indexFormat);
    using RdBuffer::allocate;
    // Makes the driver buffer and uploads what was written; returns its name.
    GLuint prepare(const GlApi& gl);

private:
    void destroy() override;
    GlDevice* mDevice;
    GLuint mName = 0;
};

class GlTexture final : public RdTexture {
public:
    GlTexture(GlDevice* device, RdResourceType type, u32 width, u32 height, u32 depth, u32 levels,
              u32 usage, RdFormat format, RdPool pool, const GlFormat& glFormat);
    using RdTexture::allocate;
    // Makes the driver texture and its storage when there is none; false when the driver refuses.
    bool createStorage(const GlApi& gl);
    GLuint prepare(const GlApi& gl);
    GLenum target() const;
    const GlFormat& glFormat() const { return mGlFormat; }

private:
    void destroy() override;
    void upload(const GlApi& gl, u32 face, u32 level);
    GlDevice* mDevice;
    GlFormat mGlFormat;
    GLuint mName = 0;
    bool mRefusalSaid = false;
};

// A standalone render target or depth surface (a renderbuffer), or the back buffer (a texture,
// so that present can read it).
class GlSurface final : public RdSurface {
public:
    GlSurface(GlDevice* device, u32 width, u32 height, RdFormat format, u32 samples, u32 quality,
              u32 usage, const GlFormat& glFormat, bool backBuffer, RdResourceCounts* counts);
    // The renderbuffer, or for the back buffer its texture.
    GLuint prepare(const GlApi& gl);
    bool isTexture() const { return mBackBuffer; }

private:
    void destroy() override;
    GlDevice* mDevice;
    GlFormat mGlFormat;
    bool mBackBuffer;
    GLuint mName = 0;
};

class GlVertexDeclaration final : public RdVertexDeclaration {
public:
    GlVertexDeclaration(GlDevice* device, std::vector<RdVertexElement> elements);
    GLuint prepare(const GlApi& gl); // the vertex array holding the formats
    u32 streamMask() const { return mStreamMask; }

private:
    void destroy() override;
    GlDevice* mDevice;
    GLuint mVertexArray = 0;
    u32 mStreamMask = 0;
};

class GlShader final : public RdShader {
public:
    GlShader(GlDevice* device, RdShaderStage stage, std::string source);
    // Compiles on first use; a shader that does not compile stops the program with its log.
    GLuint prepare(const GlApi& gl);

private:
    void destroy() override;
    GlDevice* mDevice;
    GLuint mName = 0;
};

class GlQuery final : public RdQuery {
public:
    GlQuery(GlDevice* device);
    GLsync sync = nullptr;

private:
    void destroy() override;
    GlDevice* mDevice;
};
