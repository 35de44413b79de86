#pragma once
// The primitive batcher: units draw loose primitives (sprites, particles, quads, lines) without
// vertex buffers of their own. A unit opens the builder of its recorder with begin() and appends
// to it (render/prim_builder.h); after each viewport's units have recorded, the render system
// calls flush(), which sorts what every thread appended, merges it in key order and records it
// as batched draws of the technique tLwPrimStandard, each batch in the pass its builder was
// opened with (moved to TRANSPARENT_NZ or EFFECT by flags and depth).
//
// Frame: frameStart() (main loop, before recording) clears the texture sets and the camera
// snapshots and shares out the frame's 65536 sort entries among the job threads' builders.
#include <atomic>
#include <memory>
#include <vector>

#include "foundation/system.h"
#include "render/commands/trans.h"
#include "render/prim_builder.h"
#include "render/prim_texture_sets.h"

class sPrim : public cSystem {
    QT_SYSTEM_BODY(sPrim)

public:
    static constexpr u32 kBuilders = 8;           // one per recorder
    static constexpr u32 kFrameEntries = 65536;   // sort entries per frame, shared by the builders
    static constexpr u32 kBatchVertices = 960;
    static constexpr u32 kBatchIndices = 992;
    static constexpr u32 kFlushReserve = 0x20000; // command bytes a flush leaves the recorder
    static constexpr u32 kSubScenes = 32;

    enum : s32 { QUALITY_LOW, QUALITY_HIGH };

    sPrim();
    ~sPrim() override;

    void frameStart();
    // The builder of the recorder, opened for primitives drawn in pass `kind` with `sortValue`
    // (depth units x 64: larger is farther, drawn earlier) as the depth of primitives appended
    // without a point of their own.
    PrimBuilder& begin(cTrans& trans, u32 kind, u32 sortValue);
    // The number of a texture set (see PrimTextureSets); 0 when the frame's are used up.
    u32 textureSet(const PrimTextureSet& set, u32 buffer) { return mTextureSets.find(set, buffer); }
    const PrimTextureSets& textureSets() const { return mTextureSets; }
    // Records everything appended since the last flush into `trans` (the recorder of the thread
    // that flushes, in the viewport's scene). `depthTexture`: the viewport's depth image, when it
    // has one (volume blending needs it). `priority`: the low byte of every batch's priority.
    void flush(cTrans& trans, const TransTextureRef& depthTexture = {}, u8 priority = 0);

    // The camera values of a sub-scene as its first primitive found them.
    struct Snapshot {
        static constexpr u32 kValues = 8; // gLwView ... gLwScreenScale
        f32 values[kValues][4][4] = {};
        bool present[kValues] = {};
        RdViewport viewport{0, 0, 1280, 720, 0.0f, 1.0f};
    };
    // Taken once per sub-scene and frame, by the first builder that appends in it.
    void snapshot(u32 subScene, const cTrans& trans);
    const Snapshot* snapshotOf(u32 subScene) const;

    void addProperties(RkPropertyList& list) override;
    s32 effectQuality() const { return mEffectQuality; }

    // How the virtual screen lies on a viewport of the given size (mScreenSize laid out by
    // mScreenLayout): a viewport pixel is a screen pixel times the scale plus the offset.
    struct ScreenFit {
        f32 scaleX = 1.0f, scaleY = 1.0f, offsetX = 0.0f, offsetY = 0.0f;
    };
    ScreenFit screenFit(f32 viewportWidth, f32 viewportHeight) const;

    // "Performance Info": this frame's counts.
    u32 mPrimNum = 0, mDrawPrimitiveNum = 0, mDrawSplitNum = 0, mDepthSplitNum = 0, mStateChangeNum = 0,
        mTextureChangeNum = 0;
    // "VirtualScreen": screen primitives are given in pixels of a screen of this size, laid out on
    // the viewport by mScreenLayout (0 stretched over it, 1 scaled to fit and centred).
    s32 mScreenSize[2] = {1280, 720};
    s32 mScreenLayout = 0;
    // "Volume Blend": depth units over which a volume primitive fades into the scene.
    f32 mVolumeScale = 1.0f / 64.0f;
    bool mVolumeEnable = true;
    // "Parallax Mapping": height scale, fewest and most steps, fade from full to none over
    // depth units start .. end.
    f32 mParallaxScale = 0.04f;
    f32 mParallaxMinLoop = 4.0f, mParallaxMaxLoop = 16.0f;
    f32 mParallaxFadeStart = 0.0f, mParallaxFadeEnd = 0.0f;
    bool mParallaxEnable = true;
    // "Reduction": TRANSPARENT primitives at most this deep draw in EFFECT (0: none move).
    f32 mReductionDist = 0.0f;
    // "Depth Blend": world primitives fade in over near start .. end and out over far start .. end
    // (depth units; an empty range fades nothing).
    f32 mNearStart = 0.0f, mNearEnd = 0.0f, mFarStart = 0.0f, mFarEnd = 0.0f;
    // The environment texture effects may use; not sampled by the standard technique.
    cTrans::TextureBase* mpEnvMap = nullptr;
    // The recorder the last flush recorded into.
    u32 mTrans = 0;
    // Screen and filter batches keep the scene's fog instead of drawing without it.
    bool mForceToneMap = false;

private:
    struct Slots;
    struct Batch;
    PrimBuilder& builder(u32 index) { return mBuilders[index % kBuilders]; }
    bool prepare();
    void setFlushParameters(cTrans& trans);
    void recordBatch(cTrans& trans, const Batch& batch, const TransKeyEntry* entries, const TransTextureRef& depth,
                     u8 priority, u32& subScene);
    const PrimRecord& recordOf(u32 reference) const;

    PrimBuilder mBuilders[kBuilders];
    std::unique_ptr<TransKeyEntry[]> mEntries;  // kFrameEntries, shared out by frameStart
    std::unique_ptr<TransKeyEntry[]> mMerged;   // the flush's merged list
    std::unique_ptr<TransKeyEntry[]> mScratch;  // sort scratch, kFrameEntries
    PrimTextureSets mTextureSets;
    Snapshot mSnapshots[kSubScenes];
    std::atomic<u8> mSnapshotState[kSubScenes] = {}; // 0 none, 1 being taken, 2 taken
    std::unique_ptr<Slots> mSlots;
    cTrans::VertexDecl* mpDeclaration = nullptr;
    std::vector<u16> mIndexScratch;
    s32 mEffectQuality = QUALITY_HIGH;
};
