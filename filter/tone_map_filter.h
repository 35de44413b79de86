#pragma once
// uToneMapFilter: the scene in linear light brought to the display, with glare.
//
// The exposure comes from the viewport's tone-map factor (uToneMapControl measures and adapts
// it), or from mManualLuminance with "EnableManual": exposure = mMiddleGray x factor, or
// mMiddleGray / mManualLuminance, held within [mMinLimit, mMaxLimit] and, with mPerFrame above
// 1, averaged over that many frames. The exposed scene is compressed (Reinhard; with
// "EnableMaxLuminance" the exposed luminance mManualMaxLuminance shows as white), shifted
// towards blue in the dark with "BlueShift", and shown through the display response
// "system\filter\ToneMapResponse".
//
// Glare, on quarter-size images: each stage (bloom, star, ghost) starts with a bright pass of
// the scene (exposed first when its "...ToneMap" switch is on) above its threshold, compressed
// into 0..1 by its offset: b / (offset + b). Bloom is blurred twice over; a star is a set of
// lines, each drawn in passes of taps along its direction that reach farther every pass; ghosts
// are the bright image scaled and mirrored about the centre, masked by "system\filter\GhostMask".
// The stages are added after the compression, weighted by their scales times the glare
// strength of the glare type. With bit 7 (after-image) a trace of bright light fades over time.
//
// Switches (bits of mFlags) and glare types: filter/glare_tables.h and the table below.
#include "filter/filter.h"
#include "filter/filter_texture.h"
#include "filter/glare_tables.h"
#include "foundation/math_vector.h"

class rTexture;

class uToneMapFilter : public uFilter {
    RK_CLASS(uToneMapFilter)

public:
    enum : u32 {
        FLAG_TONE_MAPPING = 1u << 0,
        FLAG_MANUAL = 1u << 1,
        FLAG_MAX_LUMINANCE = 1u << 2,
        FLAG_LOG_LUMINANCE = 1u << 3,  // the exposure follows the measured luminance
        FLAG_BLOOM = 1u << 4,
        FLAG_GHOST = 1u << 5,
        FLAG_STAR = 1u << 6,
        FLAG_AFTER_IMAGE = 1u << 7,
        FLAG_BLOOM_TONE_MAP = 1u << 8, // the stage's bright pass reads the exposed scene
        FLAG_GHOST_TONE_MAP = 1u << 9,
        FLAG_STAR_TONE_MAP = 1u << 10,
        FLAG_BLUE_SHIFT = 1u << 11,
    };

    struct StarLine {
        u32 passes = 0;
        f32 length = 0.0f, attenuation = 0.0f, angle = 0.0f; // angle in radians
    };

    uToneMapFilter();
    ~uToneMapFilter() override;
    // Loads the ghost mask and the display response.
    void init() override;
    void move() override;
    void addProperties(RkPropertyList& list) override;

    bool flag(u32 bit) const { return mFlags & bit; }
    void setFlag(u32 bit, bool on) { mFlags = on ? mFlags | bit : mFlags & ~bit; }
    // Copies the glare type's row into the glare settings and switches the stages it uses on
    // (never off); the after-image switch follows its strength.
    void applyGlareType();
    // Sets the star type and makes its lines again.
    void setStarType(u32 type);
    u32 starType() const { return mStarType; }
    const StarLine* starLines(u32* count) const;
    void loadGhostSet(const GhostEntry (&set)[kGhosts]);
    // The exposure the filter applies in a viewport with this tone-map factor (before the
    // averaging of mPerFrame).
    f32 exposure(f32 toneMapFactor, bool viewportToneMapped) const;

    // ---- published members
    u32 mFlags = FLAG_TONE_MAPPING | FLAG_MAX_LUMINANCE | FLAG_LOG_LUMINANCE;
    f32 mManualLuminance = 0.18f;
    f32 mManualMaxLuminance = 2.0f;
    u32 mClearColor = 0xFFFF0000;
    u32 mPerFrame = 3;
    f32 mElapsedTime = 0.1f;
    f32 mMiddleGray = 0.18f;
    f32 mMinLimit = 0.05f;
    f32 mMaxLimit = 1.0f;
    u32 mGlareType = 1;
    // The glare settings a type's row is copied into (its strength stays with the row).
    f32 glareStrength() const;
    f32 mBloomScale = 0.0f, mGhostScale = 0.0f, mGhostDistortion = 0.0f, mStarScale = 0.0f;
    f32 mStarInclination = 0.0f; // radians
    f32 mChromaticAberration = 0.0f;
    f32 mAfterImageSensitivity = 0.0f, mAfterImageRatio = 0.0f, mAfterImageStrength = 0.0f;
    f32 mBloomLuminanceThreshold = 0.0f, mBloomThreshold = 2.0f, mBloomOffset = 1.0f, mBloomDispersion = 2.0f;
    RkVec4 mBloomColor{1, 1, 1, 1};
    f32 mGhostLuminanceThreshold = 0.0f, mGhostThreshold = 3.0f, mGhostOffset = 2.0f;
    RkVec4 mGhostColor{1, 1, 1, 1};
    rTexture* mpGhostMask = nullptr;
    f32 mGhostScaling[kGhosts] = {};
    RkVec4 mGhostColors[kGhosts];
    f32 mStarLuminanceThreshold = 0.0f, mStarThreshold = 4.0f, mStarOffset = 1.0f;
    RkVec4 mStarColor{1, 1, 1, 1};
    f32 mStarLength = 1.0f;
    RkVec3 mInfiniteDir{0, 1, 0};
    bool mCompatibleMode = true; // blue shift by the viewport's adapted luminance, not per pixel

protected:
    u32 sceneImages() const override { return 0; }
    void render(FilterDraw& draw) override;

private:
    // One stage's bright pass into `target`; false when it drew nothing.
    bool brightPass(FilterDraw& draw, cTrans::Texture* scene, cTrans::Texture* target, f32 scale, f32 threshold,
                    f32 offset, f32 luminanceThreshold);
    void blurBloom(FilterDraw& draw, cTrans::Texture* image, cTrans::Texture* scratch);
    void drawStar(FilterDraw& draw, cTrans::Texture* source, cTrans::Texture* star, cTrans::Texture* a,
                  cTrans::Texture* b, f32 angleOffset);
    void drawGhosts(FilterDraw& draw, cTrans::Texture* source, cTrans::Texture* ghost);
    void drawAfterImage(FilterDraw& draw, cTrans::Texture* bright);
    void clearAll(FilterDraw& draw);
    f32 smoothedExposure(u32 viewport, f32 exposure);
    f32 starAngleOffset(const CameraViewport* viewport) const;
    void loadTextures();

    u32 mStarType = 0;
    StarLine mStarLines[kMaxStarLines];
    u32 mStarLineCount = 0;
    bool mClearAverage = false;
    bool mClearAll = false; // "ClearAllRT": the glare images cleared to mClearColor once

    rTexture* mpResponse = nullptr;
    // Pool scratch (render size / 4): "GlareTemp", "GlareTemp2", "Bloom", "Star", "Ghost".
    FilterTexture mGlareTemp{FilterTexture::POOL, "uToneMapFilter", "GlareTemp"};
    FilterTexture mGlareTemp2{FilterTexture::POOL, "uToneMapFilter", "GlareTemp2"};
    FilterTexture mBloom{FilterTexture::POOL, "uToneMapFilter", "Bloom"};
    FilterTexture mStar{FilterTexture::POOL, "uToneMapFilter", "Star"};
    FilterTexture mGhost{FilterTexture::POOL, "uToneMapFilter", "Ghost"};
    // The after-image lasts from frame to frame: two of its own, drawn in turn.
    FilterTexture mAfterImage[2] = {{FilterTexture::OWN, "uToneMapFilter", "AfterImage0"},
                                    {FilterTexture::OWN, "uToneMapFilter", "AfterImage1"}};
    u32 mAfterImageTurn = 0;
    bool mAfterImageFresh = true;
    // The last mPerFrame exposures of each viewport.
    static constexpr u32 kMaxAverage = 16;
    f32 mExposureHistory[8][kMaxAverage] = {};
    u32 mExposureCount[8] = {};
    f32 mFrameSeconds = 1.0f / 30.0f;
};
