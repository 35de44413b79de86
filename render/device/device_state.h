#pragma once
// The device state both backends share: bindings (each holding a reference), render and sampler
// states, constant registers, and the checks made before a draw or a clear. A backend reads the
// state and the change marks and applies what changed.
#include "render/device/device.h"

class RdStateDevice : public RdDevice {
public:
    ~RdStateDevice() override;

    RdResult getBackBuffer(RdSurface** out) override;
    const RdPresentParams& presentParams() const override { return mParams; }

    RdResult beginScene() override;
    RdResult endScene() override;
    RdResult setRenderTarget(u32 index, RdSurface* surface) override;
    RdResult setDepthStencilSurface(RdSurface* surface) override;
    RdResult setViewport(const RdViewport& viewport) override;
    RdResult setScissorRect(const RdRect& rect) override;
    RdResult setClipPlane(u32 index, const f32 plane[4]) override;
    RdResult setRenderState(RdRenderState state, u32 value) override;
    RdResult setSamplerState(u32 stage, RdSamplerState state, u32 value) override;
    RdResult setTexture(u32 stage, RdTexture* texture) override;
    RdResult setVertexDeclaration(RdVertexDeclaration* declaration) override;
    RdResult setStreamSource(u32 stream, RdBuffer* buffer, u32 offset, u32 stride) override;
    RdResult setIndices(RdBuffer* buffer) override;
    RdResult setVertexShader(RdShader* shader) override;
    RdResult setPixelShader(RdShader* shader) override;
    RdResult setVertexShaderConstantF(u32 start, const f32* data, u32 count) override;
    RdResult setVertexShaderConstantI(u32 start, const s32* data, u32 count) override;
    RdResult setVertexShaderConstantB(u32 start, const s32* data, u32 count) override;
    RdResult setPixelShaderConstantF(u32 start, const f32* data, u32 count) override;
    RdResult setPixelShaderConstantI(u32 start, const s32* data, u32 count) override;
    RdResult setPixelShaderConstantB(u32 start, const s32* data, u32 count) override;

    // Objects created by this device that are still alive (the back buffer not counted).
    s32 liveObjects() const { return mCounts.live.load(); }
    // Drops every binding, then says how many objects are still alive: those someone else holds.
    s32 objectsHeldElsewhere()
    {
        unbindAll();
        return liveObjects();
    }

    // Change marks, cleared by the backend once applied.
    enum : u32 {
        DIRTY_TARGETS = 1u << 0,
        DIRTY_VIEWPORT = 1u << 1,
        DIRTY_SCISSOR = 1u << 2,
        DIRTY_RASTER = 1u << 3,   // cull, fill, depth bias, scissor enable, point size, multisample
        DIRTY_DEPTH = 1u << 4,    // depth and stencil
        DIRTY_BLEND = 1u << 5,    // blending and colour write masks
        DIRTY_ALPHA_TEST = 1u << 6,
        DIRTY_CLIP = 1u << 7,     // clip planes and their enables
        DIRTY_INPUT = 1u << 8,    // declaration, streams, indices
        DIRTY_SHADERS = 1u << 9,
        DIRTY_TEXTURES = 1u << 10,
        DIRTY_SAMPLERS = 1u << 11,
        DIRTY_CONSTANTS = 1u << 12,
        DIRTY_ALL = (1u << 13) - 1,
    };

protected:
    template <class T, u32 N> struct ConstantBank {
        T data[N][4];
        u32 begin = N, end = 0; // registers changed since the backend last looked
        void mark(u32 first, u32 count)
        {
            begin = first < begin ? first : begin;
            end = first + count > end ? first + count : end;
        }
        bool take(u32* first, u32* last)
        {
            if (begin >= end)
                return false;
            *first = begin;
            *last = end;
            begin = N;
            end = 0;
            return true;
        }
    };

    struct Stream {
        RdBuffer* buffer = nullptr;
        u32 offset = 0, stride = 0;
    };

    explicit RdStateDevice(const RdPresentParams& params) : mParams(params) {}

    // Puts every state at its default and drops every binding; target 0 becomes the back buffer.
    void resetState();
    void unbindAll();
    // Invalid while objects of the default pool are alive (the caller must release them first).
    RdResult checkResetAllowed() const;
    void setBackBuffer(RdSurface* backBuffer); // takes the creation reference
    RdSurface* backBuffer() const { return mBackBuffer; }
    RdResourceCounts* counts() { return &mCounts; }

    // Whether the bound targets can be drawn to: a colour target 0, every target and the depth
    // surface with one sample count, colour targets of one size, a depth surface no smaller.
    RdResult validateTargets() const;
    // A clear's arguments against the bound targets: a flag at all, rectangles when counted, a
    // depth surface for depth and one with stencil bits for stencil.
    RdResult validateClear(u32 rectCount, const RdRect* rects, u32 flags) const;
    RdResult validateDraw(RdPrimitive type, u32 primitiveCount) const;
    // Whether vertices first .. first + count - 1 of every stream the declaration reads, and
    // indices start .. start + count - 1, lie inside their buffers.
    RdResult validateVertexRange(s64 firstVertex, u32 vertexCount) const;
    RdResult validateIndexRange(u32 startIndex, u32 indexCount) const;
    // What a clear covers before its rectangles: the viewport, within the scissor rectangle when
    // the scissor test is on.
    RdRect clearArea() const;
    // The size of target 0.
    u32 targetWidth() const { return mTargets[0] ? mTargets[0]->width() : 0; }
    u32 targetHeight() const { return mTargets[0] ? mTargets[0]->height() : 0; }

    u32 renderState(RdRenderState state) const { return mRenderStates[u32(state)]; }
    u32 samplerState(u32 stage, RdSamplerState state) const { return mSamplerStates[stage][u32(state)]; }

    RdPresentParams mParams;
    u32 mDirty = DIRTY_ALL;
    u32 mDirtyTextures = 0;  // bit per sampler stage
    u32 mDirtySamplers = 0;  // bit per sampler stage
    bool mInScene = false;

    RdSurface* mTargets[RD_RENDER_TARGETS] = {};
    RdSurface* mDepthStencil = nullptr;
    RdViewport mViewport{};
    RdRect mScissor{};
    f32 mClipPlanes[RD_CLIP_PLANES][4] = {};
    u32 mRenderStates[u32(RdRenderState::Count)] = {};
    u32 mSamplerStates[RD_SAMPLER_STAGES][u32(RdSamplerState::Count)] = {};
    RdTexture* mTextures[RD_SAMPLER_STAGES] = {};
    RdVertexDeclaration* mDeclaration = nullptr;
    Stream mStreams[RD_STREAMS];
    RdBuffer* mIndices = nullptr;
    RdShader* mVertexShader = nullptr;
    RdShader* mPixelShader = nullptr;

    ConstantBank<f32, RD_VS_FLOAT_REGISTERS> mVertexFloat{};
    ConstantBank<f32, RD_PS_FLOAT_REGISTERS> mPixelFloat{};
    // Integer registers then boolean registers, as the shaders' blocks lay them out.
    ConstantBank<s32, RD_INT_REGISTERS + RD_BOOL_REGISTERS / 4> mVertexInt{};
    ConstantBank<s32, RD_INT_REGISTERS + RD_BOOL_REGISTERS / 4> mPixelInt{};

private:
    RdResourceCounts mCounts;
    RdSurface* mBackBuffer = nullptr;
};

// Hands a created object out, or releases it when its storage could not be had.
template <class T, class Base> RdResult rdHandOut(T* object, bool allocated, Base** out)
{
    if (!allocated) {
        object->release();
        return RdResult::OutOfMemory;
    }
    *out = object;
    return RdResult::Ok;
}
