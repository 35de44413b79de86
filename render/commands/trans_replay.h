#pragma once
// Replays a frame's sorted command list on the device, on the thread that holds it. Every
// device state the records ask for is compared with what was last sent, and only changes are
// sent. Constant registers are tracked per register (which data each one holds), not per
// parameter, so a parameter that two shaders place at different registers is sent to each.
#include "render/device/device.h"
#include "render/commands/trans_records.h"
#include "render/shaders/sampler_state.h"
#include "render/commands/trans_words.h"

struct TransShader;

// What the records' targets resolve to.
struct TransReplayTargets {
    RdSurface* colorSurface = nullptr;     // the render system's colour surface (target with no texture)
    RdSurface* multisampleDepth = nullptr; // used with a target of its size and sample count
    RdSurface* sharedDepth = nullptr;      // every other target that wants depth, when large enough
    RdSurface* backBuffer = nullptr;       // target of the frame-end record
    u32 copyIndex = 0;                     // copy of two-copy textures this frame draws into
};

// What one pass sent, for the profile view.
struct TransPassCounters {
    u32 command, mesh, polygon, clear, resolve;
    u32 vertexShader, pixelShader, vertexConstant, pixelConstant;
    u32 drawState, blendState, samplerState;
};

class TransReplay {
public:
    explicit TransReplay(RdDevice& device);

    RdDevice& device() const { return mDevice; }
    // The sampler-state records sampler bindings name; a slot past `count` leaves the stage as it is.
    void setSamplerStates(const ShaderSamplerState* table, u32 count);
    // Draws of a disabled pass are skipped (for the tools).
    void setPassEnabled(u32 pass, bool enabled);

    // Start of a frame: the render states the records do not cover go back to their defaults,
    // and everything cached by address is forgotten (the memory is reused every other frame).
    void begin(const TransReplayTargets& targets);
    void replay(const u8* frameBase, const TransKeyEntry* entries, u32 count);
    // End of the list: the device scene ends.
    void end();
    // Nothing sent before is trusted any more (after a device reset or outside changes).
    void invalidate();
    const TransPassCounters& counters(u32 pass) const { return mCounters[pass < PASS_COUNT ? pass : 0]; }

private:
    enum class Bound : u8 { Unknown, Record, BackBuffer };

    void replayRecord(const TransRecord& record);
    void setTarget(const TransTargetRecord& record);
    void setBackBuffer();
    void bindTarget(RdSurface* color, bool depth);
    void forgetPipeline();
    void ensureScene();
    void endScene();
    void clear(const TransClearRecord& record);
    void resolve(const TransResolveRecord& record);
    void callback(const TransCallbackRecord& record);

    // trans_replay_draw.cpp
    void draw(const TransDrawRecord& record);
    bool setViewport(RdViewport viewport);
    void setGeometry(const TransGeometryRecord& geometry);
    void setDrawState(u32 word);
    void setBlend(u32 word);
    void setRenderState(RdRenderState state, u32 value);
    bool setShaders(const TransShader& vertex, const TransShader& pixel);
    void bind(const TransShader& shader, const TransParamValue* values);
    void bindSampler(bool vertex, u32 reg, u32 slot, const void* texture);
    void sendFloats(bool vertex, u32 reg, const f32* data, u32 count);
    void sendInts(bool vertex, u32 reg, const s32* data, u32 count);
    void sendBool(bool vertex, u32 reg, u32 value);
    void setTexture(u32 stage, RdTexture* texture);
    void setClipPlane(u32 index, const f32 plane[4]);

    RdDevice& mDevice;
    TransReplayTargets mTargets;
    const ShaderSamplerState* mSamplerTable = nullptr;
    u32 mSamplerCount = 0;
    u32 mPassEnabled = (1u << PASS_COUNT) - 1;
    TransPassCounters mCounters[PASS_COUNT] = {};
    TransPassCounters* mPass = &mCounters[0];

    // What the device holds, as far as the replay knows.
    bool mInScene = false;
    Bound mBound = Bound::Unknown;
    TransTargetRecord mTarget{};
    RdSurface* mColor = nullptr; // null: no usable target, draws and clears are skipped
    RdSurface* mDepth = nullptr;
    bool mHalfSize = false;
    bool mDepthOnly = false;

    u32 mRenderStates[u32(RdRenderState::Count)] = {};
    u64 mRenderKnown = 0;
    u32 mDrawWord = 0, mBlendWord = 0;
    bool mDrawKnown = false, mBlendKnown = false;
    RdViewport mViewport{};
    bool mViewportKnown = false;

    const TransGeometryRecord* mGeometry = nullptr;
    RdVertexDeclaration* mDeclaration = nullptr;
    struct StreamState {
        RdBuffer* buffer;
        u32 offset, stride;
    } mStreams[TRANS_STREAMS] = {};
    RdBuffer* mIndices = nullptr;
    bool mInputKnown = false;
    f32 mClipPlanes[RD_CLIP_PLANES][4] = {};
    u32 mClipKnown = 0; // bit per plane

    const TransShader* mVertexShader = nullptr;
    const TransShader* mPixelShader = nullptr;

    RdTexture* mTextures[RD_SAMPLER_STAGES] = {};
    u32 mTexturesKnown = 0;
    u32 mSamplerValues[RD_SAMPLER_STAGES][u32(RdSamplerState::Count)] = {};
    u32 mSamplersKnown = 0;

    // The data each register was last loaded from (null: unknown), and the boolean registers.
    const void* mVertexFloat[RD_VS_FLOAT_REGISTERS] = {};
    const void* mPixelFloat[RD_PS_FLOAT_REGISTERS] = {};
    const void* mVertexInt[RD_INT_REGISTERS] = {};
    const void* mPixelInt[RD_INT_REGISTERS] = {};
    u32 mVertexBool[RD_BOOL_REGISTERS] = {};
    u32 mPixelBool[RD_BOOL_REGISTERS] = {};
    u32 mBoolsKnown = 0; // bits 0-15 vertex, 16-31 pixel
};
