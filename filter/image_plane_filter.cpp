/*
 * uImagePlaneFilter::render chooses its source: the render system's cached frame texture when
 * mRestoreFrame is set, otherwise mpTexture's device texture. If that source is not usable it
 * skips with a message; otherwise it draws one ImagePlane quad into the frame, passing position,
 * scale, angle, tint and the tone-map range as shader parameters. addProperties exposes every
 * member to the tools.
 */
#include "filter/image_plane_filter.h"

#include <cmath>

#include "filter/filter_data.h"
#include "foundation/math_scalar.h"
#include "foundation/property.h"
#include "render/render_system.h"
#include "render/textures/texture_resource.h"
#include "resource/resource_property.h"

RK_REGISTER_CLASS(uImagePlaneFilter, uFilter)

namespace {

// Non-finite members fall back to neutral values, so a NaN from the tools cannot reach the shader.
f32 finiteOr(f32 v, f32 fallback) { return std::isfinite(v) ? v : fallback; }

} // namespace

uImagePlaneFilter::~uImagePlaneFilter() { filterRelease(mpTexture); }

void uImagePlaneFilter::render(FilterDraw& draw)
{
    sRender* render = sRender::sInstance;
    // There is no frame source without mRestoreFrame or without a render system.
    cTrans::TextureBase* frame = mRestoreFrame && render ? render->frameTargets().mpCacheFrameTexture : nullptr;
    RdTexture* picture = mpTexture ? mpTexture->deviceTexture() : nullptr;
    if (mRestoreFrame ? !usable(frame) : !usable(picture)) {
        skip(mRestoreFrame ? "the stored frame" : "the picture (mpTexture)");
        return;
    }
    const RenderSceneImage& scene = draw.scene();
    // A 320 x 180 region gives 1.777.
    const f32 regionAspect = f32(scene.region.width()) / f32(scene.region.height());
    // Scale in units of the viewport's height; the picture's own shape when asked to keep it.
    f32 sx = finiteOr(mScale[0], 1.0f), sy = finiteOr(mScale[1], 1.0f);
    if (mRegionAdjust) {
        const f32 w = mRestoreFrame ? f32(frame->mWidth) : f32(picture->width());
        const f32 h = mRestoreFrame ? f32(frame->mHeight) : f32(picture->height());
        // The scale is made to match the picture's own shape: a square picture at scale 0.5 keeps
        // sx at 0.5, which covered 90 x 90 pixels in a 320 x 180 view.
        sx *= h > 0.0f ? w / h : 1.0f;
    } else {
        // Stretched to the region's shape: a scale of 1 becomes 1.777 for a 320 x 180 region.
        sx *= regionAspect;
    }
    draw.toFrame();
    draw.blend(mBlend.word());
    // When the technique cannot be used the filter returns without counting a skip.
    if (!draw.use(FilterTechnique::ImagePlane, 0))
        return;
    if (mRestoreFrame)
        draw.sampler(FilterParam::Linear0, frame);
    else
        draw.sampler(FilterParam::Linear0, picture);
    draw.set(FilterParam::Param0, finiteOr(mPos[0], 0.0f), finiteOr(mPos[1], 0.0f), sx, sy);
    // Degrees are turned into radians, and the region's aspect goes with them.
    draw.set(FilterParam::Param1, finiteOr(mAngle, 0.0f) * kRkPi / 180.0f, regionAspect, 0.0f, 0.0f);
    // Dividing by scene.range scales the picture down so it keeps its own brightness after
    // mapping.
    draw.set(FilterParam::Param2, 1.0f / scene.range, 0.0f, 0.0f, 0.0f);
    draw.set(FilterParam::Color0, &mColor.x, 1);
    draw.quad();
}

void uImagePlaneFilter::addProperties(RkPropertyList& list)
{
    uFilter::addProperties(list);
    list.add("mSrcBlend", RK_PT_U32, &mBlend.mSrcBlend, this);
    list.add("mDstBlend", RK_PT_U32, &mBlend.mDstBlend, this);
    list.add("mBlendOp", RK_PT_U32, &mBlend.mBlendOp, this);
    list.add("mColor", RK_PT_FLOAT4, &mColor, this);
    list.add("mRegionAdjust", RK_PT_BOOL, &mRegionAdjust, this);
    list.add("mRestoreFrame", RK_PT_BOOL, &mRestoreFrame, this);
    rkAddResourceMember(list, "mpTexture", &mpTexture, this);
    list.add("mPos", RK_PT_FLOAT2, &mPos, this);
    list.add("mScale", RK_PT_FLOAT2, &mScale, this);
    list.add("mAngle", RK_PT_F32, &mAngle, this);
}
