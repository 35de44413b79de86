/*
 * Renders depth of field in three stages on pooled textures scaled by the quality level. First the
 * copied frame and the depth are reduced into a small image with each pixel's circle of confusion.
 * That image is then blurred mBlurCount times, switching back and forth between mSmall and
 * mSmall2. Finally it is merged back into the frame by depth, after a plain copy of the last blur
 * goes to mAccumulate. One lambda sets the cleaned-up focus, range and lens values for both the
 * reduction and the merge, so both passes see the same values.
 */
#include "filter/dof_filter.h"

#include <algorithm>
#include <cmath>

#include "filter/filter_data.h"
#include "filter/filter_quality.h"
#include "filter/filter_taps.h"
#include "filter/filter_texture_view.h"
#include "foundation/math_scalar.h"
#include "render/camera_viewport.h"
#include "render/textures/texture_resource.h"
#include "resource/resource_property.h"

RK_REGISTER_CLASS(uDOFFilter, uFilter)

namespace {

f32 finiteOr(f32 v, f32 fallback) { return std::isfinite(v) ? v : fallback; }

// Taps over the unit disc: a centred ring pattern of `count` (the golden angle spiral).
void discTaps(u32 count, f32 radiusX, f32 radiusY, FilterTaps& out)
{
    out.count = 0;
    count = std::min(count, FilterTaps::kMax);
    for (u32 i = 0; i < count; ++i) {
        const f32 r = std::sqrt((f32(i) + 0.5f) / f32(count));
        const f32 a = f32(i) * 2.39996323f;
        const f32 x = r * std::cos(a), y = r * std::sin(a);
        out.add(x * radiusX, y * radiusY, 1.0f);
        out.offsets[i][2] = x;
        out.offsets[i][3] = y;
    }
}

} // namespace

uDOFFilter::~uDOFFilter() { filterRelease(mpDiaphragm); }

void uDOFFilter::render(FilterDraw& draw)
{
    const RenderSceneImage& scene = draw.scene();
    const CameraViewport* viewport = viewportOf(draw);
    // Depth must have been drawn this frame, which sceneImages() requests. The viewport must exist
    // because setCoc reads its camera.
    if (!(scene.drawn & SCENE_IMAGE_DEPTH) || !usable(scene.depth) || !viewport) {
        skip("the depth image");
        return;
    }
    if (mpDiaphragm && !usable(mpDiaphragm->deviceTexture())) {
        skip("the diaphragm texture");
        return;
    }
    const FilterQualityLevel& q = filterQualityLevel();
    const RdFormat format = scene.color->format();
    cTrans::Texture* small = mSmall.getScaled(q.dofImageScale, format);
    cTrans::Texture* small2 = mSmall2.getScaled(q.dofImageScale, format);
    cTrans::Texture* accumulate = mAccumulate.getScaled(q.dofImageScale, format);
    if (!small || !small2 || !accumulate) {
        skip("a blur image (the temporary texture pool is full)");
        return;
    }
    // The merge draws into the frame, so the sharp scene is read from this copy.
    cTrans::Texture* color = draw.copyFrame();
    const f32 focus = std::max(finiteOr(mFocal, 4.0f), 1e-3f);
    // Near is held at or below the focus and far at or above it, so mNear 5 with focus 4 is sent
    // as 4. The blur limits are clamped to 0..1, the aperture to at least 0 and the focal length
    // to at least 1e-4.
    auto setCoc = [&] {
        draw.setCamera(*viewport);
        draw.set(FilterParam::Param0, focus, std::min(finiteOr(mNear, 1.0f), focus), std::max(finiteOr(mFar, 12.0f), focus),
                 mType == TYPE_LENS ? 1.0f : 0.0f);
        draw.set(FilterParam::Param1, std::clamp(finiteOr(mNearBlurLimit, 1.0f), 0.0f, 1.0f),
                 std::clamp(finiteOr(mFarBlurLimit, 1.0f), 0.0f, 1.0f), finiteOr(mCoCScale, 1.0f), finiteOr(mCoCBias, 0.0f));
        draw.set(FilterParam::Param2, std::max(finiteOr(mAperture, 2.8f), 0.0f), std::max(finiteOr(mFocalLength, 0.05f), 1e-4f));
    };

    // The small image with its circle of confusion.
    draw.mapRegion();
    draw.toTexture(small);
    draw.use(FilterTechnique::DOF, 0);
    draw.sampler(FilterParam::Linear0, color);
    draw.sampler(FilterParam::Point0, scene.depth);
    {
        // The four texels of the scene a small pixel covers at half size (the corners of a
        // quarter's 4 x 4 block otherwise).
        const f32 spread = q.dofImageScale < 0.5f ? 1.0f : 0.5f;
        // With a 1280-wide copy at scale 0.5, tw = 0.5 / 1280, so the four taps land half a scene
        // texel from the centre.
        const f32 tw = spread / f32(color->mWidth), th = spread / f32(color->mHeight);
        FilterTaps taps;
        for (f32 y : {-th, th})
            for (f32 x : {-tw, tw})
                taps.add(x, y, 0.25f);
        taps.set(draw);
    }
    setCoc();
    draw.quad();

    // The blur, repeated.
    const f32 pixels = std::clamp(finiteOr(mBlurSize, 10.0f), 0.0f, 64.0f) * f32(draw.renderWidth()) / 1280.0f;
    // At 1920 x 1080 and 15 pixels, rx ≈ 0.0078 and ry ≈ 0.0139 in texture coordinates.
    const f32 rx = pixels / f32(draw.renderWidth()), ry = pixels / f32(draw.renderHeight());
    const bool diaphragm = mpDiaphragm != nullptr;
    const u32 variation = FilterDraw::variation(FilterTechnique::DOF, {diaphragm ? "Diaphragm" : "Disc"});
    cTrans::Texture* from = small;
    const u32 count = std::clamp(mBlurCount, 1u, 4u);
    for (u32 i = 0; i < count; ++i) {
        if (mBlurType == BLUR_GAUSSIAN) {
            // Each repetition runs a horizontal then a vertical pass. The tap count is made odd
            // with | 1, and the width is multiplied by dofImageScale because the passes run on the
            // small texture.
            for (const bool across : {true, false}) {
                cTrans::Texture* to = from == small ? small2 : small;
                draw.toTexture(to);
                draw.use(FilterTechnique::DOF, 3);
                draw.sampler(FilterParam::Linear0, from);
                FilterTaps::gaussian(q.dofTaps | 1u, pixels * q.dofImageScale, across ? 1.0f / f32(from->mWidth) : 0.0f,
                                     across ? 0.0f : 1.0f / f32(from->mHeight))
                    .set(draw);
                draw.quad();
                from = to;
            }
            continue;
        }
        // Reading from one small texture and writing to the other keeps a pass from sampling its
        // own target.
        cTrans::Texture* to = from == small ? small2 : small;
        draw.toTexture(to);
        draw.use(FilterTechnique::DOF, 1, variation);
        draw.sampler(FilterParam::Linear0, from);
        if (diaphragm)
            draw.sampler(FilterParam::Linear1, mpDiaphragm->deviceTexture());
        FilterTaps taps;
        // Each repetition uses rx / count; with mBlurCount 2, each disc pass takes half the
        // radius.
        discTaps(q.dofTaps, rx / f32(count), ry / f32(count), taps);
        draw.set(FilterParam::SampleOffsets, &taps.offsets[0][0], taps.count);
        draw.set(FilterParam::Param3, f32(taps.count), 0.0f, 0.0f, 0.0f);
        draw.quad();
        from = to;
    }
    // Kept for the tools: the blurred image.
    draw.toTexture(accumulate);
    draw.use(FilterTechnique::DOF, 3);
    draw.sampler(FilterParam::Linear0, from);
    // A single centred tap of weight 1 in technique pass 3 turns the pass into a plain copy of the
    // final blur.
    FilterTaps one;
    one.add(0, 0, 1.0f);
    one.set(draw);
    draw.quad();

    // The merge.
    draw.toFrame();
    draw.mapRegion();
    draw.use(FilterTechnique::DOF, 2);
    draw.sampler(FilterParam::Linear0, color);
    // from is whichever small texture the last pass wrote, which depends on whether the pass count
    // was odd or even.
    draw.sampler(FilterParam::Linear1, from);
    draw.sampler(FilterParam::Point0, scene.depth);
    setCoc();
    // A Gaussian keeps the encoded blur in alpha, not the spread of foreground blur.
    draw.set(FilterParam::Param3, 0.0f, mBlurType == BLUR_GAUSSIAN ? 0.0f : std::max(finiteOr(mLowCoCScale, 1.0f), 0.0f),
             0.0f, 0.0f);
    draw.set(FilterParam::Color0, &mGradateColor.x, 1);
    draw.quad();
}

void uDOFFilter::addProperties(RkPropertyList& list)
{
    uFilter::addProperties(list);
    list.add("mType", RK_PT_U32, &mType, this);
    list.addGroup("Bluring");
    list.add("mBlurType", RK_PT_U32, &mBlurType, this);
    list.add("mBlurSize", RK_PT_F32, &mBlurSize, this);
    list.add("mGradateColor", RK_PT_FLOAT4, &mGradateColor, this);
    list.add("mBlurCount", RK_PT_U32, &mBlurCount, this);
    list.addGroupEnd();
    list.addGroup("Depth of field");
    list.add("mNearBlurLimit", RK_PT_F32, &mNearBlurLimit, this);
    list.add("mFarBlurLimit", RK_PT_F32, &mFarBlurLimit, this);
    list.add("mFocal", RK_PT_F32, &mFocal, this);
    list.add("mNear", RK_PT_F32, &mNear, this);
    list.add("mFar", RK_PT_F32, &mFar, this);
    list.addGroupEnd();
    list.addGroup("Details");
    list.add("mAperture", RK_PT_F32, &mAperture, this);
    list.add("mFocalLength", RK_PT_F32, &mFocalLength, this);
    list.add("mCoCScale", RK_PT_F32, &mCoCScale, this);
    list.add("mCoCBias", RK_PT_F32, &mCoCBias, this);
    list.add("mLowCoCScale", RK_PT_F32, &mLowCoCScale, this);
    list.addGroupEnd();
    list.addGroup("GS DOF");
    filterAddTextureView<uDOFFilter, &uDOFFilter::mAccumulate>(list, "mpTempAccTexture", this);
    rkAddResourceMember(list, "mpDiaphragm", &mpDiaphragm, this);
    list.addGroupEnd();
}
