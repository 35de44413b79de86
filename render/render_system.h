#pragma once
// The render system: the graphics device and the display, the frame targets, the temporary
// texture pool and the frame pipeline. While the main thread runs an iteration, units record
// into per-thread recorders (cTrans); the draw phase sorts and merges the recordings into the
// frame list of the recording buffer, and in the next iteration the rendering thread replays it
// while the main thread records the one after. The rendering thread is the only thread that
// holds the device: it creates it, replays, presents and resets it.
//
// Frame order (sSkeletonMain): beginFrame (the kick: the previous frame's list goes to the
// rendering thread), the systems' moves, move (the draw phase), endFrame (the finish: wait for
// the replay, present, release what no frame uses any more, reset the device when asked).
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/system.h"
#include "render/device/device.h"
#include "render/display_modes.h"
#include "render/frame_targets.h"
#include "render/render_caps.h"
#include "render/render_host.h"
#include "render/render_pass.h"
#include "render/render_scene_image.h"
#include "render/render_screen_quad.h"
#include "render/render_thread.h"
#include "render/render_viewports.h"
#include "render/shaders/sampler_state.h"
#include "render/shaders/shader_log.h"
#include "render/shaders/shader_types.h"
#include "render/shaders/shader_technique.h"
#include "render/shader_warmup.h"
#include "render/textures/temp_texture_pool.h"
#include "render/textures/texture_host.h"
#include "render/commands/trans.h"
#include "render/commands/trans_replay.h"

class cUnit;

struct RenderSize {
    s32 width, height;
};

class sRender : public cSystem {
    RK_CLASS(sRender)

public:
    static inline sRender* sInstance = nullptr;
    using Pass = RenderPass;
    using TempTexture = RenderTempTexture;

    static constexpr u32 kRecorders = 8;
    static constexpr u32 kPasses = PASS_COUNT;
    static constexpr u32 kTempTextures = RenderTempTexturePool::kEntries;
    // Per recording buffer: record memory, keys, dynamic vertices and 16-bit indices.
    static constexpr u32 kCommandBytes = 8 * 1024 * 1024 - 512 * 1024;
    static constexpr u32 kKeys = 65536;
    static constexpr u32 kVertexBytes = 2 * 1024 * 1024;
    static constexpr u32 kIndices = 512 * 1024;

    // Changes waiting for the reset path at the end of a frame.
    enum : u32 {
        CHANGE_SCREEN_MODE = 1,   // window / full screen switched
        CHANGE_REFRESH_RATE = 2,
        CHANGE_DISPLAY_SIZE = 4,
        CHANGE_TO_WINDOW = 8,
        CHANGE_DEVICE_LOST = 16,
        CHANGE_PRESENT_INTERVAL = 32,
        CHANGE_HDR = 64,
        CHANGE_MSAA = 128,
        CHANGE_SLI = 256,
        CHANGE_PLACEMENT = 512,   // the shell redoes the window's style and placement
    };

    // What the shell provides; set before the main system is made (render/render_host.h).
    static void setShell(const RenderShell& shell);
    static const RenderShell& shell();
    // Makes the adapter. Null (the default): the window's OpenGL platform with a shell window;
    // headless, the device that QT_RENDER_DEVICE names ("gl" or "null"; unset: OpenGL, or the
    // null device when no OpenGL 4.5 context can be had).
    using DriverFactory = std::unique_ptr<RdDriver> (*)(std::string* error);
    static void setDriverFactory(DriverFactory factory);

    sRender();
    ~sRender() override;

    // Stops drawing: the frame in flight is finished and nothing is left to replay.
    void cleanup() override;
    // The draw phase.
    void move() override;
    void beginFrame();
    void endFrame();
    void addProperties(RkPropertyList& list) override;

    // ---- the shell
    // The start-up preparation, asked before every frame: true once the one-time shader
    // preparation has finished and frames may run.
    bool startupStep();
    bool inStartupPreparation() const { return !mStartupDone; }
    // Paint: shows the last presented frame again.
    void represent();
    // Alt+Enter: a window at the size of the window before, or full screen at the full-screen
    // size. False (nothing happens) during the start-up preparation.
    bool toggleFullScreen();
    // A display change for the end of this frame; a size of 0 keeps the current one.
    void requestDisplay(bool fullScreen, u32 width, u32 height);
    bool fullScreen() const { return mFullScreen; }
    // Full screen as the next display change will make it.
    bool wantsFullScreen() const { return mWantFullScreen; }
    // Whether full screen keeps the picture's shape ("AdjustAspect").
    bool adjustAspect() const { return mAdjustAspect; }
    void setAdjustAspect(bool on);
    // Where the image lands in the back buffer (the mouse maps window pixels through it).
    const RdRect& presentRect() const { return mPresentRect; }
    u32 renderWidth() const { return u32(mScreenSize.width); }
    u32 renderHeight() const { return u32(mScreenSize.height); }
    u32 backBufferWidth() const { return mPresentParams.backBufferWidth; }
    u32 backBufferHeight() const { return mPresentParams.backBufferHeight; }

    // ---- temporary textures
    cTrans::Texture* getTempTexture(const char* pool, const char* name, u32 width, u32 height, u32 levels,
                                    RdFormat format, u32 flags);
    void releaseTempTexture(cTrans::Texture* texture, const char* pool, const char* name);

    // ---- the rest of the engine
    TransElementRegistry& elements() { return *mElements; }
    RdDevice* device() const { return mDevice; }
    const RenderCaps& caps() const { return mCaps; }
    // The adapter's renderer, version and vendor texts; null before the device exists.
    const RdAdapterIdentifier* adapterIdentifier() const { return mDriver ? &mDriver->adapterIdentifier() : nullptr; }
    u32 hdrMode() const { return mHdrMode; }
    u32 msaaMode() const { return mMsaaMode; }
    u32 bufferIndex() const { return mBuffer; }
    u32 copyIndex() const { return mSli ? mBuffer : 0; }
    u32 frameCount() const { return mFrameCount; }
    u32 pendingChanges() const { return mPending; }
    cTrans& trans(u32 index) { return mTrans[index % kRecorders]; }
    u32 recorderCount() const { return mRecorderCount; }
    const RenderFrameTargets& frameTargets() const { return mTargets; }
    // The quad over the whole target the screen techniques draw with (not ready without a device).
    const RenderScreenQuad& screenQuad() const { return mScreenQuad; }
    // The frame texture the last replayed frame was copied to the screen from, and which copy of
    // it (SLI) that frame used; null before the first frame. Read back once the frame has ended.
    cTrans::Texture* presentedFrameTexture(u32* copy) const
    {
        *copy = mSli ? mBuffer ^ 1 : 0;
        return mShownFrame[mBuffer ^ 1];
    }
    const RenderModeList& modes() const { return mModes; }
    const std::vector<ShaderLogEntry>& shaderLog() const { return mShaderLog; }
    // The recorders' form of the shader system's technique in `slot`; null while the slot holds
    // none. Made on first use and again whenever the slot's technique changes; safe from the
    // recording threads.
    cTrans::Technique* technique(s32 slot);
    // The pairs the recorders have drawn with, as the shader log lists them.
    std::vector<ShaderLogEntry> usedShaders() const;
    // The shader warm-up of the start-up preparation.
    const ShaderWarmup& warmup() const { return mWarmup; }
    // The merged list recorded into `buffer`, as the next replay of that buffer will run it.
    const TransKeyEntry* frameList(u32 buffer, u32* count) const;
    // Where the draw phase finds its viewports; null: the camera system's.
    void setViewports(RenderViewports* viewports) { mViewports = viewports ? viewports : &renderCameraViewports(); }
    // Runs `task` on the thread that holds the device, after any replay under way, and waits
    // for it.
    void runOnDevice(void (*task)(RdDevice& device, void* arg), void* arg);
    f32 renderFps() const { return mRenderFps; }
    f32 gamma() const { return mGamma; }
    void setGamma(f32 gamma);
    u32 presentInterval() const { return mPresentInterval; }
    void setPresentInterval(u32 interval);

    // ---- published members
    RdRect mPresentRect{0, 0, 1280, 720};
    s32 mScaleMode = 0;
    RenderSize mDisplaySize{1280, 720};
    RenderSize mScreenSize{1280, 720};
    RenderSize mBaseDisplaySize{1280, 720};
    Pass mPassProfile[kPasses];
    cTrans mTrans[kRecorders];
    bool mDynamicTrans = true;
    bool mParallelTrans = true;
    bool mParallelRendering = true;
    bool mDisableRendering = false;
    f32 mPersRate = 0.5f;
    bool mShaderWarming = true;
    bool mShowFps = false; // the "FPS" setting

private:
    // What loaded textures take from the render system: the device (objects are made on the
    // rendering thread), the detail choice, the render size, and a release that waits until
    // the frames that may still draw with a texture have been replayed.
    class DeviceHost : public TextureHost {
    public:
        explicit DeviceHost(sRender& render) : mRender(render) {}
        RdDevice* device() override { return mRender.mDevice; }
        u32 textureDetail() const override;
        void renderSize(u32* width, u32* height) const override;
        void releaseTexture(RdTexture* texture) override;
        bool runOnDevice(void (*task)(RdDevice& device, void* arg), void* arg) override;
        // At the end of a frame: what was given back two frame ends ago goes.
        void collect(bool all);

    private:
        sRender& mRender;
        std::mutex mLock;
        std::vector<RdTexture*> mReleased, mAging;
    };

    struct FrameBuffer {
        std::unique_ptr<u8[]> commands;
        std::unique_ptr<TransKeyEntry[]> keys;
        std::unique_ptr<TransKeyEntry[]> list;
        u32 listCount = 0;
        cTrans::VertexBuffer* vertices = nullptr;
        cTrans::IndexBuffer* indices = nullptr;
    };

    // render_system_device.cpp
    void readDisplaySettings();
    void chooseDisplay();
    void createDevice();
    void makeDeviceObjects(RdDevice& device);
    void releaseDeviceObjects();
    RdPresentParams presentParams() const;
    void buildModeList(u32 rate);
    void updatePresentRect();
    void readShaderLog();
    void saveShaderLog();

    // render_system_frame.cpp
    void recordFrame();
    void recordScreen(cTrans& trans, const RdRect* covered, u32 coveredCount, u32 blankColor);
    void recordUnits(u32 scene, const RenderSceneImage* image);
    bool makeSceneImage(u32 viewport, const RdRect& region, RenderSceneImage* out) const;
    void recordImageTargets(cTrans& trans, u32 viewport, const RenderSceneImage& image);
    void sortAndMerge();
    void splitMemory();
    void replayFrame();
    void present();
    void finishInFlight();
    static void replayTask(void* self);
    static void presentTask(void* self);

    // render_system_shaders.cpp
    void refreshShaderTables();
    void refreshTechniques();
    static void primeRecorder(cTrans& trans, void* self);
    void releaseTechniques();
    static void warmupTask(void* self);

    // render_system_reset.cpp
    void runResetPath();
    bool resetDevice();

    // render_system_items.cpp
    void registerItems();
    void setHdrItem(s32 mode);
    void setMsaaItem(s32 mode);
    s32 msaaItem() const;
    s32 resolutionItem() const;
    void setResolutionItem(s32 index);
    s32 refreshItem() const;
    void setRefreshItem(s32 index);

    RkSystemPointer<sRender> mGlobal{this};
    RenderViewports* mViewports = &renderCameraViewports();
    std::unique_ptr<RdDriver> mDriver;
    RdDevice* mDevice = nullptr;
    std::unique_ptr<TransElementRegistry> mElements;
    std::unique_ptr<RenderTempTexturePool> mTempPool;
    std::unique_ptr<TransReplay> mReplay;
    RenderThread mThread;
    RenderFrameTargets mTargets;
    RenderScreenQuad mScreenQuad;
    DeviceHost mTextureHost{*this};
    RdSurface* mBackBuffer = nullptr;
    cTrans::Shared mShared;
    FrameBuffer mFrames[2];
    std::unique_ptr<TransKeyEntry[]> mSortScratch;

    RenderCaps mCaps;
    RenderModeList mModes;
    RenderItemValue mResolutionValues[RenderModeList::kMaxEntries + 1] = {};
    RenderItemValue mRefreshValues[RenderModeList::kMaxRates + 1] = {};
    RdPresentParams mPresentParams;
    std::vector<ShaderLogEntry> mShaderLog;

    // The shader system's tables as the recorders and the replay read them.
    struct TechniqueEntry {
        ShaderTechnique* source = nullptr;
        std::atomic<cTrans::Technique*> technique{nullptr};
    };
    struct SceneValue {
        u32 slot;
        ShaderParamType type;
        ShaderValue value;
    };
    void makeTechnique(TechniqueEntry& entry, ShaderTechnique* source);
    std::mutex mTechniqueLock;
    std::unique_ptr<TechniqueEntry[]> mTechniques;
    std::unique_ptr<TransParamValue[]> mDefaults; // kShaderMaxParameters
    u32 mDefaultsCount = ~0u;                     // the parameter count they were made for
    std::vector<SceneValue> mSceneValues;         // this frame's, set at every scene start
    ShaderSamplerState mSamplerStates[2][kShaderMaxSamplerStates]; // per recording buffer
    ShaderWarmup mWarmup;
    bool mWarmupStarted = false;
    u32 mWarmupGeneration = 0; // the shader system's, as last prepared
    bool mReportedNoScreen = false;
    std::vector<RdRect> mBlankRects; // this frame's area no viewport covers
    cTrans::Texture* mShownFrame[2] = {}; // per recording buffer: the frame texture copied to the screen

    // Settings.
    bool mFullScreen = false;
    bool mWantFullScreen = false; // as the next reset path will make it
    bool mAdjustAspect = true;
    bool mVsync = false;
    bool mSli = false;
    u32 mHdrMode = RENDER_HDR_LOW;
    u32 mMsaaMode = RENDER_MSAA_NONE;
    u32 mStoredMsaaMode = RENDER_MSAA_NONE; // as set; it reads as NONE while unsupported
    u32 mPresentInterval = 0;
    u32 mRefreshRate = 0;       // requested full-screen rate
    u32 mDesktopRate = 0;
    u32 mFullScreenWidth = 1280, mFullScreenHeight = 720;
    u32 mWindowWidth = 1280, mWindowHeight = 720;
    f32 mGamma = 1.0f;
    bool mGammaDirty = false;

    // The frame.
    u32 mBuffer = 0;
    u32 mFrameCount = 0;
    u32 mRecorderCount = 1;
    u32 mPending = 0;
    bool mInFlight = false;
    bool mParallelThisFrame = true;
    bool mReplayThisFrame = false;
    bool mStoreFrame = false;
    bool mStartupDone = false;
    f32 mRenderFps = 0.0f;
    // Written by the replay on the rendering thread, published by endFrame.
    TransPassCounters mReplayCounters[kPasses] = {};
    bool mReplayPassEnabled[kPasses] = {};
    f32 mReplayRate = 0.0f;
    bool mPresentLost = false;
};
