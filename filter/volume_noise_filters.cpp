/*
 * Draws animated 3D noise against the scene's depth through variations of the VolumeNoise
 * technique: uVolumeNoiseFilter and uNoiseFogFilter blend a coloured layer onto the frame, and
 * uHazeFilter redraws a copy of the frame with a shimmer. uVolumeNoiseBase holds what they share:
 * it loads the noise texture in init(), advances mTime in move(), and its prepare() checks the
 * inputs and binds depth, noise, camera and movement parameters. Each render() sets the frame as
 * target before calling prepare(), then adds its own Param2 (and, for haze, Param3 and Param4) and
 * draws one quad.
 */
#include "filter/volume_noise_filters.h"

#include <algorithm>
#include <cmath>

#include "filter/filter_data.h"
#include "filter/filter_quality.h"
#include "foundation/property.h"
#include "render/camera_viewport.h"
#include "render/textures/texture_resource.h"
#include "resource/resource_property.h"

RK_REGISTER_CLASS(uVolumeNoiseFilter, uFilter)
RK_REGISTER_CLASS(uNoiseFogFilter, uFilter)
RK_REGISTER_CLASS(uHazeFilter, uFilter)

namespace {

// A non-finite property value is passed on as the fallback instead.
f32 finiteOr(f32 v, f32 fallback) { return std::isfinite(v) ? v : fallback; }

} // namespace

// ---- the common part

uVolumeNoiseBase::~uVolumeNoiseBase() { filterRelease(mpVolumeNoiseTexture); }

void uVolumeNoiseBase::init()
{
    // Loads the default noise texture only when none is set, so one assigned through the
    // mpVolumeNoiseTexture property is kept.
    if (!mpVolumeNoiseTexture)
        mpVolumeNoiseTexture = filterDataTexture(kVolumeNoisePath);
}

void uVolumeNoiseBase::move()
{
    uFilter::move();
    // Each positive, finite delta adds a thirtieth of itself to mTime; fmod keeps it below 3600.
    if (std::isfinite(mDeltaTime) && mDeltaTime > 0.0f)
        mTime = std::fmod(mTime + mDeltaTime / 30.0f, 3600.0f);
}

bool uVolumeNoiseBase::prepare(FilterDraw& draw, const char* kind, f32 textureScale, f32 bias)
{
    const RenderSceneImage& scene = draw.scene();
    const CameraViewport* viewport = viewportOf(draw);
    // Returns false without drawing when depth, viewport or noise texture is missing (each
    // reported through skip()), or silently when the technique cannot be used; Param2 is left to
    // the caller.
    if (!(scene.drawn & SCENE_IMAGE_DEPTH) || !usable(scene.depth) || !viewport) {
        skip("the depth image");
        return false;
    }
    if (!mpVolumeNoiseTexture || !usable(mpVolumeNoiseTexture->deviceTexture())) {
        skip("the volume noise texture");
        return false;
    }
    // The kind string ("Volume", "Fog" or "Haze") picks the variation of the one technique.
    if (!draw.use(FilterTechnique::VolumeNoise, 0, FilterDraw::variation(FilterTechnique::VolumeNoise, {kind})))
        return false;
    draw.sampler(FilterParam::Point0, scene.depth);
    draw.sampler(FilterParam::Shape0, mpVolumeNoiseTexture->deviceTexture());
    draw.setCamera(*viewport);
    // The octave count in w comes from the current filter quality level; a non-finite texture
    // scale becomes 0.1.
    draw.set(FilterParam::Param0, finiteOr(textureScale, 0.1f), finiteOr(bias, 0.0f), mTime,
             f32(filterQualityLevel().noiseOctaves));
    draw.set(FilterParam::Param1, finiteOr(mUVWOffset.x, 0.0f), finiteOr(mUVWOffset.y, 0.0f), finiteOr(mUVWOffset.z, 0.0f),
             finiteOr(mMoveScale, 0.0f));
    // Param3 is the drift velocity: mDirection (1, 0, 0) at mSpeed 2 gives (2, 0, 0, 0).
    const f32 speed = finiteOr(mSpeed, 0.0f);
    draw.set(FilterParam::Param3, finiteOr(mDirection.x, 0.0f) * speed, finiteOr(mDirection.y, 0.0f) * speed,
             finiteOr(mDirection.z, 0.0f) * speed, 0.0f);
    return true;
}

// The noise texture and drift properties shared by all three filters; callers add them inside
// their own group.
void uVolumeNoiseBase::addMovement(RkPropertyList& list)
{
    rkAddResourceMember(list, "mpVolumeNoiseTexture", &mpVolumeNoiseTexture, this);
    list.add("mUVWOffset", RK_PT_VECTOR3, &mUVWOffset, this);
    list.add("mDirection", RK_PT_VECTOR3, &mDirection, this);
    list.add("mSpeed", RK_PT_F32, &mSpeed, this);
    list.add("mMoveScale", RK_PT_F32, &mMoveScale, this);
}

// ---- uVolumeNoiseFilter

void uVolumeNoiseFilter::render(FilterDraw& draw)
{
    draw.toFrame();
    draw.mapRegion();
    draw.blend(mBlend.word());
    if (!prepare(draw, "Volume", mTexScale, mBias))
        return;
    // mDepthCenter is kept at 0.001 or more, even when set to zero or negative; the ease curve's
    // end points fall back to 0 and 1.
    draw.set(FilterParam::Param2, std::max(finiteOr(mDepthCenter, 1.0f), 1e-3f), finiteOr(mEaseCurve.p1, 0.0f),
             finiteOr(mEaseCurve.p2, 1.0f), 0.0f);
    draw.set(FilterParam::Color0, &mColor.x, 1);
    draw.quad();
}

void uVolumeNoiseFilter::addProperties(RkPropertyList& list)
{
    uFilter::addProperties(list);
    list.addGroup("Volume Noise");
    list.add("mColor", RK_PT_FLOAT4, &mColor, this);
    list.add("mTexScale", RK_PT_F32, &mTexScale, this);
    list.add("mBias", RK_PT_F32, &mBias, this);
    list.add("mEaseCurve", RK_PT_EASECURVE, &mEaseCurve, this);
    list.add("mDepthCenter", RK_PT_F32, &mDepthCenter, this);
    addMovement(list);
    list.addGroupEnd();
    mBlend.addProperties(list, this);
}

// ---- uNoiseFogFilter

void uNoiseFogFilter::render(FilterDraw& draw)
{
    draw.toFrame();
    draw.mapRegion();
    draw.blend(mBlend.word());
    if (!prepare(draw, "Fog", mTexScale, mBias))
        return;
    // Depth and height ranges as (start, end, start, end), non-finite ends falling back to 0 and
    // 1.
    draw.set(FilterParam::Param2, finiteOr(mDepthStart, 0.0f), finiteOr(mDepthEnd, 1.0f), finiteOr(mHeightStart, 0.0f),
             finiteOr(mHeightEnd, 1.0f));
    draw.set(FilterParam::Color0, &mColor.x, 1);
    draw.quad();
}

void uNoiseFogFilter::addProperties(RkPropertyList& list)
{
    uFilter::addProperties(list);
    mBlend.addProperties(list, this);
    list.addGroup("Volume Noise");
    list.add("mColor", RK_PT_FLOAT4, &mColor, this);
    list.add("mTexScale", RK_PT_F32, &mTexScale, this);
    list.add("mBias", RK_PT_F32, &mBias, this);
    addMovement(list);
    list.addGroupEnd();
    list.addGroup("Depth");
    list.add("mDepthStart", RK_PT_F32, &mDepthStart, this);
    list.add("mDepthEnd", RK_PT_F32, &mDepthEnd, this);
    list.addGroupEnd();
    list.addGroup("Height");
    list.add("mHeightStart", RK_PT_F32, &mHeightStart, this);
    list.add("mHeightEnd", RK_PT_F32, &mHeightEnd, this);
    list.addGroupEnd();
}

// ---- uHazeFilter

uHazeFilter::~uHazeFilter() { filterRelease(mpHazeSrc); }

void uHazeFilter::render(FilterDraw& draw)
{
    // A missing mask is allowed (Param4 tells the shader), but one that is set and unusable skips
    // the filter before the frame is copied.
    if (mpHazeSrc && !usable(mpHazeSrc->deviceTexture())) {
        skip("the haze mask");
        return;
    }
    // Haze redraws the scene itself, so it samples a copy of the frame instead of blending onto
    // it.
    cTrans::Texture* scene = draw.copyFrame();
    draw.toFrame();
    draw.mapRegion();
    if (!prepare(draw, "Haze", mNoiseTexScale, 0.0f))
        return;
    draw.sampler(FilterParam::Linear0, scene);
    if (mpHazeSrc)
        draw.sampler(FilterParam::Linear1, mpHazeSrc->deviceTexture());
    // The drift again, with the shimmer's size in w: pixels of a 720-line picture, as a part
    // of the region's height.
    const f32 speed = finiteOr(mSpeed, 0.0f);
    // With mHazeScale 7.2 the shimmer size is 0.01, a hundredth of the region's height; this
    // overwrites the Param3 set by prepare().
    draw.set(FilterParam::Param3, finiteOr(mDirection.x, 0.0f) * speed, finiteOr(mDirection.y, 0.0f) * speed,
             finiteOr(mDirection.z, 0.0f) * speed, finiteOr(mHazeScale, 0.0f) / 720.0f);
    draw.set(FilterParam::Param2, finiteOr(mDepthStart, 0.0f), finiteOr(mDepthEnd, 1.0f), finiteOr(mHeightStart, 0.0f),
             finiteOr(mHeightEnd, 1.0f));
    // y is 1 when a mask is bound and z is 1 when mInvSrc is set, otherwise 0.
    draw.set(FilterParam::Param4, finiteOr(mSrcZ, 0.0f), mpHazeSrc ? 1.0f : 0.0f, mInvSrc ? 1.0f : 0.0f, 0.0f);
    draw.quad();
}

// Haze publishes no blend or colour, since it replaces the frame with the shaded copy.
void uHazeFilter::addProperties(RkPropertyList& list)
{
    uFilter::addProperties(list);
    list.addGroup("Volume Noise");
    rkAddResourceMember(list, "mpHazeSrc", &mpHazeSrc, this);
    list.add("mNoiseTexScale", RK_PT_F32, &mNoiseTexScale, this);
    list.add("mInvSrc", RK_PT_BOOL, &mInvSrc, this);
    list.add("mHazeScale", RK_PT_F32, &mHazeScale, this);
    addMovement(list);
    list.addGroupEnd();
    list.addGroup("Depth&Height");
    list.add("mSrcZ", RK_PT_F32, &mSrcZ, this);
    list.add("mDepthStart", RK_PT_F32, &mDepthStart, this);
    list.add("mDepthEnd", RK_PT_F32, &mDepthEnd, this);
    list.add("mHeightStart", RK_PT_F32, &mHeightStart, this);
    list.add("mHeightEnd", RK_PT_F32, &mHeightEnd, this);
    list.addGroupEnd();
}
