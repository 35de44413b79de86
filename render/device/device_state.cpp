/*
 * Holds the state that the Direct3D 9 style device calls set. Each value is checked, stored, and
 * recorded in dirty bits (mDirty plus per-stage texture and sampler masks) when it changes. Bound
 * objects are held through rebind, so each slot owns one reference, which unbindAll gives back.
 * Constants live in register banks whose mark records changed ranges; boolean constants sit in the
 * rows after a bank's integer registers. The validate functions check targets, clears, draws and
 * buffer ranges before work is done. resetState returns everything to defaults and marks all of it
 * dirty.
 */
#include "render/device/device_state.h"

#include <algorithm>
#include <cstring>

namespace {

// Takes the new reference before dropping the old one. Equal pointers return early, so rebinding
// the same object leaves its count unchanged. A null on either side is skipped.
template <class T> void rebind(T*& slot, T* value)
{
    if (slot == value)
        return;
    if (value)
        value->addRef();
    if (slot)
        slot->release();
    slot = value;
}

// The test count > limit - start cannot wrap as start + count could. For example, with limit 256
// and start 250, a count of 6 fits and 7 is refused. Null data is refused even for count 0. A
// count of 0 that passes the checks returns Ok without marking anything.
template <class Bank> RdResult setRegisters(Bank& bank, u32 limit, u32 start, const void* data, u32 count)
{
    if (!data || start > limit || count > limit - start)
        return RdResult::InvalidCall;
    if (count == 0)
        return RdResult::Ok;
    std::memcpy(bank.data[start], data, size_t(count) * sizeof bank.data[0]);
    bank.mark(start, count);
    return RdResult::Ok;
}

// Booleans are stored one s32 each, as 0 or 1, starting at row RD_INT_REGISTERS. The mark counts
// four booleans per row. For example, start 5 and count 6 cover booleans 5..10: the first row is 5
// / 4 = 1, and the count is (5 + 6 + 3) / 4 − 1 = 2 rows.
template <class Bank> RdResult setBools(Bank& bank, u32 start, const s32* data, u32 count)
{
    if (!data || start > RD_BOOL_REGISTERS || count > RD_BOOL_REGISTERS - start)
        return RdResult::InvalidCall;
    s32* bools = bank.data[RD_INT_REGISTERS];
    for (u32 i = 0; i < count; ++i)
        bools[start + i] = data[i] != 0;
    if (count)
        bank.mark(RD_INT_REGISTERS + start / 4, (start + count + 3) / 4 - start / 4);
    return RdResult::Ok;
}

// Maps a render state to the one dirty group it belongs to. Every state not listed here, including
// cull, fill and scissor-test states, falls into the raster group.
u32 dirtyOf(RdRenderState state)
{
    switch (state) {
    case RdRenderState::ZEnable:
    case RdRenderState::ZWriteEnable:
    case RdRenderState::ZFunc:
    case RdRenderState::StencilEnable:
    case RdRenderState::StencilFunc:
    case RdRenderState::StencilRef:
    case RdRenderState::StencilMask:
    case RdRenderState::StencilWriteMask:
    case RdRenderState::StencilFail:
    case RdRenderState::StencilZFail:
    case RdRenderState::StencilPass:
        return RdStateDevice::DIRTY_DEPTH;
    case RdRenderState::AlphaTestEnable:
    case RdRenderState::AlphaFunc:
    case RdRenderState::AlphaRef:
        return RdStateDevice::DIRTY_ALPHA_TEST;
    case RdRenderState::ColorWriteEnable:
    case RdRenderState::ColorWriteEnable1:
    case RdRenderState::ColorWriteEnable2:
    case RdRenderState::ColorWriteEnable3:
    case RdRenderState::AlphaBlendEnable:
    case RdRenderState::SrcBlend:
    case RdRenderState::DestBlend:
    case RdRenderState::BlendOp:
    case RdRenderState::SeparateAlphaBlendEnable:
    case RdRenderState::SrcBlendAlpha:
    case RdRenderState::DestBlendAlpha:
    case RdRenderState::BlendOpAlpha:
    case RdRenderState::BlendFactor:
    case RdRenderState::SrgbWriteEnable:
        return RdStateDevice::DIRTY_BLEND;
    case RdRenderState::ClipPlaneEnable:
        return RdStateDevice::DIRTY_CLIP;
    default:
        return RdStateDevice::DIRTY_RASTER;
    }
}

// Both bounds are inclusive, and the check relies on each enum's members running contiguously from
// first to last.
bool validEnum(u32 value, u32 first, u32 last) { return value >= first && value <= last; }

// Values the device would have to guess at are refused.
bool validRenderState(RdRenderState state, u32 value)
{
    // Enums must lie between their first and last member. AlphaRef must fit in a byte.
    // ClipPlaneEnable may set only one bit per existing plane. States not listed accept any value.
    switch (state) {
    case RdRenderState::ZFunc:
    case RdRenderState::AlphaFunc:
    case RdRenderState::StencilFunc:
        return validEnum(value, u32(RdCompare::Never), u32(RdCompare::Always));
    case RdRenderState::CullMode:
        return validEnum(value, u32(RdCull::None), u32(RdCull::CounterClockwise));
    case RdRenderState::FillMode:
        return validEnum(value, u32(RdFill::Point), u32(RdFill::Solid));
    case RdRenderState::SrcBlend:
    case RdRenderState::DestBlend:
    case RdRenderState::SrcBlendAlpha:
    case RdRenderState::DestBlendAlpha:
        return validEnum(value, u32(RdBlend::Zero), u32(RdBlend::InvBlendFactor));
    case RdRenderState::BlendOp:
    case RdRenderState::BlendOpAlpha:
        return validEnum(value, u32(RdBlendOp::Add), u32(RdBlendOp::Max));
    case RdRenderState::StencilFail:
    case RdRenderState::StencilZFail:
    case RdRenderState::StencilPass:
        return validEnum(value, u32(RdStencilOp::Keep), u32(RdStencilOp::Decr));
    case RdRenderState::AlphaRef:
        return value <= 255;
    case RdRenderState::ClipPlaneEnable:
        return value < (1u << RD_CLIP_PLANES);
    default:
        return true;
    }
}

bool validSamplerState(RdSamplerState state, u32 value)
{
    // MaxAnisotropy must be 1..16. MipFilter allows every value up to Linear. Sampler states not
    // listed accept any value.
    switch (state) {
    case RdSamplerState::AddressU:
    case RdSamplerState::AddressV:
    case RdSamplerState::AddressW:
        return validEnum(value, u32(RdTextureAddress::Wrap), u32(RdTextureAddress::MirrorOnce));
    case RdSamplerState::MagFilter:
    case RdSamplerState::MinFilter:
        return validEnum(value, u32(RdTextureFilter::Point), u32(RdTextureFilter::Anisotropic));
    case RdSamplerState::MipFilter:
        return value <= u32(RdTextureFilter::Linear);
    case RdSamplerState::MaxAnisotropy:
        return value >= 1 && value <= 16;
    default:
        return true;
    }
}

} // namespace

// unbindAll drops the slot references. The back buffer holds its own reference, which is released
// separately.
RdStateDevice::~RdStateDevice()
{
    unbindAll();
    if (mBackBuffer)
        mBackBuffer->release();
}

// Keeps the caller's reference without adding one, and releases the back buffer held before.
void RdStateDevice::setBackBuffer(RdSurface* backBuffer)
{
    if (mBackBuffer)
        mBackBuffer->release();
    mBackBuffer = backBuffer;
}

// The caller receives a new reference and must release it.
RdResult RdStateDevice::getBackBuffer(RdSurface** out)
{
    if (!out || !mBackBuffer)
        return RdResult::InvalidCall;
    mBackBuffer->addRef();
    *out = mBackBuffer;
    return RdResult::Ok;
}

// Streams are also zeroed, so offset and stride go back to 0 along with the buffer.
void RdStateDevice::unbindAll()
{
    for (RdSurface*& target : mTargets)
        rebind(target, static_cast<RdSurface*>(nullptr));
    rebind(mDepthStencil, static_cast<RdSurface*>(nullptr));
    for (RdTexture*& texture : mTextures)
        rebind(texture, static_cast<RdTexture*>(nullptr));
    rebind(mDeclaration, static_cast<RdVertexDeclaration*>(nullptr));
    for (Stream& stream : mStreams) {
        rebind(stream.buffer, static_cast<RdBuffer*>(nullptr));
        stream = {};
    }
    rebind(mIndices, static_cast<RdBuffer*>(nullptr));
    rebind(mVertexShader, static_cast<RdShader*>(nullptr));
    rebind(mPixelShader, static_cast<RdShader*>(nullptr));
}

void RdStateDevice::resetState()
{
    // Objects are unbound before the defaults are written, and the back buffer is bound again
    // afterwards.
    unbindAll();
    for (u32 i = 0; i < u32(RdRenderState::Count); ++i)
        mRenderStates[i] = rdDefaultRenderState(RdRenderState(i));
    for (auto& stage : mSamplerStates)
        for (u32 i = 0; i < u32(RdSamplerState::Count); ++i)
            stage[i] = rdDefaultSamplerState(RdSamplerState(i));
    std::memset(mClipPlanes, 0, sizeof mClipPlanes);
    mInScene = false;
    // The qualified call bypasses virtual dispatch, so a derived device's override does not run
    // during the reset. It also restores the full-target viewport and scissor rectangle.
    if (mBackBuffer)
        RdStateDevice::setRenderTarget(0, mBackBuffer);
    mDirty = DIRTY_ALL;
    // One bit per stage, so every stage's texture and sampler are sent again.
    mDirtyTextures = mDirtySamplers = (1u << RD_SAMPLER_STAGES) - 1;
    mVertexFloat.mark(0, RD_VS_FLOAT_REGISTERS);
    mPixelFloat.mark(0, RD_PS_FLOAT_REGISTERS);
    // The integer banks mark their integer rows plus the rows that hold the booleans, four
    // booleans to a row.
    mVertexInt.mark(0, RD_INT_REGISTERS + RD_BOOL_REGISTERS / 4);
    mPixelInt.mark(0, RD_INT_REGISTERS + RD_BOOL_REGISTERS / 4);
}

RdResult RdStateDevice::checkResetAllowed() const
{
    // The counter is atomic because objects may be created and released on any thread.
    return mCounts.liveDefaultPool.load() == 0 ? RdResult::Ok : RdResult::InvalidCall;
}

RdResult RdStateDevice::beginScene()
{
    // Scenes do not nest: a second begin, or an end without a begin, is refused.
    if (mInScene)
        return RdResult::InvalidCall;
    mInScene = true;
    return RdResult::Ok;
}

RdResult RdStateDevice::endScene()
{
    if (!mInScene)
        return RdResult::InvalidCall;
    mInScene = false;
    return RdResult::Ok;
}

RdResult RdStateDevice::setRenderTarget(u32 index, RdSurface* surface)
{
    // Target 0 can never be unbound. Other targets may be set to null.
    if (index >= RD_RENDER_TARGETS || (index == 0 && !surface))
        return RdResult::InvalidCall;
    // Refused unless the surface has render-target usage and is not a depth surface.
    if (surface && (!(surface->usage() & RD_USAGE_RENDER_TARGET) || surface->isDepth()))
        return RdResult::InvalidCall;
    rebind(mTargets[index], surface);
    mDirty |= DIRTY_TARGETS;
    if (index == 0) {
        // A new target 0 gets a viewport and scissor rectangle covering it, with depth from 0 to
        // 1.
        mViewport = {0, 0, surface->width(), surface->height(), 0.0f, 1.0f};
        mScissor = {0, 0, s32(surface->width()), s32(surface->height())};
        mDirty |= DIRTY_VIEWPORT | DIRTY_SCISSOR;
    }
    return RdResult::Ok;
}

RdResult RdStateDevice::setDepthStencilSurface(RdSurface* surface)
{
    // Null unbinds. A surface is accepted only if it has depth-stencil usage and is a depth
    // format.
    if (surface && (!(surface->usage() & RD_USAGE_DEPTH_STENCIL) || !surface->isDepth()))
        return RdResult::InvalidCall;
    rebind(mDepthStencil, surface);
    mDirty |= DIRTY_TARGETS;
    return RdResult::Ok;
}

RdResult RdStateDevice::setViewport(const RdViewport& viewport)
{
    // The negated comparisons also refuse NaN depths, since any comparison with NaN is false.
    if (viewport.width == 0 || viewport.height == 0 || !(viewport.minZ >= 0.0f) ||
        !(viewport.maxZ <= 1.0f) || viewport.minZ > viewport.maxZ)
        return RdResult::InvalidCall;
    // The sums are taken in 64 bits so they cannot wrap. For example, on an 800-wide target, x 700
    // with width 200 reaches 900 and is refused.
    if (u64(viewport.x) + viewport.width > targetWidth() || u64(viewport.y) + viewport.height > targetHeight())
        return RdResult::InvalidCall;
    mViewport = viewport;
    mDirty |= DIRTY_VIEWPORT;
    return RdResult::Ok;
}

RdResult RdStateDevice::setScissorRect(const RdRect& rect)
{
    // An empty rectangle is accepted. The rectangle is not clipped to the target here.
    if (rect.right < rect.left || rect.bottom < rect.top)
        return RdResult::InvalidCall;
    mScissor = rect;
    mDirty |= DIRTY_SCISSOR;
    return RdResult::Ok;
}

RdResult RdStateDevice::setClipPlane(u32 index, const f32 plane[4])
{
    if (index >= RD_CLIP_PLANES || !plane)
        return RdResult::InvalidCall;
    std::memcpy(mClipPlanes[index], plane, sizeof mClipPlanes[index]);
    mDirty |= DIRTY_CLIP;
    return RdResult::Ok;
}

RdResult RdStateDevice::setRenderState(RdRenderState state, u32 value)
{
    if (u32(state) >= u32(RdRenderState::Count) || !validRenderState(state, value))
        return RdResult::InvalidCall;
    // Setting the value a state already holds changes nothing and raises no dirty bit.
    if (mRenderStates[u32(state)] != value) {
        mRenderStates[u32(state)] = value;
        mDirty |= dirtyOf(state);
    }
    return RdResult::Ok;
}

RdResult RdStateDevice::setSamplerState(u32 stage, RdSamplerState state, u32 value)
{
    if (stage >= RD_SAMPLER_STAGES || u32(state) >= u32(RdSamplerState::Count) || !validSamplerState(state, value))
        return RdResult::InvalidCall;
    if (mSamplerStates[stage][u32(state)] != value) {
        mSamplerStates[stage][u32(state)] = value;
        // The stage's own bit says which sampler to resend; DIRTY_SAMPLERS says that some stage
        // needs it.
        mDirtySamplers |= 1u << stage;
        mDirty |= DIRTY_SAMPLERS;
    }
    return RdResult::Ok;
}

RdResult RdStateDevice::setTexture(u32 stage, RdTexture* texture)
{
    if (stage >= RD_SAMPLER_STAGES)
        return RdResult::InvalidCall;
    if (mTextures[stage] != texture) {
        rebind(mTextures[stage], texture);
        mDirtyTextures |= 1u << stage;
        mDirty |= DIRTY_TEXTURES;
    }
    return RdResult::Ok;
}

RdResult RdStateDevice::setVertexDeclaration(RdVertexDeclaration* declaration)
{
    if (mDeclaration != declaration) {
        rebind(mDeclaration, declaration);
        mDirty |= DIRTY_INPUT;
    }
    return RdResult::Ok;
}

RdResult RdStateDevice::setStreamSource(u32 stream, RdBuffer* buffer, u32 offset, u32 stride)
{
    if (stream >= RD_STREAMS || (buffer && buffer->type() != RdResourceType::VertexBuffer))
        return RdResult::InvalidCall;
    // An offset equal to the buffer size is allowed. The stride and the vertex range are checked
    // later, at draw time, by validateVertexRange.
    if (buffer && offset > buffer->size())
        return RdResult::InvalidCall;
    Stream& s = mStreams[stream];
    if (s.buffer != buffer || s.offset != offset || s.stride != stride) {
        rebind(s.buffer, buffer);
        s.offset = offset;
        s.stride = stride;
        mDirty |= DIRTY_INPUT;
    }
    return RdResult::Ok;
}

RdResult RdStateDevice::setIndices(RdBuffer* buffer)
{
    if (buffer && buffer->type() != RdResourceType::IndexBuffer)
        return RdResult::InvalidCall;
    if (mIndices != buffer) {
        rebind(mIndices, buffer);
        mDirty |= DIRTY_INPUT;
    }
    return RdResult::Ok;
}

RdResult RdStateDevice::setVertexShader(RdShader* shader)
{
    if (shader && shader->stage() != RdShaderStage::Vertex)
        return RdResult::InvalidCall;
    if (mVertexShader != shader) {
        rebind(mVertexShader, shader);
        mDirty |= DIRTY_SHADERS;
    }
    return RdResult::Ok;
}

RdResult RdStateDevice::setPixelShader(RdShader* shader)
{
    if (shader && shader->stage() != RdShaderStage::Pixel)
        return RdResult::InvalidCall;
    if (mPixelShader != shader) {
        rebind(mPixelShader, shader);
        mDirty |= DIRTY_SHADERS;
    }
    return RdResult::Ok;
}

RdResult RdStateDevice::setVertexShaderConstantF(u32 start, const f32* data, u32 count)
{
    mDirty |= DIRTY_CONSTANTS;
    return setRegisters(mVertexFloat, RD_VS_FLOAT_REGISTERS, start, data, count);
}

// Integer and boolean constants share one bank per stage: integers take the first RD_INT_REGISTERS
// rows, and the booleans follow them.
RdResult RdStateDevice::setVertexShaderConstantI(u32 start, const s32* data, u32 count)
{
    mDirty |= DIRTY_CONSTANTS;
    return setRegisters(mVertexInt, RD_INT_REGISTERS, start, data, count);
}

RdResult RdStateDevice::setVertexShaderConstantB(u32 start, const s32* data, u32 count)
{
    mDirty |= DIRTY_CONSTANTS;
    return setBools(mVertexInt, start, data, count);
}

RdResult RdStateDevice::setPixelShaderConstantF(u32 start, const f32* data, u32 count)
{
    mDirty |= DIRTY_CONSTANTS;
    return setRegisters(mPixelFloat, RD_PS_FLOAT_REGISTERS, start, data, count);
}

RdResult RdStateDevice::setPixelShaderConstantI(u32 start, const s32* data, u32 count)
{
    mDirty |= DIRTY_CONSTANTS;
    return setRegisters(mPixelInt, RD_INT_REGISTERS, start, data, count);
}

RdResult RdStateDevice::setPixelShaderConstantB(u32 start, const s32* data, u32 count)
{
    mDirty |= DIRTY_CONSTANTS;
    return setBools(mPixelInt, start, data, count);
}

RdResult RdStateDevice::validateClear(u32 rectCount, const RdRect* rects, u32 flags) const
{
    // Rectangles may be omitted, but a positive count needs them, and at least one of the three
    // clear flags must be set.
    if ((rectCount > 0 && !rects) || !(flags & (RD_CLEAR_TARGET | RD_CLEAR_DEPTH | RD_CLEAR_STENCIL)))
        return RdResult::InvalidCall;
    if (RdResult result = validateTargets(); result != RdResult::Ok)
        return result;
    const RdFormatInfo* depthInfo = mDepthStencil ? rdFormatInfo(mDepthStencil->format()) : nullptr;
    // Clearing depth needs a bound depth surface. Clearing stencil also needs that surface's
    // format to have stencil bits.
    if ((flags & RD_CLEAR_DEPTH) && !depthInfo)
        return RdResult::InvalidCall;
    if ((flags & RD_CLEAR_STENCIL) && !(depthInfo && (depthInfo->flags & RD_FORMAT_STENCIL)))
        return RdResult::InvalidCall;
    return RdResult::Ok;
}

RdResult RdStateDevice::validateTargets() const
{
    const RdSurface* first = mTargets[0];
    if (!first)
        return RdResult::InvalidCall;
    // Every bound target must match target 0 in width, height and sample count.
    for (const RdSurface* target : mTargets)
        if (target && (target->width() != first->width() || target->height() != first->height() ||
                       target->samples() != first->samples()))
            return RdResult::InvalidCall;
    if (mDepthStencil) {
        // A smaller depth surface would clip every draw to its size without a word.
        if (mDepthStencil->width() < first->width() || mDepthStencil->height() < first->height())
            return RdResult::InvalidCall;
        if (mDepthStencil->samples() != first->samples())
            return RdResult::InvalidCall;
    }
    return RdResult::Ok;
}

RdResult RdStateDevice::validateDraw(RdPrimitive type, u32 primitiveCount) const
{
    // Drawing needs an open scene, a declaration, and both shaders. A primitive count of 0 is
    // refused.
    if (!mInScene || !mDeclaration || !mVertexShader || !mPixelShader || primitiveCount == 0)
        return RdResult::InvalidCall;
    if (u32(type) < u32(RdPrimitive::PointList) || u32(type) > u32(RdPrimitive::TriangleFan))
        return RdResult::InvalidCall;
    return validateTargets();
}

// Assumes validateDraw has passed, since it reads mDeclaration without checking it. The signed
// first vertex lets a base vertex that lands below zero be refused.
RdResult RdStateDevice::validateVertexRange(s64 firstVertex, u32 vertexCount) const
{
    if (firstVertex < 0 || vertexCount == 0)
        return RdResult::InvalidCall;
    for (const RdVertexElement& e : mDeclaration->elements()) {
        const Stream& stream = mStreams[e.stream];
        if (!stream.buffer)
            return RdResult::InvalidCall;
        // This is the end of the element's bytes in the last vertex. For example, with offset 0,
        // first vertex 0, 4 vertices, stride 32 and a 12-byte element at 12, last = 3 × 32 + 12 +
        // 12 = 120, which must not exceed the buffer size.
        u64 last = u64(stream.offset) + u64(firstVertex + vertexCount - 1) * stream.stride + e.offset +
                   rdDeclTypeSize(e.type);
        if (last > stream.buffer->size())
            return RdResult::InvalidCall;
    }
    return RdResult::Ok;
}

RdResult RdStateDevice::validateIndexRange(u32 startIndex, u32 indexCount) const
{
    if (!mIndices)
        return RdResult::InvalidCall;
    // The end byte of the index range. For example, start 6 and count 3 with 2-byte indices end at
    // byte 18.
    u64 end = (u64(startIndex) + indexCount) * mIndices->indexSize();
    return end <= mIndices->size() ? RdResult::Ok : RdResult::InvalidCall;
}

RdRect RdStateDevice::clearArea() const
{
    // The viewport as a rectangle, cut down to the scissor rectangle when the scissor test is on.
    // If the two do not overlap, the result can have right below left.
    RdRect area{s32(mViewport.x), s32(mViewport.y), s32(mViewport.x + mViewport.width),
                s32(mViewport.y + mViewport.height)};
    if (mRenderStates[u32(RdRenderState::ScissorTestEnable)]) {
        area.left = std::max(area.left, mScissor.left);
        area.top = std::max(area.top, mScissor.top);
        area.right = std::min(area.right, mScissor.right);
        area.bottom = std::min(area.bottom, mScissor.bottom);
    }
    return area;
}

u32 rdVertexCount(RdPrimitive type, u32 primitiveCount)
{
    // For example, 4 triangles need 12 vertices in a list and 6 in a strip or fan, and 3 lines
    // need 4 vertices in a strip. A type not listed gives 0.
    switch (type) {
    case RdPrimitive::PointList:
        return primitiveCount;
    case RdPrimitive::LineList:
        return primitiveCount * 2;
    case RdPrimitive::LineStrip:
        return primitiveCount + 1;
    case RdPrimitive::TriangleList:
        return primitiveCount * 3;
    case RdPrimitive::TriangleStrip:
    case RdPrimitive::TriangleFan:
        return primitiveCount + 2;
    }
    return 0;
}
