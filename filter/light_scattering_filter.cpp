/*
 * uLightScatteringFilter::render needs the scene's depth image and a viewport. Without them it
 * skips. With them it copies the frame, then draws one LightScattering quad back into it over the
 * mapped region. The quad samples the copied colour and the depth. Scattering amounts, the
 * normalised sun direction, the quality level's step count and the sun colour go in as parameters.
 */
#include "filter/light_scattering_filter.h"

#include <algorithm>
#include <cmath>

#include "filter/filter_quality.h"
#include "foundation/property.h"
#include "render/camera_viewport.h"

RK_REGISTER_CLASS(uLightScatteringFilter, uFilter)

namespace {

f32 finiteOr(f32 v, f32 fallback) { return std::isfinite(v) ? v : fallback; }

} // namespace

void uLightScatteringFilter::render(FilterDraw& draw)
{
    const RenderSceneImage& scene = draw.scene();
    const CameraViewport* viewport = viewportOf(draw);
    // The depth has to be drawn this frame and be usable, and a viewport is needed to set up the
    // camera.
    if (!(scene.drawn & SCENE_IMAGE_DEPTH) || !usable(scene.depth) || !viewport) {
        skip("the depth image");
        return;
    }
    // The frame is copied before it is targeted, since the pass reads the colour it writes over.
    cTrans::Texture* color = draw.copyFrame();
    draw.toFrame();
    draw.mapRegion();
    if (!draw.use(FilterTechnique::LightScattering, 0))
        return;
    draw.sampler(FilterParam::Linear0, color);
    draw.sampler(FilterParam::Point0, scene.depth);
    draw.setCamera(*viewport);
    // Scattering amounts are kept at zero or above and the blend factor within 0 to 1;
    // mMeiDirective is passed with only its finiteness checked.
    draw.set(FilterParam::Param0, std::max(finiteOr(mRaylieghScattering, 0.0f), 0.0f),
             std::max(finiteOr(mMeiScattering, 0.0f), 0.0f), finiteOr(mMeiDirective, 0.0f),
             std::clamp(finiteOr(mBlendFactor, 0.0f), 0.0f, 1.0f));
    RkVec3 sun{finiteOr(mSunDir.x, 0.0f), finiteOr(mSunDir.y, 1.0f), finiteOr(mSunDir.z, 0.0f)};
    const f32 length = std::sqrt(sun.x * sun.x + sun.y * sun.y + sun.z * sun.z);
    // A direction of zero or near-zero length cannot be normalised and is replaced by straight up.
    if (length > 1e-6f)
        sun = {sun.x / length, sun.y / length, sun.z / length};
    else
        sun = {0, 1, 0};
    draw.set(FilterParam::Param1, sun.x, sun.y, sun.z, f32(filterQualityLevel().scatteringSteps));
    // The sun's light in the scene's stored units.
    const f32 strength = std::max(finiteOr(mSunColor.w, 0.0f), 0.0f) / scene.range;
    draw.set(FilterParam::Color0, mSunColor.x, mSunColor.y, mSunColor.z, strength);
    draw.quad();
}

void uLightScatteringFilter::addProperties(RkPropertyList& list)
{
    uFilter::addProperties(list);
    list.addGroup("Scattering");
    list.add("mRaylieghScattering", RK_PT_F32, &mRaylieghScattering, this);
    list.add("mMeiScattering", RK_PT_F32, &mMeiScattering, this);
    list.add("mBlendFactor", RK_PT_F32, &mBlendFactor, this);
    list.add("mMeiDirective", RK_PT_F32, &mMeiDirective, this);
    list.add("mSunColor", RK_PT_FLOAT4, &mSunColor, this);
    list.add("mSunDir", RK_PT_VECTOR3, &mSunDir, this);
    list.addGroupEnd();
}
