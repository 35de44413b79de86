/*
 * Records one filter's passes on a cTrans recorder. The constructor saves the recorder's pass,
 * priority, blend, draw state and viewport, switches to the filter draw state with blending off,
 * and targets the frame; the destructor returns to the frame if needed and restores what it saved.
 * In between, a filter picks targets, which all go through targetOf, sets the sampling mapping,
 * chooses a technique with use, sets parameters and draws quads. mOnFrame tracks whether the frame
 * is the current target, so copyFrame and the destructor know when to switch back.
 */
#include "filter/filter_draw.h"

#include <algorithm>
#include <cmath>

#include "render/camera_viewport.h"
#include "render/render_screen_quad.h"
#include "render/render_system.h"
#include "render/shader_system.h"
#include "render/shaders/screen_techniques.h"

// Culling off, shifted into its field, plus the colour write mask; no depth flag is included.
const u32 FilterDraw::kDrawState = u32(RdCull::None) << DS_CULL_SHIFT | DS_COLOR_WRITE_MASK;

// Render sizes of 0 are raised to 1, so the divisions in regionIn and mapRegion never divide by
// zero.
FilterDraw::FilterDraw(cTrans& trans, const RenderSceneImage& scene, u32 renderWidth, u32 renderHeight,
                       const RenderScreenQuad& quad)
    : mTrans(trans), mScene(scene), mQuad(quad), mRenderWidth(std::max(renderWidth, 1u)),
      mRenderHeight(std::max(renderHeight, 1u))
{
    // Pass and priority are taken out of the key separately, so the destructor can put each back
    // through its own setter.
    mSavedPass = transKeyPass(trans.key());
    mSavedPriority = trans.key() & TRANS_PRIORITY_MASK;
    mSavedBlend = trans.blend();
    mSavedDrawState = trans.drawState();
    mSavedViewport = trans.viewport();
    mTrans.setDrawState(kDrawState);
    mTrans.setBlend(BLEND_DEFAULT);
    // The frame is the target from the start, matching mOnFrame's initial true.
    toFrame();
}

FilterDraw::~FilterDraw()
{
    // A filter that ended on one of its textures is put back on the frame before the saved state
    // returns, so later drawing lands in the frame with its depth surface.
    if (!mOnFrame)
        toFrame();
    mTrans.setPass(mSavedPass);
    mTrans.setPriority(mSavedPriority);
    mTrans.setBlend(mSavedBlend);
    mTrans.setDrawState(mSavedDrawState);
    mTrans.setViewport(mSavedViewport);
}

RdRect FilterDraw::regionIn(u32 width, u32 height) const
{
    // Example: render 1280 x 720, region {100, 50, 300, 150}, texture 320 x 180 gives sx = sy =
    // 0.25 and {25, 12, 75, 38}. The top-left is floored and the bottom-right ceiled, so partly
    // covered texels stay inside.
    const f64 sx = f64(width) / mRenderWidth, sy = f64(height) / mRenderHeight;
    RdRect r{s32(std::floor(mScene.region.left * sx)), s32(std::floor(mScene.region.top * sy)),
             s32(std::ceil(mScene.region.right * sx)), s32(std::ceil(mScene.region.bottom * sy))};
    r = r.intersected({0, 0, s32(width), s32(height)});
    // A region smaller than one texel of a small texture still covers that texel.
    if (r.right <= r.left)
        r.right = std::min(r.left + 1, s32(width));
    if (r.bottom <= r.top)
        r.bottom = std::min(r.top + 1, s32(height));
    return r;
}

cTrans::Texture* FilterDraw::copyFrame()
{
    // The copy reads the frame, so the frame is made the target first.
    if (!mOnFrame)
        toFrame();
    mTrans.recordResolve(mScene.color, &mScene.region, &mScene.region);
    return mScene.color;
}

void FilterDraw::targetOf(cTrans::TextureBase* texture, const RdRect& rect)
{
    cTrans::Target target;
    target.color = texture;
    target.depth = texture == nullptr; // the frame keeps its depth surface for what draws later
    mTrans.recordTarget(target);
    // An empty rectangle, such as a toTextureRect wholly outside its texture, falls back to texel
    // {0, 0, 1, 1}, so the viewport never has zero size.
    const RdRect r = rect.right > rect.left && rect.bottom > rect.top ? rect : RdRect{0, 0, 1, 1};
    mTrans.recordScissor(r);
    mTrans.setViewport({u32(r.left), u32(r.top), u32(r.width()), u32(r.height()), 0.0f, 1.0f});
    f32 size[4];
    rdScreenSize(u32(r.width()), u32(r.height()), size);
    set(FilterParam::Screen, size, 1);
    // Set after the switch; copyFrame and the destructor read it to decide whether toFrame is
    // needed.
    mOnFrame = texture == nullptr;
}

void FilterDraw::toFrame() { targetOf(nullptr, mScene.region); }

void FilterDraw::toTexture(cTrans::TextureBase* texture)
{
    // A null texture leaves the current target unchanged; the same holds for the next two methods.
    if (texture)
        targetOf(texture, regionIn(*texture));
}

void FilterDraw::toWholeTexture(cTrans::TextureBase* texture)
{
    if (texture)
        targetOf(texture, {0, 0, s32(texture->mWidth), s32(texture->mHeight)});
}

void FilterDraw::toTextureRect(cTrans::TextureBase* texture, const RdRect& rect)
{
    if (texture)
        targetOf(texture, rect.intersected({0, 0, s32(texture->mWidth), s32(texture->mHeight)}));
}

void FilterDraw::clear(u32 color)
{
    // The viewport is the rectangle targetOf set, so on the frame only the region is cleared. Only
    // the colour target flag is passed.
    const RdViewport& v = mTrans.viewport();
    const RdRect r{s32(v.x), s32(v.y), s32(v.x + v.width), s32(v.y + v.height)};
    mTrans.recordClear(RD_CLEAR_TARGET, color, 1.0f, 0, &r, 1);
}

void FilterDraw::mapRegion()
{
    // Example: with render 1280 x 720 and region {100, 50, 300, 150}, the offset is (0.078, 0.069)
    // and the scale is (0.156, 0.139).
    mapRect(f32(mScene.region.left) / f32(mRenderWidth), f32(mScene.region.top) / f32(mRenderHeight),
            f32(mScene.region.width()) / f32(mRenderWidth), f32(mScene.region.height()) / f32(mRenderHeight));
}

void FilterDraw::mapWhole() { mapRect(0.0f, 0.0f, 1.0f, 1.0f); }

// These values hold for every quad drawn until they are set again.
void FilterDraw::mapRect(f32 x, f32 y, f32 width, f32 height)
{
    set(FilterParam::ScreenOfs, x, y, 0.0f, 0.0f);
    set(FilterParam::ScreenScale, width, height, 0.0f, 0.0f);
}

bool FilterDraw::use(FilterTechnique technique, u32 pass, u32 variation)
{
    sRender* render = sRender::sInstance;
    // When the render system or the technique is missing, null is set on the recorder and quad
    // records nothing until a later use succeeds.
    cTrans::Technique* t = render ? render->technique(filterTechniqueSlot(technique)) : nullptr;
    mTechniqueReady = t != nullptr;
    mTrans.setTechnique(t, pass, variation);
    return mTechniqueReady;
}

u32 FilterDraw::variation(FilterTechnique technique, std::initializer_list<std::string_view> names)
{
    sShader* shaders = sShader::sInstance;
    const ShaderTechnique* t = shaders ? shaders->techniqueAt(filterTechniqueSlot(technique)) : nullptr;
    return t ? t->selectByNames(names) : 0;
}

void FilterDraw::set(FilterParam param, f32 x, f32 y, f32 z, f32 w)
{
    const f32 v[4] = {x, y, z, w};
    set(param, v, 1);
}

void FilterDraw::set(FilterParam param, const f32* vectors, u32 count)
{
    const s32 slot = filterParamSlot(param);
    if (slot < 0 || !sShader::sInstance)
        return;
    // The parameter's declared type picks the setter. An array takes all count vectors, a scalar
    // only the first component, and a Float4 at most its register count; other types are ignored.
    switch (sShader::sInstance->parameter(u32(slot)).mType) {
    case ShaderParamType::FloatArray:
        mTrans.setFloatArray(u32(slot), vectors, count);
        break;
    case ShaderParamType::Float:
        mTrans.setFloat(u32(slot), vectors[0]);
        break;
    case ShaderParamType::Float4:
        mTrans.setFloats(u32(slot), vectors, std::min<u32>(count, sShader::sInstance->parameter(u32(slot)).mRegCount));
        break;
    default:
        break;
    }
}

// The value fills all four components, so the shader sees it in any of them.
void FilterDraw::setFloat(FilterParam param, f32 value) { set(param, value, value, value, value); }

void FilterDraw::setBool(FilterParam param, bool value)
{
    const s32 slot = filterParamSlot(param);
    if (slot >= 0)
        mTrans.setBool(u32(slot), value);
}

void FilterDraw::sampler(FilterParam param, cTrans::TextureBase* texture)
{
    const s32 slot = filterParamSlot(param);
    if (slot >= 0)
        mTrans.setSampler(u32(slot), texture);
}

void FilterDraw::sampler(FilterParam param, RdTexture* texture)
{
    const s32 slot = filterParamSlot(param);
    if (slot >= 0)
        mTrans.setSampler(u32(slot), texture);
}

void FilterDraw::blend(u32 word) { mTrans.setBlend(word); }

void FilterDraw::setCamera(const CameraViewport& viewport)
{
    const RkMatrix44& p = viewport.projection();
    // Example: near 1, far 101 gives q = 1.01 and qn = 1.01, so near = 1.01 / 1.01 = 1 and far =
    // 1.01 / 0.01 = 101. A q of 0 or 1 would divide by zero, so that plane is written as 0.
    const f32 q = -p.m[2][2], qn = -p.m[3][2];
    // Near and far back from q and q x near: near = qn / q, far = qn / (q - 1).
    const f32 nearPlane = q != 0.0f ? qn / q : 0.0f, farPlane = q != 1.0f ? qn / (q - 1.0f) : 0.0f;
    set(FilterParam::Depth, qn, q, nearPlane, farPlane);
    RkMatrix44 inverse, previous = viewport.previousViewProjection();
    // The inverse is computed once and used twice: alone, and composed with the previous
    // view-projection.
    rkInverse(viewport.viewProjection(), inverse);
    f32 registers[16];
    transMatrixRegisters(inverse, registers);
    set(FilterParam::ViewProjInverse, registers, 4);
    transMatrixRegisters(inverse * previous, registers);
    set(FilterParam::ReprojectPrev, registers, 4);
}

bool FilterDraw::quad()
{
    // With no ready technique or quad geometry nothing is recorded, so a filter can call quad
    // without checking first.
    if (!mTechniqueReady || !mQuad.ready())
        return false;
    if (!mTrans.draw(mQuad.geometry(), RdPrimitive::TriangleStrip, 0, 2))
        return false;
    // Only draws the recorder accepted are counted in quads().
    ++mQuads;
    return true;
}
