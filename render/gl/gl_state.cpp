// Applying the device state before a draw, the draws and the clear.
#include <algorithm>
#include <bit>

#include "render/gl/gl_device.h"
#include "render/device/shader_interface.h"

namespace {

// Render-state compare values 1..8 map onto GL_NEVER..GL_ALWAYS by offset: for example 4 gives
// GL_NEVER + 3, which is GL_LEQUAL. The alpha-test epilogue uses the same numbering, where case 4
// is <=.
GLenum compareOf(u32 value) { return GL_NEVER + (value - 1); } // the same order in both

GLenum blendOf(u32 value)
{
    switch (RdBlend(value)) {
    case RdBlend::Zero: return GL_ZERO;
    case RdBlend::One: return GL_ONE;
    case RdBlend::SrcColor: return GL_SRC_COLOR;
    case RdBlend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case RdBlend::SrcAlpha: return GL_SRC_ALPHA;
    case RdBlend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case RdBlend::DestAlpha: return GL_DST_ALPHA;
    case RdBlend::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case RdBlend::DestColor: return GL_DST_COLOR;
    case RdBlend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case RdBlend::SrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    case RdBlend::BlendFactor: return GL_CONSTANT_COLOR;
    case RdBlend::InvBlendFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE; // the "both" factors are resolved by the caller
    }
}

// The "both" factors set the source and the destination factor together.
void blendPair(u32 source, u32 dest, GLenum* glSource, GLenum* glDest)
{
    // A "both" factor fixes both factors and ignores `dest`: BothSrcAlpha gives SrcAlpha and
    // InvSrcAlpha, and BothInvSrcAlpha gives the reverse.
    if (RdBlend(source) == RdBlend::BothSrcAlpha) {
        *glSource = GL_SRC_ALPHA;
        *glDest = GL_ONE_MINUS_SRC_ALPHA;
    } else if (RdBlend(source) == RdBlend::BothInvSrcAlpha) {
        *glSource = GL_ONE_MINUS_SRC_ALPHA;
        *glDest = GL_SRC_ALPHA;
    } else {
        *glSource = blendOf(source);
        *glDest = blendOf(dest);
    }
}

GLenum blendOpOf(u32 value)
{
    switch (RdBlendOp(value)) {
    case RdBlendOp::Subtract: return GL_FUNC_SUBTRACT;
    case RdBlendOp::RevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case RdBlendOp::Min: return GL_MIN;
    case RdBlendOp::Max: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// The saturating operations map to GL_INCR and GL_DECR, which clamp; the plain Incr and Decr map
// to the wrapping variants.
GLenum stencilOpOf(u32 value)
{
    switch (RdStencilOp(value)) {
    case RdStencilOp::Zero: return GL_ZERO;
    case RdStencilOp::Replace: return GL_REPLACE;
    case RdStencilOp::IncrSat: return GL_INCR;
    case RdStencilOp::DecrSat: return GL_DECR;
    case RdStencilOp::Invert: return GL_INVERT;
    case RdStencilOp::Incr: return GL_INCR_WRAP;
    case RdStencilOp::Decr: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

GLenum addressOf(u32 value)
{
    switch (RdTextureAddress(value)) {
    case RdTextureAddress::Mirror: return GL_MIRRORED_REPEAT;
    case RdTextureAddress::Clamp: return GL_CLAMP_TO_EDGE;
    case RdTextureAddress::Border: return GL_CLAMP_TO_BORDER;
    case RdTextureAddress::MirrorOnce: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
    }
}

GLenum modeOf(RdPrimitive type)
{
    switch (type) {
    case RdPrimitive::PointList: return GL_POINTS;
    case RdPrimitive::LineList: return GL_LINES;
    case RdPrimitive::LineStrip: return GL_LINE_STRIP;
    case RdPrimitive::TriangleStrip: return GL_TRIANGLE_STRIP;
    case RdPrimitive::TriangleFan: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

// Unpacks a packed ARGB value into RGBA floats in 0..1: for example 0x80FF0000 gives (1, 0, 0,
// 128/255).
void colorOf(u32 argb, f32 out[4])
{
    out[0] = f32((argb >> 16) & 255) / 255.0f;
    out[1] = f32((argb >> 8) & 255) / 255.0f;
    out[2] = f32(argb & 255) / 255.0f;
    out[3] = f32(argb >> 24) / 255.0f;
}

} // namespace

// Applies only the state whose dirty flags are set, except for input buffers and textures, whose
// contents are checked on every draw. The flags are cleared only when every step succeeds.
RdResult GlDevice::prepareDraw(RdPrimitive type, u32 primitiveCount)
{
    if (!held())
        return notHeld();
    RdResult result = validateDraw(type, primitiveCount);
    if (result != RdResult::Ok)
        return result;
    // When no framebuffer can be bound, this returns with mDirty untouched, so the next draw tries
    // again.
    if ((mDirty & DIRTY_TARGETS) && !boundFramebuffer())
        return RdResult::InvalidCall;
    if (mDirty & DIRTY_VIEWPORT) {
        mGl.Viewport(GLint(mViewport.x), GLint(mViewport.y), GLsizei(mViewport.width), GLsizei(mViewport.height));
        mGl.DepthRangef(mViewport.minZ, mViewport.maxZ);
        // One pixel spans 2/W in clip space, so the epilogue's shift of w/W moves vertices by half
        // a pixel: for a width of 640 the shift is 1/640.
        mDeviceBlock.pixelShift[0] = 1.0f / f32(mViewport.width);
        mDeviceBlock.pixelShift[1] = 1.0f / f32(mViewport.height);
        mDeviceBlockDirty = true;
    }
    // The rectangle depends on the scissor, on ScissorTestEnable and on the target size, so a
    // change to any of these recomputes it.
    if (mDirty & (DIRTY_SCISSOR | DIRTY_RASTER | DIRTY_TARGETS)) {
        RdRect r{0, 0, s32(targetWidth()), s32(targetHeight())};
        if (renderState(RdRenderState::ScissorTestEnable)) {
            // The clamps keep the rectangle inside the target with right >= left and bottom >=
            // top, so width and height are never negative. For example, with a 100-wide target a
            // scissor from -10 to 150 becomes 0 to 100, and with the test off the whole target is
            // used.
            r.left = std::clamp(mScissor.left, 0, r.right);
            r.top = std::clamp(mScissor.top, 0, r.bottom);
            r.right = std::clamp(mScissor.right, r.left, r.right);
            r.bottom = std::clamp(mScissor.bottom, r.top, r.bottom);
        }
        mGl.Scissor(r.left, r.top, r.width(), r.height());
    }
    if (mDirty & DIRTY_RASTER)
        applyRaster();
    if (mDirty & DIRTY_DEPTH)
        applyDepth();
    if (mDirty & DIRTY_BLEND)
        applyBlend();
    // Alpha-test and clip-plane state both live in the device block, so a change to either
    // rewrites its control word and planes.
    if (mDirty & (DIRTY_ALPHA_TEST | DIRTY_CLIP))
        applyDeviceBlock();
    // Programs are looked up by their vertex and pixel shader pair, and UseProgram is issued only
    // when the pair resolves to a different program.
    if (mDirty & DIRTY_SHADERS) {
        GLuint program = this->program(static_cast<GlShader*>(mVertexShader), static_cast<GlShader*>(mPixelShader));
        if (program != mCurrentProgram) {
            mGl.UseProgram(program);
            mCurrentProgram = program;
        }
    }
    // These run even with nothing dirty, because buffers and textures written since the last draw
    // must be uploaded although their bindings stand.
    applyInput();
    applyTextures();
    if (mDirty & DIRTY_SAMPLERS)
        applySamplers();
    if (mDirty & DIRTY_CONSTANTS)
        applyConstants();
    // The viewport and device-block steps above may both mark the block, and it is uploaded once
    // after both have run.
    if (mDeviceBlockDirty) {
        mGl.NamedBufferSubData(mUniformBuffers[RD_UBO_DEVICE], 0, sizeof mDeviceBlock, &mDeviceBlock);
        mDeviceBlockDirty = false;
    }
    mDirty = 0;
    return RdResult::Ok;
}

void GlDevice::applyRaster()
{
    // Counter-clockwise and any other value cull back faces; GL's front faces are
    // counter-clockwise by default, which the y flip makes clockwise on screen.
    switch (RdCull(renderState(RdRenderState::CullMode))) {
    case RdCull::None:
        mGl.Disable(GL_CULL_FACE);
        break;
    case RdCull::Clockwise: // clockwise on screen is counter-clockwise once y is flipped
        mGl.Enable(GL_CULL_FACE);
        mGl.CullFace(GL_FRONT);
        break;
    default:
        mGl.Enable(GL_CULL_FACE);
        mGl.CullFace(GL_BACK);
        break;
    }
    switch (RdFill(renderState(RdRenderState::FillMode))) {
    case RdFill::Point:
        mGl.PolygonMode(GL_FRONT_AND_BACK, GL_POINT);
        break;
    case RdFill::Wireframe:
        mGl.PolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        break;
    default:
        mGl.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        break;
    }
    // The bias states hold float bits in a u32. The constant bias is scaled into GL's depth units:
    // for example 0.0001 becomes about 1677.7. The slope factor passes through unchanged.
    f32 bias = std::bit_cast<f32>(renderState(RdRenderState::DepthBias));
    f32 slope = std::bit_cast<f32>(renderState(RdRenderState::SlopeScaleDepthBias));
    if (bias != 0.0f || slope != 0.0f) {
        mGl.Enable(GL_POLYGON_OFFSET_FILL);
        mGl.PolygonOffset(slope, bias * 16777216.0f); // a 24-bit depth buffer's smallest step
    } else {
        mGl.Disable(GL_POLYGON_OFFSET_FILL);
    }
    // The point size comes from float bits too, and is raised to at least 1.
    mGl.PointSize(std::max(std::bit_cast<f32>(renderState(RdRenderState::PointSize)), 1.0f));
    if (renderState(RdRenderState::MultisampleAntialias))
        mGl.Enable(GL_MULTISAMPLE);
    else
        mGl.Disable(GL_MULTISAMPLE);
}

void GlDevice::applyDepth()
{
    // ZWriteEnable counts only while the test is on; with ZEnable off, writes are masked as well.
    if (renderState(RdRenderState::ZEnable)) { // without a depth surface GL passes every test
        mGl.Enable(GL_DEPTH_TEST);
        mGl.DepthFunc(compareOf(renderState(RdRenderState::ZFunc)));
        mGl.DepthMask(renderState(RdRenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
    } else {
        mGl.Disable(GL_DEPTH_TEST);
        mGl.DepthMask(GL_FALSE);
    }
    // StencilMask sets only the write mask; with the stencil test off it keeps whatever was last
    // set, including the 0xFF left by a clear.
    if (renderState(RdRenderState::StencilEnable)) {
        mGl.Enable(GL_STENCIL_TEST);
        mGl.StencilFunc(compareOf(renderState(RdRenderState::StencilFunc)),
                        GLint(renderState(RdRenderState::StencilRef)), renderState(RdRenderState::StencilMask));
        mGl.StencilOp(stencilOpOf(renderState(RdRenderState::StencilFail)),
                      stencilOpOf(renderState(RdRenderState::StencilZFail)),
                      stencilOpOf(renderState(RdRenderState::StencilPass)));
        mGl.StencilMask(renderState(RdRenderState::StencilWriteMask));
    } else {
        mGl.Disable(GL_STENCIL_TEST);
    }
}

void GlDevice::applyBlend()
{
    // With blending off, only GL_BLEND is disabled; the factors, equations and constant colour
    // keep their last values.
    if (renderState(RdRenderState::AlphaBlendEnable)) {
        mGl.Enable(GL_BLEND);
        GLenum source, dest, sourceAlpha, destAlpha;
        blendPair(renderState(RdRenderState::SrcBlend), renderState(RdRenderState::DestBlend), &source, &dest);
        GLenum op = blendOpOf(renderState(RdRenderState::BlendOp)), opAlpha = op;
        // Without separate alpha blending, alpha uses the colour factors and operation exactly.
        if (renderState(RdRenderState::SeparateAlphaBlendEnable)) {
            blendPair(renderState(RdRenderState::SrcBlendAlpha), renderState(RdRenderState::DestBlendAlpha),
                      &sourceAlpha, &destAlpha);
            opAlpha = blendOpOf(renderState(RdRenderState::BlendOpAlpha));
        } else {
            sourceAlpha = source;
            destAlpha = dest;
        }
        mGl.BlendFuncSeparate(source, dest, sourceAlpha, destAlpha);
        mGl.BlendEquationSeparate(op, opAlpha);
        f32 factor[4];
        // The blend factor state is a packed ARGB colour.
        colorOf(renderState(RdRenderState::BlendFactor), factor);
        mGl.BlendColor(factor[0], factor[1], factor[2], factor[3]);
    } else {
        mGl.Disable(GL_BLEND);
    }
    const RdRenderState masks[] = {RdRenderState::ColorWriteEnable, RdRenderState::ColorWriteEnable1,
                                   RdRenderState::ColorWriteEnable2, RdRenderState::ColorWriteEnable3};
    // Each colour target has its own write mask; a nonzero bit enables that channel.
    for (u32 i = 0; i < RD_RENDER_TARGETS; ++i) {
        u32 mask = renderState(masks[i]);
        mGl.ColorMaski(i, mask & RD_COLOR_WRITE_RED, mask & RD_COLOR_WRITE_GREEN, mask & RD_COLOR_WRITE_BLUE,
                       mask & RD_COLOR_WRITE_ALPHA);
    }
    if (renderState(RdRenderState::SrgbWriteEnable))
        mGl.Enable(GL_FRAMEBUFFER_SRGB);
    else
        mGl.Disable(GL_FRAMEBUFFER_SRGB);
}

void GlDevice::applyDeviceBlock()
{
    // These four values fill rdDeviceControl in order: test on, function, reference, and the
    // bitmask of enabled clip planes.
    mDeviceBlock.control[0] = renderState(RdRenderState::AlphaTestEnable) ? 1 : 0;
    mDeviceBlock.control[1] = s32(renderState(RdRenderState::AlphaFunc));
    mDeviceBlock.control[2] = s32(renderState(RdRenderState::AlphaRef));
    u32 enabled = renderState(RdRenderState::ClipPlaneEnable);
    mDeviceBlock.control[3] = s32(enabled);
    // Each GL clip distance is switched on with its bit, but every plane's coefficients are
    // copied, whether enabled or not; the shader gives a disabled plane a distance of 1.
    for (u32 i = 0; i < RD_CLIP_PLANES; ++i) {
        if (enabled & (1u << i))
            mGl.Enable(GL_CLIP_DISTANCE0 + i);
        else
            mGl.Disable(GL_CLIP_DISTANCE0 + i);
        std::copy(mClipPlanes[i], mClipPlanes[i] + 4, mDeviceBlock.clipPlanes[i]);
    }
    mDeviceBlockDirty = true;
}

// Only streams the declaration reads are prepared and bound.
void GlDevice::applyInput()
{
    auto* declaration = static_cast<GlVertexDeclaration*>(mDeclaration);
    // Buffers written since the last draw go up even when the bindings stand.
    u32 streams = declaration->streamMask();
    for (u32 i = 0; i < RD_STREAMS; ++i)
        if ((streams & (1u << i)) && mStreams[i].buffer)
            static_cast<GlBuffer*>(mStreams[i].buffer)->prepare(mGl);
    // The index buffer is prepared on every draw too, so its name is known even when no rebinding
    // follows.
    GLuint indices = mIndices ? static_cast<GlBuffer*>(mIndices)->prepare(mGl) : 0;
    // With the input bindings unchanged, the vertex array already holds the right buffers, and
    // uploading them was all that was needed.
    if (!(mDirty & DIRTY_INPUT))
        return;
    GLuint vertexArray = declaration->prepare(mGl);
    if (vertexArray != mCurrentVertexArray) {
        mGl.BindVertexArray(vertexArray);
        mCurrentVertexArray = vertexArray;
    }
    // Binding index i of the vertex array is stream i; a used stream with no buffer is bound to 0.
    for (u32 i = 0; i < RD_STREAMS; ++i)
        if (streams & (1u << i)) {
            const Stream& s = mStreams[i];
            GLuint name = s.buffer ? static_cast<GlBuffer*>(s.buffer)->prepare(mGl) : 0;
            mGl.VertexArrayVertexBuffer(vertexArray, i, name, s.offset, GLsizei(s.stride));
        }
    // With direct-state access the element buffer is attached to the vertex array itself, so it
    // travels with that array.
    mGl.VertexArrayElementBuffer(vertexArray, indices);
}

void GlDevice::applyTextures()
{
    for (u32 stage = 0; stage < RD_SAMPLER_STAGES; ++stage) {
        auto* texture = static_cast<GlTexture*>(mTextures[stage]);
        bool changed = mDirtyTextures & (1u << stage);
        // A stage is visited when its binding changed or when its texture has writes waiting;
        // otherwise it is skipped.
        if (!changed && !(texture && texture->hasWritten()))
            continue;
        // prepare uploads pending writes and returns the GL name, but the unit is rebound only
        // when the binding changed. A null texture binds 0 and clears the unit.
        GLuint name = texture ? texture->prepare(mGl) : 0;
        if (changed)
            mGl.BindTextureUnit(stage, name);
    }
    mDirtyTextures = 0;
}

void GlDevice::applySamplers()
{
    for (u32 stage = 0; stage < RD_SAMPLER_STAGES; ++stage) {
        if (!(mDirtySamplers & (1u << stage)))
            continue;
        // Each stage has its own sampler object, and only stages marked dirty are rewritten.
        GLuint s = mSamplers[stage];
        auto state = [&](RdSamplerState which) { return samplerState(stage, which); };
        mGl.SamplerParameteri(s, GL_TEXTURE_WRAP_S, GLint(addressOf(state(RdSamplerState::AddressU))));
        mGl.SamplerParameteri(s, GL_TEXTURE_WRAP_T, GLint(addressOf(state(RdSamplerState::AddressV))));
        mGl.SamplerParameteri(s, GL_TEXTURE_WRAP_R, GLint(addressOf(state(RdSamplerState::AddressW))));
        f32 border[4];
        colorOf(state(RdSamplerState::BorderColor), border);
        mGl.SamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, border);
        u32 mag = state(RdSamplerState::MagFilter), min = state(RdSamplerState::MinFilter);
        u32 mip = state(RdSamplerState::MipFilter);
        // Any magnification filter other than Point, anisotropic included, samples linearly.
        mGl.SamplerParameteri(s, GL_TEXTURE_MAG_FILTER, mag == u32(RdTextureFilter::Point) ? GL_NEAREST : GL_LINEAR);
        bool minLinear = min != u32(RdTextureFilter::Point);
        GLint minFilter;
        // The mip filter picks the GL minification mode: None means no mipmapping, Point means the
        // nearest level, and anything else blends two levels. For example, a Linear minification
        // filter with a Point mip filter gives GL_LINEAR_MIPMAP_NEAREST.
        if (mip == u32(RdTextureFilter::None))
            minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
        else if (mip == u32(RdTextureFilter::Point))
            minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else
            minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        mGl.SamplerParameteri(s, GL_TEXTURE_MIN_FILTER, minFilter);
        // The anisotropy limit applies only when either filter is anisotropic; otherwise it is 1,
        // which turns anisotropy off.
        bool anisotropic = min == u32(RdTextureFilter::Anisotropic) || mag == u32(RdTextureFilter::Anisotropic);
        mGl.SamplerParameterf(s, GL_TEXTURE_MAX_ANISOTROPY,
                              anisotropic ? f32(state(RdSamplerState::MaxAnisotropy)) : 1.0f);
        mGl.SamplerParameterf(s, GL_TEXTURE_LOD_BIAS, std::bit_cast<f32>(state(RdSamplerState::MipLodBias)));
        // MaxMipLevel becomes the lowest LOD GL will use: for example 2 keeps levels 0 and 1 from
        // being sampled.
        mGl.SamplerParameterf(s, GL_TEXTURE_MIN_LOD, f32(state(RdSamplerState::MaxMipLevel)));
    }
    mDirtySamplers = 0;
}

void GlDevice::applyConstants()
{
    // take yields the dirty register range as first and one past last, in 16-byte vec4 registers:
    // for example 4 and 10 upload 96 bytes at offset 64.
    u32 first, last;
    if (mVertexFloat.take(&first, &last))
        mGl.NamedBufferSubData(mUniformBuffers[0], first * 16, (last - first) * 16, mVertexFloat.data[first]);
    if (mPixelFloat.take(&first, &last))
        mGl.NamedBufferSubData(mUniformBuffers[1], first * 16, (last - first) * 16, mPixelFloat.data[first]);
    if (mVertexInt.take(&first, &last))
        mGl.NamedBufferSubData(mUniformBuffers[2], first * 16, (last - first) * 16, mVertexInt.data[first]);
    if (mPixelInt.take(&first, &last))
        mGl.NamedBufferSubData(mUniformBuffers[3], first * 16, (last - first) * 16, mPixelInt.data[first]);
}

RdResult GlDevice::drawPrimitive(RdPrimitive type, u32 startVertex, u32 primitiveCount)
{
    // State is applied before the vertex range is checked, so a rejected range still leaves the
    // device state current.
    RdResult result = prepareDraw(type, primitiveCount);
    if (result != RdResult::Ok)
        return result;
    // The primitive count becomes a vertex count for the primitive type.
    u32 count = rdVertexCount(type, primitiveCount);
    result = validateVertexRange(startVertex, count);
    if (result != RdResult::Ok)
        return result;
    mGl.DrawArrays(modeOf(type), GLint(startVertex), GLsizei(count));
    return RdResult::Ok;
}

RdResult GlDevice::drawIndexedPrimitive(RdPrimitive type, s32 baseVertex, u32 minIndex, u32 vertexCount,
                                        u32 startIndex, u32 primitiveCount)
{
    RdResult result = prepareDraw(type, primitiveCount);
    if (result != RdResult::Ok)
        return result;
    u32 count = rdVertexCount(type, primitiveCount);
    // The sum is taken in 64 bits, so a negative base vertex cannot wrap when added to minIndex.
    if ((result = validateIndexRange(startIndex, count)) != RdResult::Ok ||
        (result = validateVertexRange(s64(baseVertex) + minIndex, vertexCount)) != RdResult::Ok)
        return result;
    u32 size = mIndices->indexSize();
    // The index offset is given in bytes inside the bound element buffer: for example startIndex 6
    // with 16-bit indices starts at byte 12.
    mGl.DrawElementsBaseVertex(modeOf(type), GLsizei(count), size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                               reinterpret_cast<const void*>(uintptr_t(startIndex) * size), baseVertex);
    return RdResult::Ok;
}

RdResult GlDevice::clear(u32 rectCount, const RdRect* rects, u32 flags, u32 color, f32 z, u32 stencil)
{
    if (!held())
        return notHeld();
    if (RdResult result = validateClear(rectCount, rects, flags); result != RdResult::Ok)
        return result;
    // A clear needs the targets bound even when no draw has bound them yet.
    GLuint framebuffer = (mDirty & DIRTY_TARGETS) ? boundFramebuffer() : mCurrentFramebuffer;
    if (!framebuffer)
        return RdResult::InvalidCall;

    RdRect area = clearArea();
    // Clears ignore the write masks.
    for (u32 i = 0; i < RD_RENDER_TARGETS; ++i)
        mGl.ColorMaski(i, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    mGl.DepthMask(GL_TRUE);
    mGl.StencilMask(0xFF);
    f32 rgba[4];
    colorOf(color, rgba);
    // With no rectangles, the single region is the whole clear area.
    u32 regions = rectCount ? rectCount : 1;
    for (u32 r = 0; r < regions; ++r) {
        RdRect region = area;
        // Each given rectangle is intersected with the clear area; a rectangle that does not
        // overlap it is skipped.
        if (rectCount) {
            region.left = std::max(region.left, rects[r].left);
            region.top = std::max(region.top, rects[r].top);
            region.right = std::min(region.right, rects[r].right);
            region.bottom = std::min(region.bottom, rects[r].bottom);
        }
        if (region.right <= region.left || region.bottom <= region.top)
            continue;
        // The scissor rectangle limits each clear to its region.
        mGl.Scissor(region.left, region.top, region.width(), region.height());
        // The colour value goes to every bound colour target.
        if (flags & RD_CLEAR_TARGET)
            for (u32 i = 0; i < mCurrentColorCount; ++i)
                mGl.ClearNamedFramebufferfv(framebuffer, GL_COLOR, GLint(i), rgba);
        bool depth = flags & RD_CLEAR_DEPTH, stencilToo = flags & RD_CLEAR_STENCIL;
        // When both are cleared, depth and stencil are written in a single call; stencil always
        // takes its low 8 bits.
        if (depth && stencilToo)
            mGl.ClearNamedFramebufferfi(framebuffer, GL_DEPTH_STENCIL, 0, z, GLint(stencil & 0xFF));
        else if (depth)
            mGl.ClearNamedFramebufferfv(framebuffer, GL_DEPTH, 0, &z);
        else if (stencilToo) {
            GLint value = GLint(stencil & 0xFF);
            mGl.ClearNamedFramebufferiv(framebuffer, GL_STENCIL, 0, &value);
        }
    }
    // The targets are now bound, but the masks and scissor changed here, so the next draw
    // reapplies the blend, depth and scissor state.
    mDirty = (mDirty & ~DIRTY_TARGETS) | DIRTY_BLEND | DIRTY_DEPTH | DIRTY_SCISSOR;
    return RdResult::Ok;
}
