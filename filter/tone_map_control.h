#pragma once
// uToneMapControl: measures each served viewport's average luminance on the GPU, reads it back
// three frames later without waiting (filter/luminance_readback.h) and adapts an exposure factor
// per viewport, which it publishes on the viewport for uToneMapFilter.
//
// The viewports it serves are those whose scene is in its scene mask (the first four by
// default). In each, in pass PREFILTER at priority 100, it reduces the scene to a quarter image
// (the render system's mpScreenQTexture), takes the log luminance at an eighth of the render
// size ("LogScene"), reduces it to 64 x 64, 16 x 16 and 4 x 4, does the same for a centred
// window (mCenterRegion of each side) and writes the geometric mean of the two, mixed by
// mCenterWeight, into the viewport's pixel of the ring.
//
// Each move, for every served viewport: the measurement read back, or 1 / mMidGray when there is
// none; the adapted luminance moves towards it by mBtSensitivity or mDkSensitivity per nominal
// frame (filter/tone_map_adaptation.h, so every frame rate sees the same curve) within
// [mMinLuminance, mMaxLuminance]; through mAdjustCurve it gives mToneMapFactor. The viewport
// gets mToneMapType (0 while the unit is not active), the factor and the tone-map range of the
// frame's HDR mode: what a stored colour value of 1 stands for (2 for LOW's 8 bits, 8 for
// MEDIUM's 10, 1 for HIGH, whose float colour needs none). Its end sets its viewports' tone-map type back to 0.
#include "filter/filter.h"
#include "filter/filter_texture.h"
#include "filter/luminance_readback.h"
#include "filter/tone_map_adaptation.h"

class uToneMapControl : public uFilter {
    RK_CLASS(uToneMapControl)

public:
    static constexpr u32 kViewports = 8;
    static constexpr u32 kPriority = 100;

    uToneMapControl();
    ~uToneMapControl() override;
    void move() override;
    void kill() override;
    void addProperties(RkPropertyList& list) override;

    // The adaptation settings as the arithmetic takes them.
    ToneMapExposure exposureSettings() const;
    // Whether the unit serves viewport `index` (its scene is in the scene mask).
    bool serves(u32 index) const;
    // What a stored colour value of 1 stands for in an HDR mode (render/render_caps.h).
    static f32 rangeOfHdrMode(u32 hdrMode);
    const LuminanceReadback& readback() const { return mReadback; }

    // ---- published members
    u32 mToneMapType = 1;
    RkHermiteCurve mAdjustCurve;
    f32 mMidGray = 0.18f;
    f32 mMinLuminance = 0.1f;
    f32 mMaxLuminance = 50.0f;
    f32 mBtSensitivity = 0.05f;
    f32 mDkSensitivity = 0.05f;
    f32 mCenterRegion = 0.5f;
    f32 mCenterWeight = 0.5f;
    f32 mAvgLuminance[kViewports];
    f32 mCurLuminance[kViewports];
    f32 mToneMapFactor[kViewports];

protected:
    void render(FilterDraw& draw) override;
    u32 keyPass() const override { return PASS_PREFILTER; }
    u32 keyPriority() const override { return kPriority; }

private:
    void publish(bool active);
    void reduce(FilterDraw& draw, cTrans::Texture* from, f32 x, f32 y, f32 width, f32 height, cTrans::Texture* to);

    LuminanceReadback mReadback;
    FilterTexture mLogScene{FilterTexture::POOL, "uToneMapControl", "LogScene"};
    FilterTexture mLogScene64{FilterTexture::POOL, "uToneMapControl", "LogScene64"};
    FilterTexture mLogScene16{FilterTexture::POOL, "uToneMapControl", "LogScene16"};
    FilterTexture mLogScene4{FilterTexture::POOL, "uToneMapControl", "LogScene4"};
    FilterTexture mLogScene4C{FilterTexture::POOL, "uToneMapControl", "LogScene4C"};
    u32 mCopiedFrame = ~0u; // the frame whose read-back copy is recorded
    bool mPublished = false;
};
