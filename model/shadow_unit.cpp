/*
 * Keeps a registry of every live shadow-map unit and prepares each unit's maps once per scene and
 * frame. frameFor checks the scene, fits the views through the subclass's fitView, takes or reuses
 * map textures through MapSet, reserves sub-scenes and records each map's clear. The result is
 * cached in mFrames by scene index under mFrameLock, so every later caller in that frame gets the
 * same ShadowFrame. Casters then open each map with beginCasting and draw from the light. Failures
 * go through report, which prints a reason once until a frame succeeds.
 */
#include "model/shadow_unit.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "foundation/property.h"
#include "model/infinite_light.h"
#include "model/light_anchor.h"
#include "model/light_falloff.h"
#include "render/render_system.h"
#include "render/trans_draw_context.h"

RK_REGISTER_ABSTRACT_CLASS(uShadow, cUnit)

namespace {

// Taken by the constructor and destructor as units add and remove themselves.
std::mutex gShadowsLock;
std::vector<uShadow*> gShadows;

// Every map is cleared to the far depth and its square.
constexpr u32 kFarClear = 0xFFFFFFFF;
// The scene kinds models draw themselves into the maps by.
constexpr u32 kCastKind = 8, kBlockKind = 128;

// Opens map `map`'s sub-scene of a frame whose sub-scenes start at `first`: the `count` casting
// ones come first, then the blockers'.
bool beginMapSubScene(cTrans& trans, const uShadow* shadow, u32 first, u32 count, u32 map, bool blocker)
{
    // Example: with first 10 and count 3, map 1 opens sub-scene 11 for casting and 14 for its
    // blocker twin.
    return blocker ? trans.beginSubScene(first + count + map, kBlockKind, "ShadowBlock", shadow)
                   : trans.beginSubScene(first + map, kCastKind, "ShadowCast", shadow);
}

// The pool entry of a shadow's flat map `index` of a set: named by unit, so two shadows never
// share one.
void mapName(const uShadow* shadow, const char* kind, u32 index, char (&name)[64])
{
    // The name is the kind, the unit's address and the index, so a release under the same name
    // returns the same pool entry that was taken.
    std::snprintf(name, sizeof name, "%s%p.%u", kind, static_cast<const void*>(shadow), index);
}

constexpr const char* kDepthMaps = "DepthTempTexture";
constexpr const char* kBlockerMaps = "TempTexture";

} // namespace

u32 rkShadowCount() { return u32(gShadows.size()); }
uShadow* rkShadowAt(u32 index) { return index < gShadows.size() ? gShadows[index] : nullptr; }

// Settings 0 to 3 give 512, 1024, 2048 and 4096; a setting of 4 or more gives 0, which frameFor
// refuses.
u32 rkShadowMapTexels(u32 setting) { return setting < 4 ? 512u << setting : 0u; }

uShadow::uShadow()
{
    std::lock_guard<std::mutex> guard(gShadowsLock);
    // Units are added in construction order, and receivers search shadows in that order.
    gShadows.push_back(this);
}

uShadow::~uShadow()
{
    {
        std::lock_guard<std::mutex> guard(gShadowsLock);
        // Erase-remove drops every entry of this pointer, and it runs before the maps are
        // released.
        gShadows.erase(std::remove(gShadows.begin(), gShadows.end(), this), gShadows.end());
    }
    mMaps.release(this, kDepthMaps);
    mBlockerMaps.release(this, kBlockerMaps);
}

RkVec3 uShadow::lightDirection() const { return rkLightDirection(mInfiniteLightDir); }

void uShadow::move()
{
    // Without a target light, mInfiniteLightDir stays as published; a missing or dead target
    // leaves the last direction in place.
    if (!mTargetLightEnable)
        return;
    // mDir points towards the light; the shadow wants the way it shines.
    if (const auto* light = mpTargetLight.get<uInfiniteLight>(); light && light->isAlive())
        mInfiniteLightDir = -rkLightDirection(light->mDir, {0, 1, 0});
}

void uShadow::draw(cDrawContext& context)
{
    cTrans& trans = transOf(context);
    // Only colour scenes (kind 1) prepare maps; frameFor's per-frame cache makes any repeated call
    // cheap.
    if (trans.sceneKind() == 1)
        frameFor(trans);
}

void uShadow::report(const char* why)
{
    // Pointers are compared, and callers pass string literals, so one reason repeated frame after
    // frame prints once; frameFor clears mReported on success.
    if (why == mReported)
        return;
    mReported = why;
    std::fprintf(stderr, "%s: no shadow this frame: %s.\n", className(), why);
}

u32 uShadow::mapSize() const { return rkShadowMapTexels(mMapSize); }

cTrans::TextureBase* uShadow::map(u32 index) const { return index < mMaps.count ? mMaps.maps[index] : nullptr; }

cTrans::TextureBase* uShadow::blockerMap(u32 index) const
{
    return index < mBlockerMaps.count ? mBlockerMaps.maps[index] : nullptr;
}

void uShadow::MapSet::release(const uShadow* owner, const char* kind)
{
    sRender* render = sRender::sInstance;
    for (u32 i = 0; i < count; ++i) {
        // A failed take can leave null slots, and those are skipped.
        if (!maps[i])
            continue;
        // A cube map belongs to the unit and is released outright; flat maps return to the pool
        // under their name, or are released directly when the render system is gone.
        if (cube || !render) {
            maps[i]->release();
        } else {
            char name[64];
            mapName(owner, kind, i, name);
            render->releaseTempTexture(static_cast<cTrans::Texture*>(maps[i]), "uShadow", name);
        }
        maps[i] = nullptr;
    }
    count = 0;
    size = 0;
}

bool uShadow::MapSet::take(const uShadow* owner, const char* kind, u32 wanted, u32 side, bool cubeMap, RdFormat fmt)
{
    sRender* render = sRender::sInstance;
    if (!render)
        return false;
    // An unchanged set is kept across frames; any change of count, side, kind or format rebuilds
    // the whole set.
    if (count == wanted && size == side && cube == cubeMap && format == fmt)
        return true;
    release(owner, kind);
    const u32 flags = cTrans::Element::FLAG_RENDER_TARGET;
    for (u32 i = 0; i < wanted; ++i) {
        if (cubeMap) {
            maps[i] = cTrans::CubeTexture::create(render->elements(), side, 1, fmt, flags);
        } else {
            char name[64];
            mapName(owner, kind, i, name);
            maps[i] = render->getTempTexture("uShadow", name, side, side, 1, fmt, flags);
        }
        // Counted before the null check, so the release below also frees the maps made before the
        // failure.
        count = i + 1;
        if (!maps[i]) {
            release(owner, kind);
            return false;
        }
    }
    size = side;
    cube = cubeMap;
    format = fmt;
    return true;
}

const ShadowFrame* uShadow::frameFor(cTrans& trans)
{
    sRender* render = sRender::sInstance;
    const u32 scene = transKeyScene(trans.key());
    // Returns null when there is no renderer, the scene index is kMaxScenes or more, the unit is
    // not active and drawable, or its transView bit for this scene is clear.
    if (!render || scene >= kMaxScenes || state() != kActive || !drawable() || !(transView() >> scene & 1))
        return nullptr;
    std::lock_guard<std::mutex> guard(mFrameLock);
    ShadowFrame& f = mFrames[scene];
    // A later call in the same frame gets the first call's answer, on or off, without redoing the
    // work.
    if (f.frame == render->frameCount())
        return f.on ? &f : nullptr;
    // The reset leaves on false, so a frame that fails below answers null to every later caller.
    f = ShadowFrame{};
    f.frame = render->frameCount();

    // The map must fit the shared depth surface it is drawn with.
    const u32 size = mapSize();
    // Each side is at least 2048, and the smaller side wins. For example, 1920x1080 gives 2048, so
    // setting 3 (4096) is refused, while 3840x2160 gives 2160.
    const u32 depthSide = std::min(std::max(render->renderWidth(), 2048u), std::max(render->renderHeight(), 2048u));
    const char* why = nullptr;
    if (size == 0 || size > depthSide) {
        report("the device refuses a map of this size");
        return nullptr;
    }
    if (!fitView(trans, size, f.view, &why)) {
        report(why);
        return nullptr;
    }
    // The blocker search serves filtered depth maps only: variance maps are soft by themselves.
    const bool blockers = mBlockerEnable && !f.view.cube && mPCF != 0 && mShadowMapType == MAP_DEPTH;
    const u32 blockerSize = blockers ? rkShadowMapTexels(mBlockerMapSize) : 0;
    if (blockers && (blockerSize == 0 || blockerSize > depthSide)) {
        report("the device refuses a blocker map of this size");
        return nullptr;
    }
    const RdFormat format =
        mShadowMapType == MAP_VARIANCE && !mVSMHighPrecision ? RdFormat::G16R16F : RdFormat::G32R32F;
    // A cube view takes one texture whose faces are its maps; a flat view always takes three
    // textures, whatever view.count is.
    if (!mMaps.take(this, kDepthMaps, f.view.cube ? 1 : 3, size, f.view.cube, format)) {
        report("the device refuses a map of this size");
        return nullptr;
    }
    if (!blockers) {
        // Unused blocker maps are given back, so their pool entries are freed.
        mBlockerMaps.release(this, kBlockerMaps);
    } else if (!mBlockerMaps.take(this, kBlockerMaps, 3, blockerSize, false, RdFormat::G32R32F)) {
        report("the device refuses a blocker map of this size");
        return nullptr;
    }
    // One sub-scene per map, or two with blockers: three cascades with blockers take 6, and a cube
    // view without blockers also takes 6.
    const u32 sub = trans.takeSubScenes(f.view.count * (blockers ? 2 : 1));
    if (sub == cTrans::kNoSubScene) {
        report("no sub-scenes are left in the scene");
        return nullptr;
    }
    f.firstSubScene = sub;
    f.mapSize = size;
    f.blockerSize = blockerSize;
    // Each map's target and clear, before any caster's drawing in it.
    const auto clearMap = [&](u32 map, bool blocker, cTrans::TextureBase* texture, u32 face, u32 side) {
        if (!beginMapSubScene(trans, this, sub, f.view.count, map, blocker))
            return;
        cTrans::Target target;
        target.color = texture;
        // A cube map clears face i of its single texture; flat maps pass face 0.
        target.face = RdCubeFace(u32(RdCubeFace::PositiveX) + face);
        trans.setPass(PASS_BEGIN);
        trans.recordTarget(target);
        trans.recordScissor({0, 0, s32(side), s32(side)});
        // kFarClear fills every channel with the far value, depth clears to 1 and stencil to 0.
        trans.recordClear(RD_CLEAR_TARGET | RD_CLEAR_DEPTH | RD_CLEAR_STENCIL, kFarClear, 1.0f, 0);
        trans.endSubScene();
    };
    for (u32 i = 0; i < f.view.count; ++i) {
        clearMap(i, false, mMaps.maps[f.view.cube ? 0 : i], f.view.cube ? i : 0, size);
        if (blockers)
            clearMap(i, true, mBlockerMaps.maps[i], 0, blockerSize);
    }
    f.on = true;
    // Success re-arms report, so the next failure is printed again.
    mReported = nullptr;
    return &f;
}

bool uShadow::beginCasting(cTrans& trans, const ShadowFrame& frame, u32 map, bool blocker) const
{
    if (map >= frame.view.count || (blocker && !frame.blockerSize))
        return false;
    // Depth units as the scene's camera counts them, so models choose their LOD as they are seen.
    const f32 sceneProjectionScale = trans.camera().projection.m[1][1];
    if (!beginMapSubScene(trans, this, frame.firstSubScene, frame.view.count, map, blocker))
        return false;
    const ShadowFit& fit = frame.view.fits[map];
    const u32 side = blocker ? frame.blockerSize : frame.mapSize;
    // The light's view and projection fill both pairs of the camera.
    trans.setCamera({fit.view, fit.projection, fit.view, fit.projection});
    trans.setProjectionScale(sceneProjectionScale);
    // The viewport covers the whole map: blockerSize texels for blocker sub-scenes, mapSize for
    // casting ones.
    trans.setViewport({0, 0, side, side, 0.0f, 1.0f});
    return true;
}

void uShadow::addProperties(RkPropertyList& list)
{
    cUnit::addProperties(list);
    list.addGroup("Common");
    list.add("mShadowGroup", RK_PT_U32, &mShadowGroup, this);
    list.add("mShadowType", RK_PT_U32, &mShadowType, this);
    list.add("mMapSize", RK_PT_U32, &mMapSize, this);
    list.add("mBlockerMapSize", RK_PT_U32, &mBlockerMapSize, this);
    list.add("mInfiniteLightDir", RK_PT_VECTOR3, &mInfiniteLightDir, this);
    list.add("mShadowViewDistance", RK_PT_F32, &mShadowViewDistance, this);
    list.add("mShadowDepthBias", RK_PT_F32, &mShadowDepthBias, this);
    list.add("mViewDepthBias", RK_PT_F32, &mViewDepthBias, this);
    list.add("mAlphaThreshold", RK_PT_F32, &mAlphaThreshold, this);
    list.add("mBackforwardViewDistance", RK_PT_F32, &mBackforwardViewDistance, this);
    list.add("mForceHiZ", RK_PT_BOOL, &mForceHiZ, this);
    list.add("mBlockerEnable", RK_PT_BOOL, &mBlockerEnable, this);
    list.add("mPCF", RK_PT_U32, &mPCF, this);
    list.add("mRandomPCFRadius", RK_PT_F32, &mRandomPCFRadius, this);
    list.add("mShadowMapType", RK_PT_U32, &mShadowMapType, this);
    list.add("mVSMHighPrecision", RK_PT_BOOL, &mVSMHighPrecision, this);
    list.add("mVSMBlurType", RK_PT_U32, &mVSMBlurType, this);
    list.add("mDispersion", RK_PT_F32, &mDispersion, this);
    list.add("mVarianceEpsilon", RK_PT_F32, &mVarianceEpsilon, this);
    list.add("mPmaxPower", RK_PT_F32, &mPmaxPower, this);
    list.add("mPCFType", RK_PT_U32, &mPCFType, this);
    list.addGroupEnd();
    list.addGroup("Color");
    list.add("mBorderGradation", RK_PT_F32, &mBorderGradation, this);
    list.addGroupEnd();
    list.addGroup("Target");
    list.add("mTargetLightEnable", RK_PT_BOOL, &mTargetLightEnable, this);
    list.addAccessor(
        "mpTargetLight", RK_PT_CLASSREF, RK_PA_REFERENCE, this,
        [](RkObject* o, void* out) { *static_cast<RkObject**>(out) = static_cast<uShadow*>(o)->mpTargetLight.get(); },
        [](RkObject* o, const void* in) {
            // The setter stores a handle to the object cast to cUnit; the getter returns the
            // handle's current object.
            static_cast<uShadow*>(o)->mpTargetLight = cUnitHandle(rkCast<cUnit>(*static_cast<RkObject* const*>(in)));
        });
    list.addGroupEnd();
}
