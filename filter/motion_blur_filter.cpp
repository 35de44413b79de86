/*
 * Renders motion blur in up to three passes of the MotionBlur technique. Pass 0 writes each
 * pixel's movement into a pooled half-float texture, using depth, the camera and, when allowed,
 * the velocity image. Pass 1 runs only at quality levels with neighbourMax: it writes the longest
 * movement found over a grid of taps into a second texture. Pass 2 blurs a copy of the frame along
 * the movement, back into the frame. Pixel limits are scaled from a 1280-wide picture to the
 * render width, and every property goes through finiteOr, so a non-finite value falls back to a
 * default.
 */
#include "filter/motion_blur_filter.h"

#include <algorithm>
#include <cmath>

#include "filter/filter_quality.h"
#include "filter/filter_taps.h"
#include "filter/filter_texture_view.h"
#include "render/camera_viewport.h"

RK_REGISTER_CLASS(uMotionBlurFilter, uFilter)

namespace {

f32 finiteOr(f32 v, f32 fallback) { return std::isfinite(v) ? v : fallback; }

} // namespace

// Asks for no scene images at all when the quality turns the blur off, and for velocity only when
// mStretchBlur can use it.
u32 uMotionBlurFilter::sceneImages() const
{
    if (motionBlurQualityLevel().samples == 0)
        return 0;
    return SCENE_IMAGE_DEPTH | (mStretchBlur ? SCENE_IMAGE_VELOCITY : 0u);
}

void uMotionBlurFilter::render(FilterDraw& draw)
{
    const MotionBlurQualityLevel& q = motionBlurQualityLevel();
    if (q.samples == 0)
        return; // switched off by the user
    const RenderSceneImage& scene = draw.scene();
    const CameraViewport* viewport = viewportOf(draw);
    if (!(scene.drawn & SCENE_IMAGE_DEPTH) || !usable(scene.depth) || !viewport) {
        skip("the depth image");
        return;
    }
    // Object movement is used only when the velocity image was really drawn and is usable.
    // Otherwise pass 0 gets depth in both sampler slots and Param1.w is 0.
    const bool objects = mStretchBlur && (scene.drawn & SCENE_IMAGE_VELOCITY) && usable(scene.velocity);
    cTrans::Texture* velocity = mVelocity.getScaled(q.velocityScale, RdFormat::A16B16G16R16F);
    cTrans::Texture* spread = q.neighbourMax ? mSpread.getScaled(q.velocityScale, RdFormat::A16B16G16R16F) : nullptr;
    if (!velocity || (q.neighbourMax && !spread)) {
        skip("the movement image (no float render targets, or the temporary texture pool is full)");
        return;
    }
    // Pixel limits are given for a 1280-wide picture: at a render width of 1920, reference is 1.5,
    // so mFBLimit 24 becomes 36 pixels.
    const f32 reference = f32(draw.renderWidth()) / 1280.0f;
    // Taken before any pass draws into the frame, so pass 2 samples the picture without blur.
    cTrans::Texture* color = draw.copyFrame();

    // Each pixel's movement, in pixels of the frame.
    draw.mapRegion();
    draw.toTexture(velocity);
    draw.use(FilterTechnique::MotionBlur, 0);
    draw.sampler(FilterParam::Point0, scene.depth);
    draw.sampler(FilterParam::Point1, objects ? scene.velocity : scene.depth);
    draw.setCamera(*viewport);
    // Limits are floored at 0 before scaling, so a negative setting gives a zero limit. The last
    // value is 0 when mDisableCamera switches camera movement off.
    draw.set(FilterParam::Param0, finiteOr(mFBScale, 1.0f), std::max(finiteOr(mFBLimit, 0.0f), 0.0f) * reference,
             finiteOr(mFBDepthBias, 0.0f), mDisableCamera ? 0.0f : 1.0f);
    draw.set(FilterParam::Param1, finiteOr(mSBScale, 1.0f), std::max(finiteOr(mSBLimit, 0.0f), 0.0f) * reference,
             finiteOr(mSBDepthBias, 0.0f), objects ? 1.0f : 0.0f);
    draw.set(FilterParam::Param2, f32(draw.renderWidth()), f32(draw.renderHeight()), finiteOr(mDepthLimit, 1e30f), 0.0f);
    draw.quad();

    cTrans::Texture* longest = velocity;
    if (spread) {
        // The longest movement over a grid of taps mI2GLimite pixels across.
        const f32 radius = std::clamp(finiteOr(mI2GLimite, 0.0f), 0.0f, 128.0f) * reference;
        draw.toTexture(spread);
        draw.use(FilterTechnique::MotionBlur, 1);
        draw.sampler(FilterParam::Point0, velocity);
        FilterTaps taps = FilterTaps::grid(4, 2.0f * radius / f32(draw.renderWidth()), 2.0f * radius / f32(draw.renderHeight()));
        draw.set(FilterParam::SampleOffsets, &taps.offsets[0][0], taps.count);
        draw.set(FilterParam::Param3, f32(taps.count), finiteOr(mI2GDepthLimite, 1e30f), 0.0f, 0.0f);
        draw.quad();
        // Pass 2 reads the longest movement from the spread texture, or from velocity itself when
        // pass 1 did not run.
        longest = spread;
    }

    draw.toFrame();
    // Pass 2 covers the scene region of the frame again, like pass 0.
    draw.mapRegion();
    draw.use(FilterTechnique::MotionBlur, 2);
    draw.sampler(FilterParam::Linear0, color);
    draw.sampler(FilterParam::Point0, velocity);
    draw.sampler(FilterParam::Point1, longest);
    draw.set(FilterParam::Param3, f32(q.samples), 1.0f / f32(draw.renderWidth()), 1.0f / f32(draw.renderHeight()),
             std::max(finiteOr(mI2GDepthBias, 0.3f), 1e-3f));
    draw.quad();
}

void uMotionBlurFilter::addProperties(RkPropertyList& list)
{
    uFilter::addProperties(list);
    using M = uMotionBlurFilter;
    list.addGroup("Common");
    list.add("mStretchBlur", RK_PT_BOOL, &mStretchBlur, this);
    list.add("mDepthLimit", RK_PT_F32, &mDepthLimit, this);
    list.add("mDisableCamera", RK_PT_BOOL, &mDisableCamera, this);
    list.addGroupEnd();
    list.addGroup("FullScene Blur");
    list.add("mFBLimit", RK_PT_F32, &mFBLimit, this);
    list.add("mFBScale", RK_PT_F32, &mFBScale, this);
    list.add("mFBDepthBias", RK_PT_F32, &mFBDepthBias, this);
    list.addGroupEnd();
    list.addGroup("Stretch Blur");
    list.add("mSBLimit", RK_PT_F32, &mSBLimit, this);
    list.add("mSBScale", RK_PT_F32, &mSBScale, this);
    list.add("mSBDepthBias", RK_PT_F32, &mSBDepthBias, this);
    list.addGroupEnd();
    list.addGroup("I2G Blur");
    list.add("mI2GLimite", RK_PT_F32, &mI2GLimite, this);
    list.add("mI2GDepthBias", RK_PT_F32, &mI2GDepthBias, this);
    list.add("mI2GDepthLimite", RK_PT_F32, &mI2GDepthLimite, this);
    list.addGroupEnd();
    // The two work textures are listed as properties under the names mpVelocityMap and
    // mpTempTexture.
    filterAddTextureView<M, &M::mVelocity>(list, "mpVelocityMap", this);
    filterAddTextureView<M, &M::mSpread>(list, "mpTempTexture", this);
}
