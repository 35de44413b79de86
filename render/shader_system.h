#pragma once
// The shader system: every shader parameter and technique the engine knows, by name hash, the
// values every recorder starts a scene with, the sampler-state records, the joint matrix pool
// and the user's quality settings.
//
// The shader archive "system\shader" loads when the system starts. Registration runs under the
// system lock (later files may load on the resource loader's thread); the tables are read
// without it. What the render system calls:
//   beginFrame / endFrame             around each frame's recording (joint buffers rotate)
//   defaults / primeRecorder          a recorder's parameter table at each scene start
//   shaders(technique, selector)      the vertex/pixel shader pair a draw replays with
//   screenClear / screenCopy          the screen techniques (render/screen_techniques.h)
//   warm-up                           render/shader_warmup.h, with warmupGeneration()
#include <atomic>
#include <string>

#include "foundation/system.h"
#include "render/shaders/shader_log.h"
#include "foundation/string.h"
#include "render/shaders/joint_matrix_pool.h"
#include "render/materials/material_sink.h"
#include "render/materials/material_techniques.h"
#include "render/textures/system_textures.h"
#include "render/shaders/sampler_state.h"
#include "render/shaders/shader_technique.h"

class rArchive;
class rTexture;

class cTrans;
union TransParamValue;

class sShader : public cSystem {
    QT_SYSTEM_BODY(sShader)

public:
    // A parameter slot.
    class ParameterDesc : public RkObject {
        RK_CLASS(ParameterDesc)
    public:
        void addProperties(RkPropertyList& list) override;

        RkString mName; // known for the built-in ones and those registered by name
        u32 mId = 0;
        ShaderParamType mType = ShaderParamType::Float4;
        u8 mRegCount = 0;
        u8 mSamplerState = 0; // samplers only
        bool mUsed = false;
        sShader* mpOwner = nullptr;
    };

    // A technique slot.
    class TechniqueDesc : public RkObject {
        RK_CLASS(TechniqueDesc)
    public:
        void addProperties(RkPropertyList& list) override;
        ShaderTechnique* technique() const { return mpTechnique.load(std::memory_order_acquire); }

        RkString mName;
        u32 mId = 0;
        bool mUsed = false;
        u32 mPipeLine = 0; // the variation the properties show
        std::atomic<ShaderTechnique*> mpTechnique{nullptr};
    };

    // The pair a draw replays with; both null when the technique is not loaded or the pass and
    // variation name no pair.
    struct ShaderPair {
        ShaderTechnique* technique = nullptr;
        const ShaderCode* vertex = nullptr;
        const ShaderCode* pixel = nullptr;
        explicit operator bool() const { return vertex && pixel; }
    };

    enum TextureFilter : s32 { FILTER_BILINEAR, FILTER_TRILINEAR, FILTER_ANISOTROPIC4X, FILTER_ANISOTROPIC8X,
                               FILTER_ANISOTROPIC16X };
    enum Level : s32 { LEVEL_LOW, LEVEL_MEDIUM, LEVEL_HIGH };

    static constexpr u64 kLowTextureMemory = u64(224) << 20;
    static constexpr const char* kArchivePath = "system\\shader";

    sShader();
    ~sShader() override;

    // ---- registration
    // The slot of a parameter, registered with this type, register count and zero default when
    // unknown. An existing slot keeps its type and size. -1 when the table (or, for a new
    // sampler, the sampler-state records) is full.
    s32 findParameter(u32 id, ShaderParamType type, u32 registers);
    s32 findParameter(const char* name, ShaderParamType type, u32 registers);
    // The slot of a known parameter, without registering; -1 when there is none.
    s32 parameterSlot(const char* name) const;
    // The slot of a technique, empty until a file brings it; -1 when the table is full.
    s32 findTechnique(u32 id);
    s32 findTechnique(const char* name);

    // Slots join the tables under the lock and are published by these counts (release and
    // acquire): a slot below a count read on any thread is complete and never changes its id,
    // type, registers or default.
    u32 parameterCount() const { return mParameterNum.load(std::memory_order_acquire); }
    u32 techniqueCount() const { return mTechniqueNum.load(std::memory_order_acquire); }
    u32 samplerStateCount() const { return mSamplerStateNum.load(std::memory_order_acquire); }
    const ParameterDesc& parameter(u32 slot) const { return mParameter[slot]; }
    const TechniqueDesc& technique(u32 slot) const { return mTechnique[slot]; }
    // The slots of the parameters and samplers materials set, registered when the system starts;
    // -1 only when the table was full.
    s32 materialSlot(MaterialParam param) const { return mMaterialSlots[u32(param)]; }
    s32 materialSlot(MaterialSampler sampler) const { return mMaterialSamplerSlots[u32(sampler)]; }
    // The loaded technique of a slot, or null.
    ShaderTechnique* techniqueAt(s32 slot) const;
    ShaderSamplerState& samplerState(u32 index) { return mSamplerStates[index]; }
    const ShaderSamplerState* samplerStates() const { return mSamplerStates; }

    // ---- shader files (rShader)
    // Puts a loaded technique in its slot (the slot keeps no reference: the file does).
    bool installTechnique(u32 id, ShaderTechnique* technique);
    // Empties the slot when it still holds `technique`.
    void removeTechnique(u32 id, const ShaderTechnique* technique);

    // ---- what the render system calls
    void beginFrame();
    void endFrame();
    // Every slot's default: zeros of the slot's register count, no texture, variable arrays
    // empty. Only the slots below parameterCount() may be read without the lock.
    const ShaderValueTable& defaults() const { return mDefaults; }
    // A recorder's scene or sub-scene start: the test parameter, the default cube map on the
    // environment sampler, the anti-aliasing factor of the recording buffer (0: +1, 1: -1) and
    // the fog plane.
    void primeRecorder(ShaderValueTable& values, u32 bufferIndex) const;

    // Every loaded technique lets go of its device shaders: the device is about to go.
    void dropDeviceShaders();
    ShaderPair shaders(s32 techniqueSlot, u32 selector) const;
    s32 screenClear() const { return mScreenClear; }
    s32 screenCopy() const { return mScreenCopy; }
    // The default cube map primed into the environment sampler; the texture system hands it in.
    void setDefaultCubeMap(RdTexture* texture) { mpDefaultCube = texture; }
    // Applies the device's capabilities to the defaults of the quality items; called before the
    // settings are loaded.
    void adoptDeviceCaps(const RdCaps& caps);
    // Grows whenever the shader warm-up must start again ("Lighting" changed).
    u32 warmupGeneration() const { return mWarmupGeneration.load(std::memory_order_acquire); }

    // ---- joint matrix pool (under the system lock)
    JointMatrixPool::Handle reserveJoints(u32 joints);
    void releaseJoints(JointMatrixPool::Handle handle);
    u8* jointWriteAddress(JointMatrixPool::Handle handle);
    bool jointsWritten(JointMatrixPool::Handle handle);
    // gLwJointWorld and gLwJointWorldPrev: the block in the current and previous buffer, every
    // joint it holds; identity matrices for a handle that names no block.
    void bindJoints(ShaderValueTable& values, JointMatrixPool::Handle handle);
    const JointMatrixPool& jointPool() const { return mJoints; }

    // ---- quality
    s32 textureFilter() const { return mTextureFilter; }
    void setTextureFilter(s32 filter);
    s32 textureDetail() const { return mTextureDetail; }
    s32 motionBlurQuality() const { return mMotionBlurQuality; }
    // NONE 0 to HIGH 3; other values are ignored.
    void setMotionBlurQuality(s32 quality);
    s32 lighting() const { return mLighting; }
    void setLighting(s32 level);
    s32 filterQuality() const { return mFilterQuality; }
    // LOW 0 or HIGH 1; other values are ignored.
    void setFilterQuality(s32 quality);
    // Per-pixel and simple lights the shaders may use: 1, 2 or 4 by "Lighting".
    u32 lightLimit() const { return mLightLimit; }
    u32 simpleLightLimit() const { return mSimpleLightLimit; }

    rArchive* shaderArchive() const { return mpArchive; }
    // Different for every shader system the program makes, so that tables of slots kept
    // elsewhere can tell a new system from an old one at the same address.
    u64 serial() const { return mSerial; }

    // ---- system textures: loaded at the first frame once a device can take them; null when
    // the data has none (the font's is made by the font system).
    rTexture* systemTexture(SystemTexture which) const;
    // Lets go of them: their device is about to go. The next frame with a device loads them again.
    void releaseSystemTextures();

    void move() override {}
    void addProperties(RkPropertyList& list) override;

    // Published members.
    std::atomic<u32> mTechniqueNum{0};
    std::atomic<u32> mParameterNum{0};
    f32 mAmbientColor[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    u32 mDebugView = 0;
    f32 mTestParam[4] = {};
    bool mDisableBaseMap = false;
    bool mDisableEnvMap = false;
    bool mDisableNormalMap = false;
    bool mDisableMaskMap = false;
    bool mDisableLightMap = false;
    bool mDisableShadowMap = false;
    bool mDisableAmbientOccMap = false;
    bool mShowOcclusionSphere = false;
    f32 mFogColor[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    f32 mDistanceFogStart = 100.0f;
    f32 mDistanceFogEnd = 1000.0f;
    // Set by the camera system: its pause holds the previous joint buffer, its matrix blend
    // factor (0 unless set) blends the current joint buffer towards the previous at frame end.
    bool mCameraPause = false;
    f32 mJointBlend = 0.0f;

private:
    // The technique table as materials see it.
    class MaterialTable : public MaterialTechniques {
    public:
        explicit MaterialTable(sShader& shaders) : mShaders(shaders) {}
        s32 findTechnique(const char* name) override { return mShaders.findTechnique(name); }
        const char* techniqueName(s32 slot) const override;
        u32 switchCount(s32 slot) const override;
        u32 switchValueCount(s32 slot, u32 index) const override;
        const char* switchValueName(s32 slot, u32 index, u32 value) const override;

    private:
        const ShaderTechnique::Switch* switchAt(s32 slot, u32 index) const;
        sShader& mShaders;
    };

    friend class ParameterDesc;
    friend class TechniqueDesc;
    void registerBuiltins();
    void registerQualityItems();
    void requestArchive();
    s32 addParameter(u32 id, ShaderParamType type, u32 registers);
    ShaderValue defaultFor(ShaderParamType type, u32 registers) const;
    void applyTextureFilter();
    void loadSystemTextures();
    void registerMaterialSlots();

    ParameterDesc mParameter[kShaderMaxParameters];
    TechniqueDesc mTechnique[kShaderMaxTechniques];
    ShaderSamplerState mSamplerStates[kShaderMaxSamplerStates];
    std::atomic<u32> mSamplerStateNum{0};
    ShaderValueTable mDefaults{};
    JointMatrixPool mJoints;
    rArchive* mpArchive = nullptr;
    RdTexture* mpDefaultCube = nullptr;
    MaterialTable mMaterialTable{*this};
    rTexture* mSystemTextures[u32(SystemTexture::Count)] = {};
    bool mSystemTexturesTried = false;
    s32 mMaterialSlots[u32(MaterialParam::Count)] = {};
    s32 mMaterialSamplerSlots[u32(MaterialSampler::Count)] = {};

    s32 mSlotTestParam = -1, mSlotEnvironment = -1, mSlotDFAAFactor = -1, mSlotFogPlane = -1;
    s32 mSlotJointWorld = -1, mSlotJointWorldPrev = -1;
    s32 mScreenClear = -1, mScreenCopy = -1;

    s32 mTextureFilter = FILTER_ANISOTROPIC4X;
    s32 mTextureDetail = 0; // top mip levels skipped: HIGH 0, MEDIUM 1, LOW 2
    s32 mMotionBlurQuality = 1;
    s32 mLighting = LEVEL_HIGH;
    s32 mFilterQuality = 1;
    u32 mLightLimit = 4, mSimpleLightLimit = 4;
    std::atomic<u32> mWarmupGeneration{0};
    u64 mSerial;
};
