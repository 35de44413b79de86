/*
 * Each device object keeps a zero driver name until its prepare is called with the GL API on the
 * holding thread. Prepare then creates the driver object once and reuses the name after that.
 * Buffers and textures also upload whatever the base class recorded as written since the last
 * prepare. Each destroy hands any name it made to the device's deferred delete queue, tagged with
 * its kind, and then deletes the C++ object, so nothing may touch the object after destroy. A
 * texture the driver refuses gives name 0 and is reported once on stderr.
 */
#include "render/gl/gl_resources.h"

#include <algorithm>
#include <cstdio>

#include "foundation/fatal.h"
#include "render/gl/gl_device.h"
#include "render/gl/gl_shaders.h"

// ---- GlBuffer

GlBuffer::GlBuffer(GlDevice* device, RdResourceType type, u32 size, u32 usage, RdPool pool, RdFormat indexFormat)
    : RdBuffer(type, size, usage, pool, indexFormat, device->liveCounts()), mDevice(device)
{
}

// The first prepare uploads the whole contents, with a stream hint for dynamic buffers and a
// static hint otherwise. Later calls upload only the range that takeWritten reports: with begin 64
// and end 128, 64 bytes go up from contents() + 64. When takeWritten returns false, nothing is
// uploaded.
GLuint GlBuffer::prepare(const GlApi& gl)
{
    if (!mName) {
        gl.CreateBuffers(1, &mName);
        gl.NamedBufferData(mName, size(), contents(), dynamic() ? GL_STREAM_DRAW : GL_STATIC_DRAW);
        u32 begin, end;
        bool discarded;
        // takeWritten is called here only to clear the pending range; begin, end and discarded are
        // ignored.
        takeWritten(&begin, &end, &discarded); // the whole copy just went up
        return mName;
    }
    if (hasWritten()) {
        u32 begin, end;
        bool discarded;
        if (takeWritten(&begin, &end, &discarded)) {
            if (discarded) // let the driver hand out fresh memory instead of waiting on the old
                gl.NamedBufferData(mName, size(), nullptr, GL_STREAM_DRAW);
            // The range goes up after the orphaning call, so it lands in the new storage.
            gl.NamedBufferSubData(mName, begin, end - begin, contents() + begin);
        }
    }
    return mName;
}

// A buffer that was never prepared has no name and queues nothing; the object is freed either way.
void GlBuffer::destroy()
{
    if (mName)
        mDevice->deferDelete(GlDevice::Deferred::Buffer, mName);
    delete this;
}

// ---- GlTexture

GlTexture::GlTexture(GlDevice* device, RdResourceType type, u32 width, u32 height, u32 depth, u32 levels,
                     u32 usage, RdFormat format, RdPool pool, const GlFormat& glFormat)
    : RdTexture(type, width, height, depth, levels, usage, format, pool, device->liveCounts(),
                !(usage & (RD_USAGE_RENDER_TARGET | RD_USAGE_DEPTH_STENCIL))),
      mDevice(device), mGlFormat(glFormat)
{
}

// A cube texture is made as a cube map and a volume texture as a 3D texture; every other resource
// type is made as a 2D texture.
GLenum GlTexture::target() const
{
    switch (type()) {
    case RdResourceType::CubeTexture:
        return GL_TEXTURE_CUBE_MAP;
    case RdResourceType::VolumeTexture:
        return GL_TEXTURE_3D;
    default:
        return GL_TEXTURE_2D;
    }
}

bool GlTexture::createStorage(const GlApi& gl)
{
    if (mName)
        return true;
    // Any earlier GL errors are drained, so the check after the storage calls reflects only those
    // calls.
    while (gl.GetError() != GL_NO_ERROR) {
    }
    gl.CreateTextures(target(), 1, &mName);
    if (type() == RdResourceType::VolumeTexture)
        gl.TextureStorage3D(mName, levelCount(), mGlFormat.internalFormat, width(), height(), depth());
    else
        gl.TextureStorage2D(mName, levelCount(), mGlFormat.internalFormat, width(), height());
    // The name is deleted and reset to 0, so each later prepare tries createStorage again.
    if (gl.GetError() != GL_NO_ERROR) {
        gl.DeleteTextures(1, &mName);
        mName = 0;
        return false;
    }
    // The highest level is set to levels - 1 so the texture is complete with a short mip chain:
    // for 3 levels, the maximum level is 2.
    gl.TextureParameteri(mName, GL_TEXTURE_MAX_LEVEL, GLint(levelCount() - 1));
    // Depth formats get no swizzle; other formats take the swizzle from their GlFormat entry.
    if (!mGlFormat.depth)
        gl.TextureParameteriv(mName, GL_TEXTURE_SWIZZLE_RGBA, mGlFormat.swizzle);
    if (lockable())
        markAllWritten(); // the driver copy starts empty
    return true;
}

GLuint GlTexture::prepare(const GlApi& gl)
{
    if (!mName && !createStorage(gl)) {
        // Made on another thread and refused when first drawn: it stays unbound.
        if (!mRefusalSaid)
            std::fprintf(stderr, "The graphics driver refused a %u x %u texture (out of memory?).\n", width(), height());
        // Set after the first report, so a texture that keeps failing stays silent while each
        // prepare still retries.
        mRefusalSaid = true;
        return 0;
    }
    // takeWrittenLevels fills one mask per face, with bit n for level n: a mask of 0b101 for face
    // 2 uploads levels 0 and 2 of that face. Six entries cover the faces of a cube.
    if (hasWritten()) {
        u16 written[6];
        if (takeWrittenLevels(written))
            for (u32 face = 0; face < faceCount(); ++face)
                for (u32 level = 0; level < levelCount(); ++level)
                    if (written[face] & (1u << level))
                        upload(gl, face, level);
    }
    return mName;
}

void GlTexture::upload(const GlApi& gl, u32 face, u32 level)
{
    // A level with no CPU copy is skipped.
    const u8* data = levelContents(level, RdCubeFace(face));
    if (!data)
        return;
    RdLevelLayout layout = levelLayout(level);
    bool volume = type() == RdResourceType::VolumeTexture;
    bool cube = type() == RdResourceType::CubeTexture;
    // The alignment is 1 because rows are described by the row length set below, not by padding
    // rules.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Compressed data is passed as slicePitch bytes with no row length; a cube face is addressed
    // as layer `face` of the 3D call.
    if (mGlFormat.compressed) {
        gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        gl.PixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
        if (cube)
            gl.CompressedTextureSubImage3D(mName, GLint(level), 0, 0, GLint(face), GLsizei(layout.width),
                                           GLsizei(layout.height), 1, mGlFormat.internalFormat,
                                           GLsizei(layout.slicePitch), data);
        else
            gl.CompressedTextureSubImage2D(mName, GLint(level), 0, 0, GLsizei(layout.width), GLsizei(layout.height),
                                           mGlFormat.internalFormat, GLsizei(layout.slicePitch), data);
        return;
    }
    // The row length is in pixels, taken from the row pitch in bytes: a 256-byte pitch at 32 bits
    // per pixel gives 64.
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, GLint(layout.rowPitch * 8 / formatInfo().bitsPerPixel));
    // The image height in rows sets the stride between the slices of a volume.
    gl.PixelStorei(GL_UNPACK_IMAGE_HEIGHT, GLint(layout.rows));
    if (volume)
        gl.TextureSubImage3D(mName, GLint(level), 0, 0, 0, GLsizei(layout.width), GLsizei(layout.height),
                             GLsizei(layout.depth), mGlFormat.format, mGlFormat.type, data);
    else if (cube)
        gl.TextureSubImage3D(mName, GLint(level), 0, 0, GLint(face), GLsizei(layout.width), GLsizei(layout.height),
                             1, mGlFormat.format, mGlFormat.type, data);
    else
        gl.TextureSubImage2D(mName, GLint(level), 0, 0, GLsizei(layout.width), GLsizei(layout.height),
                             mGlFormat.format, mGlFormat.type, data);
    // Both settings return to 0 so that later transfers use tight rows.
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.PixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
}

void GlTexture::destroy()
{
    if (mName)
        mDevice->deferDelete(GlDevice::Deferred::Texture, mName);
    delete this;
}

// ---- GlSurface

GlSurface::GlSurface(GlDevice* device, u32 width, u32 height, RdFormat format, u32 samples, u32 quality,
                     u32 usage, const GlFormat& glFormat, bool backBuffer, RdResourceCounts* counts)
    : RdSurface(width, height, format, samples, quality, usage, counts, false), mDevice(device),
      mGlFormat(glFormat), mBackBuffer(backBuffer)
{
}

// The back buffer is made as a one-level texture; every other surface is a renderbuffer with the
// surface's sample count.
GLuint GlSurface::prepare(const GlApi& gl)
{
    if (mName)
        return mName;
    if (mBackBuffer) {
        gl.CreateTextures(GL_TEXTURE_2D, 1, &mName);
        gl.TextureStorage2D(mName, 1, mGlFormat.internalFormat, width(), height());
        gl.TextureParameteri(mName, GL_TEXTURE_MAX_LEVEL, 0);
    } else {
        gl.CreateRenderbuffers(1, &mName);
        gl.NamedRenderbufferStorageMultisample(mName, GLsizei(samples()), mGlFormat.internalFormat, width(), height());
    }
    return mName;
}

// The deferred kind matches what prepare made: a texture for the back buffer, a renderbuffer
// otherwise.
void GlSurface::destroy()
{
    if (mName)
        mDevice->deferDelete(mBackBuffer ? GlDevice::Deferred::Texture : GlDevice::Deferred::Renderbuffer, mName);
    delete this;
}

// ---- GlVertexDeclaration

namespace {

// These are the size, component type and normalize flag that VertexArrayAttribFormat takes for one
// element type.
struct AttributeFormat {
    GLint size;
    GLenum type;
    GLboolean normalized;
};

AttributeFormat attributeFormat(RdDeclType type)
{
    switch (type) {
    case RdDeclType::Float1:
        return {1, GL_FLOAT, GL_FALSE};
    case RdDeclType::Float2:
        return {2, GL_FLOAT, GL_FALSE};
    case RdDeclType::Float3:
        return {3, GL_FLOAT, GL_FALSE};
    case RdDeclType::Float4:
        return {4, GL_FLOAT, GL_FALSE};
    case RdDeclType::Color: // bytes B, G, R, A
        // GL_BGRA as the size makes the shader read the stored B, G, R, A bytes as R, G, B, A; GL
        // requires it with normalized unsigned bytes.
        return {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE};
    case RdDeclType::UByte4:
        return {4, GL_UNSIGNED_BYTE, GL_FALSE};
    case RdDeclType::UByte4N:
        return {4, GL_UNSIGNED_BYTE, GL_TRUE};
    case RdDeclType::Short2:
        return {2, GL_SHORT, GL_FALSE};
    case RdDeclType::Short4:
        return {4, GL_SHORT, GL_FALSE};
    case RdDeclType::Short2N:
        return {2, GL_SHORT, GL_TRUE};
    case RdDeclType::Short4N:
        return {4, GL_SHORT, GL_TRUE};
    case RdDeclType::UShort2N:
        return {2, GL_UNSIGNED_SHORT, GL_TRUE};
    case RdDeclType::UShort4N:
        return {4, GL_UNSIGNED_SHORT, GL_TRUE};
    case RdDeclType::Float16x2:
        return {2, GL_HALF_FLOAT, GL_FALSE};
    case RdDeclType::Float16x4:
        return {4, GL_HALF_FLOAT, GL_FALSE};
    // An unlisted type gives a zero size.
    default:
        return {0, 0, GL_FALSE};
    }
}

} // namespace

// The constructor sets one bit in mStreamMask per stream the elements use: elements on streams 0
// and 2 give 0b101.
GlVertexDeclaration::GlVertexDeclaration(GlDevice* device, std::vector<RdVertexElement> elements)
    : RdVertexDeclaration(std::move(elements), device->liveCounts()), mDevice(device)
{
    for (const RdVertexElement& e : this->elements())
        mStreamMask |= 1u << e.stream;
}

GLuint GlVertexDeclaration::prepare(const GlApi& gl)
{
    if (mVertexArray)
        return mVertexArray;
    gl.CreateVertexArrays(1, &mVertexArray);
    for (const RdVertexElement& e : elements()) {
        // The attribute location comes from the element's usage and usage index, so shaders
        // declare matching locations.
        GLuint location = GLuint(rdAttributeLocation(e.usage, e.usageIndex));
        AttributeFormat format = attributeFormat(e.type);
        gl.EnableVertexArrayAttrib(mVertexArray, location);
        gl.VertexArrayAttribFormat(mVertexArray, location, format.size, format.type, format.normalized, e.offset);
        // The binding index equals the stream number, so the buffer set on stream N feeds every
        // element of stream N.
        gl.VertexArrayAttribBinding(mVertexArray, location, e.stream);
    }
    return mVertexArray;
}

void GlVertexDeclaration::destroy()
{
    if (mVertexArray)
        mDevice->deferDelete(GlDevice::Deferred::VertexArray, mVertexArray);
    delete this;
}

// ---- GlShader

GlShader::GlShader(GlDevice* device, RdShaderStage stage, std::string source)
    : RdShader(stage, std::move(source), device->liveCounts()), mDevice(device)
{
}

// The shader is built once, on the first prepare, from its stage, source and id.
GLuint GlShader::prepare(const GlApi& gl)
{
    if (!mName)
        mName = glBuildShader(gl, stage(), source(), id());
    return mName;
}

void GlShader::destroy()
{
    // Unlike the other objects, the shader queues a delete even when its name is 0, and passes its
    // id along with it.
    mDevice->deferDelete(GlDevice::Deferred::Shader, mName, id());
    delete this;
}

// ---- GlQuery

GlQuery::GlQuery(GlDevice* device) : RdQuery(RdQueryType::Event, device->liveCounts()), mDevice(device) {}

void GlQuery::destroy()
{
    // Only the fence is queued, and only when the query has one; a query has no GL name.
    if (sync)
        mDevice->deferDelete(GlDevice::Deferred::Sync, 0, 0, sync);
    delete this;
}
