/*
 * Draws a sprite layout as a unit. selectLayout binds the texture and animation through cSprAnm,
 * takes the layout resource, and lets reload copy its entries into an array of uSprMap;
 * releaseLayout undoes all three. The first move runs firstFrame and later moves advance rotating
 * entries. draw hands each shown entry to the primitive batcher between beginDraw and endDraw,
 * placed on the output through ReferenceScreen and sorted by priority.
 */
#include "ui/sprite_layout_unit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "foundation/math_scalar.h"
#include "foundation/property.h"
#include "render/prim_system.h"
#include "render/trans_draw_context.h"
#include "resource/resource_system.h"
#include "ui/reference_screen.h"
#include "ui/sprite_anim.h"
#include "ui/sprite_blend.h"
#include "ui/sprite_layout_resource.h"

RK_REGISTER_ABSTRACT_CLASS(uSprLayout, cUnit)

namespace {

// Entry 0 has empty paths; selectLayout(0) releases the current layout instead of using it.
constexpr SprLayoutPaths kLayouts[kSprLayoutCount] = {
    {"------", "", "", ""},
    {"DEMO", "softtmp\\menu\\demo\\demo", "menu\\demo\\demo", "softtmp\\menu\\demo\\demo"},
    {"LOADING", "softtmp\\menu\\loading\\loading", "menu\\loading\\loading", "softtmp\\menu\\loading\\loading"},
    {"START MENU", "softtmp\\menu\\startmenu\\title_j", "menu\\startmenu\\title_j",
     "softtmp\\menu\\startmenu\\startmenu"},
    {"RESULT", "softtmp\\menu\\result\\result", "menu\\result\\result", "softtmp\\menu\\result\\result"},
};

// The batcher's sort value of a priority: one coarse depth step (64 depth units) per priority,
// farther for lower ones, so each priority is its own batch and they replay lowest first.
u32 sortValueOf(u32 priority)
{
    // For example, a priority of kMaxPriority sorts at 0 and one below it at 4096; larger
    // priorities are clamped first.
    const u32 p = std::min(priority, uSprLayout::kMaxPriority);
    return (uSprLayout::kMaxPriority - p) * 64 * 64;
}

} // namespace

const SprLayoutPaths* sprLayoutPaths(u32 number) { return number < kSprLayoutCount ? &kLayouts[number] : nullptr; }

uSprLayout::uSprLayout() : mpSprAnm(new cSprAnm()) {}

uSprLayout::~uSprLayout()
{
    // This must come before deleting mpSprAnm, because releaseLayout calls its release.
    releaseLayout();
    delete mpSprAnm;
}

void uSprLayout::freeEntries()
{
    // Entries were built with placement new, so each is destroyed explicitly before the block is
    // freed.
    for (u32 i = 0; i < mDataNum; ++i)
        mpData[i].~uSprMap();
    rkFreeAnywhere(mpData);
    mpData = nullptr;
    mDataNum = 0;
}

void uSprLayout::releaseLayout()
{
    freeEntries();
    // The resource is released only while a resource system exists; the pointer is cleared either
    // way.
    if (mpResource && sResource::sInstance)
        sResource::sInstance->release(mpResource);
    mpResource = nullptr;
    if (mpSprAnm)
        mpSprAnm->release();
}

bool uSprLayout::selectLayout(u32 number)
{
    const SprLayoutPaths* paths = number ? sprLayoutPaths(number) : nullptr;
    if (!paths) {
        releaseLayout();
        return false;
    }
    return selectLayout(*paths);
}

bool uSprLayout::selectLayout(const SprLayoutPaths& paths)
{
    releaseLayout();
    sResource* resources = sResource::sInstance;
    if (!mpSprAnm || !resources || !mpSprAnm->bind(paths.texture, paths.animation))
        return false;
    // An empty layout path or an absent layout unbinds the animation again and fails the
    // selection.
    mpResource = paths.layout && *paths.layout ? resources->getIfPresent<rSprLayout>(paths.layout) : nullptr;
    if (!mpResource) {
        mpSprAnm->release();
        return false;
    }
    reload();
    return true;
}

void uSprLayout::reload()
{
    freeEntries();
    if (!mpResource || mpResource->entryCount() == 0)
        return;
    const u32 count = mpResource->entryCount();
    // One 32-byte-aligned block holds all entries; if it cannot be had, the layout has no entries
    // and draws nothing.
    void* block = rkCategoryAlloc(RkCategory::Unit, size_t(count) * sizeof(uSprMap), 32);
    if (!block)
        return;
    mpData = static_cast<uSprMap*>(block);
    for (u32 i = 0; i < count; ++i)
        new (&mpData[i]) uSprMap(mpResource->entry(i));
    // The count is set only after every entry is constructed, so freeEntries destroys exactly
    // those.
    mDataNum = count;
}

uSprMap* uSprLayout::findEntry(const char* name)
{
    // A null name is matched as the empty string.
    const std::string_view wanted(name ? name : "");
    for (u32 i = 0; i < mDataNum; ++i)
        if (mpData[i].sprStr.view() == wanted)
            return &mpData[i];
    return nullptr;
}

bool uSprLayout::spriteRect(const uSprMap& entry, f32 (&rect)[4]) const
{
    if (!mpSprAnm || !mpSprAnm->bounds(entry.sprId, entry.attrFlag, rect))
        return false;
    const f32 sx = f32(entry.scaleHDTV[0]) / f32(sprMap::kUnitSize);
    const f32 sy = f32(entry.scaleHDTV[1]) / f32(sprMap::kUnitSize);
    const f32 l = rect[0] * sx, t = rect[1] * sy, r = rect[2] * sx, b = rect[3] * sy;
    // A negative scale flips the rectangle, so min and max restore the order: bounds -10..20 with
    // factor -2 give 20 and -40, stored as -40..20.
    rect[0] = std::min(l, r), rect[1] = std::min(t, b), rect[2] = std::max(l, r), rect[3] = std::max(t, b);
    return true;
}

void uSprLayout::stepFrame()
{
    for (u32 i = 0; i < mDataNum; ++i) {
        uSprMap& e = mpData[i];
        if (!e.isDisp || e.rotA == 0)
            continue;
        // Adds rotA modulo a full turn, plus one more unit when rotA is a full turn or more; so
        // rotA = kFullTurn advances one unit per frame.
        e.mRotation = u16((u32(e.mRotation) + e.rotA + (e.rotA >= sprMap::kFullTurn ? 1u : 0u)) % sprMap::kFullTurn);
        e.attrFlag |= SPR_ATTR_KEEP_ASPECT | SPR_ATTR_ROTATING;
    }
}

void uSprLayout::move()
{
    if (!mpResource)
        return;
    // Nothing here resets mInitStep, so selecting another layout does not run firstFrame again.
    if (mInitStep == 0) {
        mInitStep = 1;
        firstFrame();
    } else {
        stepFrame();
    }
}

void uSprLayout::draw(cDrawContext& context)
{
    if (!mpResource)
        return;
    cTrans& trans = transOf(context);
    // beginDraw may refuse the frame; otherwise endDraw runs after all entries, which is where the
    // test unit draws its label.
    if (!beginDraw(trans))
        return;
    for (u32 i = 0; i < mDataNum; ++i)
        drawEntry(mpData[i], trans);
    endDraw(trans);
}

void uSprLayout::drawEntry(uSprMap& entry, cTrans& trans)
{
    // Hidden entries, zero scales and an unloaded animation draw nothing and leave the last
    // recorded rectangle as it was.
    if (!entry.isDisp || entry.scaleHDTV[0] == 0 || entry.scaleHDTV[1] == 0 || !mpSprAnm || !mpSprAnm->loaded())
        return;
    const RdViewport viewport = trans.viewport();
    const ReferenceScreen screen(viewport.width, viewport.height);
    const ReferenceScreen::Placement at = screen.placeEntry(f32(entry.posHDTV[0]), f32(entry.posHDTV[1]),
                                                            f32(entry.scaleHDTV[0]), f32(entry.scaleHDTV[1]),
                                                            entry.attrFlag);
    // The last screen rectangle drawn.
    entry.posNTSC[0] = rkTruncToS32(std::round(at.x));
    entry.posNTSC[1] = rkTruncToS32(std::round(at.y));
    entry.scaleNTSC[0] = rkTruncToS32(std::round(at.width));
    entry.scaleNTSC[1] = rkTruncToS32(std::round(at.height));

    // The rectangle is recorded even when no batcher exists.
    sPrim* prim = sPrim::sInstance;
    if (!prim)
        return;
    PrimBuilder& builder = prim->begin(trans, PASS_SCREEN, sortValueOf(entry.prio));
    builder.setTextures(mpSprAnm->textures());
    cSprAnm::Sprite sprite;
    sprite.number = entry.sprId;
    sprite.x = at.x;
    sprite.y = at.y;
    // The placed size is divided back by kUnitSize, the same unit spriteRect divides the scales
    // by.
    sprite.sizeX = at.width / f32(sprMap::kUnitSize);
    sprite.sizeY = at.height / f32(sprMap::kUnitSize);
    sprite.flags = entry.attrFlag;
    sprite.angle = entry.angle();
    sprite.color = entry.color;
    sprite.blend = sprBlendMode(entry.srcAlpha, entry.dstAlpha, entry.opAlpha);
    mpSprAnm->drawSprite(builder, sprite, prim->screenFit(f32(viewport.width), f32(viewport.height)));
}

void uSprLayout::addProperties(RkPropertyList& list)
{
    cUnit::addProperties(list);
    // Every member listed here is read-only and not saved; mpData is listed through accessors,
    // with mDataNum as its count and no resize.
    list.addRef("mpResource", &mpResource, this, RK_PA_READONLY | RK_PA_NOSAVE | RK_PA_REFERENCE);
    list.add("mDataNum", RK_PT_U32, &mDataNum, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.addAccessorArray(
        "mpData", RK_PT_CLASSREF, RK_PA_READONLY | RK_PA_NOSAVE, this,
        [](RkObject* o, u32 i, void* out) { *static_cast<RkObject**>(out) = &static_cast<uSprLayout*>(o)->mpData[i]; },
        [](RkObject* o) { return static_cast<uSprLayout*>(o)->mDataNum; }, nullptr, nullptr);
    list.addRef("mpSprAnm", &mpSprAnm, this, RK_PA_READONLY | RK_PA_NOSAVE);
}
