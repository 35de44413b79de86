#pragma once
// Filters that move a volume of noise through the world (technique tLwFilterVolumeNoise): the
// noise is sampled at each pixel's world position (from the depth image) times a texture scale,
// offset by mUVWOffset and drifting along mDirection at mSpeed per second; octaves (by
// FilterQuality) drift apart by mMoveScale. The noise volume is mpVolumeNoiseTexture, by default
// "system\filter\VolumeNoise".
//
//   uVolumeNoiseFilter  noise (plus mBias) that thickens with distance up to mDepthCenter
//                       through mEaseCurve, coloured mColor (alpha the strength), over the frame
//                       through the filter's blend
//   uNoiseFogFilter     fog between mDepthStart and mDepthEnd and below mHeightStart (fading out
//                       by mHeightEnd), broken up by the noise
//   uHazeFilter         shimmering air: the scene seen through places moved by the noise's slope
//                       (mHazeScale pixels of a 720-line picture at full), between mDepthStart
//                       and mDepthEnd, below the heights, beyond mSrcZ, and where the mask
//                       mpHazeSrc is white (black with mInvSrc)
#include "filter/filter.h"
#include "foundation/math_vector.h"

class rTexture;

// An "easecurve" property: the two inner control values of a cubic ease from 0 to 1.
struct FilterEaseCurve {
    f32 p1 = 0.0f, p2 = 1.0f;
};

// The part every volume noise filter has. Not a class of the registry: the filters are
// registered under uFilter.
class uVolumeNoiseBase : public uFilter {
public:
    ~uVolumeNoiseBase() override;
    void init() override;
    void move() override;

    rTexture* mpVolumeNoiseTexture = nullptr;
    RkVec3 mUVWOffset{0, 0, 0};
    RkVec3 mDirection{1, 0.2f, 0};
    f32 mSpeed = 0.05f;
    f32 mMoveScale = 0.5f;
    f32 mTime = 0.0f; // seconds

protected:
    u32 sceneImages() const override { return SCENE_IMAGE_DEPTH; }
    // The frame's depth, noise and camera parameters; false (skipped) without them.
    bool prepare(FilterDraw& draw, const char* kind, f32 textureScale, f32 bias);
    void addMovement(RkPropertyList& list);
};

class uVolumeNoiseFilter : public uVolumeNoiseBase {
    RK_CLASS(uVolumeNoiseFilter)

public:
    void addProperties(RkPropertyList& list) override;

    RkVec4 mColor{0.55f, 0.6f, 0.7f, 0.5f};
    f32 mTexScale = 0.015f;
    f32 mBias = -0.2f;
    FilterEaseCurve mEaseCurve{0.0f, 1.0f};
    f32 mDepthCenter = 20.0f;
    FilterBlend mBlend;

protected:
    void render(FilterDraw& draw) override;
};

class uNoiseFogFilter : public uVolumeNoiseBase {
    RK_CLASS(uNoiseFogFilter)

public:
    void addProperties(RkPropertyList& list) override;

    FilterBlend mBlend;
    RkVec4 mColor{0.5f, 0.55f, 0.62f, 0.8f};
    f32 mTexScale = 0.02f;
    f32 mBias = 0.1f;
    f32 mDepthStart = 2.0f, mDepthEnd = 25.0f;
    f32 mHeightStart = 0.0f, mHeightEnd = 2.5f;

protected:
    void render(FilterDraw& draw) override;
};

class uHazeFilter : public uVolumeNoiseBase {
    RK_CLASS(uHazeFilter)

public:
    ~uHazeFilter() override;
    void addProperties(RkPropertyList& list) override;

    rTexture* mpHazeSrc = nullptr;
    f32 mNoiseTexScale = 0.08f;
    bool mInvSrc = false;
    f32 mHazeScale = 4.0f;
    f32 mSrcZ = 1.0f;
    f32 mDepthStart = 3.0f, mDepthEnd = 15.0f;
    f32 mHeightStart = 0.5f, mHeightEnd = 3.0f;

protected:
    void render(FilterDraw& draw) override;
};
