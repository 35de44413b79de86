/*
 * Draws depth-based fog over the frame in one pass. The filter asks for the scene's depth image
 * and skips itself when that image was not drawn or is unusable, or when no camera viewport is
 * found. Otherwise it picks the technique variation for mType and binds depth and the camera. It
 * packs the depth range, density, height band and ease curve into Param0 and Param1 and the colour
 * into Color0, then blends one quad onto the frame through mBlend.
 */
#include "filter/color_fog_filter.h"

#include <algorithm>
#include <cmath>

#include "foundation/property.h"
#include "render/camera_viewport.h"

RK_REGISTER_CLASS(uColorFogFilter, uFilter)

namespace {

f32 finiteOr(f32 v, f32 fallback) { return std::isfinite(v) ? v : fallback; }

} // namespace

void uColorFogFilter::render(FilterDraw& draw)
{
    const RenderSceneImage& scene = draw.scene();
    const CameraViewport* viewport = viewportOf(draw);
    if (!(scene.drawn & SCENE_IMAGE_DEPTH) || !usable(scene.depth) || !viewport) {
        skip("the depth image");
        return;
    }
    static const char* const kTypes[] = {"Linear", "Exp", "Exp2"};
    draw.toFrame();
    draw.mapRegion();
    draw.blend(mBlend.word());
    if (!draw.use(FilterTechnique::Standard, 1,
                  FilterDraw::variation(FilterTechnique::Standard, {kTypes[std::min(mType, u32(TYPE_EXP2))]})))
        return;
    draw.sampler(FilterParam::Point0, scene.depth);
    draw.setCamera(*viewport);
    const f32 start = finiteOr(mDepthStart, 0.0f);
    // The height fade is turned on only when mHeightEnd lies above mHeightStart; the defaults of 0
    // and 0 leave it off.
    const bool height = finiteOr(mHeightEnd, 0.0f) > finiteOr(mHeightStart, 0.0f);
    // The end is kept at least 0.001 past the start, so equal values such as 5 and 5 become 5 and
    // 5.001, and the linear span is never zero. Density is made non-negative.
    draw.set(FilterParam::Param0, start, std::max(finiteOr(mDepthEnd, start), start + 1e-3f),
             std::max(finiteOr(mDensity, 0.0f), 0.0f), height ? 1.0f : 0.0f);
    draw.set(FilterParam::Param1, finiteOr(mHeightStart, 0.0f), finiteOr(mHeightEnd, 0.0f), finiteOr(mEaseCurve.p1, 0.0f),
             finiteOr(mEaseCurve.p2, 1.0f));
    // The fog's colour in the scene's stored units.
    draw.set(FilterParam::Color0, mColor.x / scene.range, mColor.y / scene.range, mColor.z / scene.range,
             std::clamp(finiteOr(mColor.w, 1.0f), 0.0f, 1.0f));
    draw.quad();
}

void uColorFogFilter::addProperties(RkPropertyList& list)
{
    uFilter::addProperties(list);
    mBlend.addProperties(list, this);
    list.add("mType", RK_PT_U32, &mType, this);
    list.add("mColor", RK_PT_FLOAT4, &mColor, this);
    list.add("mDepthStart", RK_PT_F32, &mDepthStart, this);
    list.add("mDepthEnd", RK_PT_F32, &mDepthEnd, this);
    list.addGroup("Ease");
    list.add("mEaseCurve", RK_PT_EASECURVE, &mEaseCurve, this);
    list.addGroupEnd();
    list.addGroup("Exp/Exp2");
    list.add("mDensity", RK_PT_F32, &mDensity, this);
    list.addGroupEnd();
    list.addGroup("Height");
    list.add("mHeightStart", RK_PT_F32, &mHeightStart, this);
    list.add("mHeightEnd", RK_PT_F32, &mHeightEnd, this);
    list.addGroupEnd();
}
