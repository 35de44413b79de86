/*
 * Holds the work shared by every filter. move() asks each viewport the filter draws in for the
 * scene images it reads. draw() checks the scene image, sets the key's pass, priority and marker,
 * wraps the transfer in a FilterDraw and calls render(). skip() counts every missing input but
 * reports only the first.
 */
#include "filter/filter.h"

#include <cstdio>

#include "foundation/property.h"
#include "render/camera_system.h"
#include "render/render_system.h"
#include "render/shader_system.h"
#include "render/trans_draw_context.h"

RK_REGISTER_ABSTRACT_CLASS(uFilter, cUnit)

namespace {

constexpr u32 kLevelPasses[uFilter::LEVEL_COUNT] = {PASS_BEGIN,       PASS_SOLID,  PASS_OVERLAP, PASS_TRANSPARENT,
                                                    PASS_EFFECT,      PASS_FILTER, PASS_SCREEN,  PASS_END};

} // namespace

// A level past LEVEL_END maps to the filter pass instead of reading past the table.
u32 uFilter::renderPass(u8 level) { return kLevelPasses[level < LEVEL_COUNT ? u32(level) : u32(LEVEL_FILTER)]; }

uFilter::uFilter()
{
    setDrawable(true);
    setTransFlag(true);
    setTransMode(0xFF);
    setTransView(0x0F);
}

const char* uFilter::markerName() const
{
    const char* name = className();
    // The first character is dropped only when it is 'u' and more characters follow.
    return name[0] == 'u' && name[1] ? name + 1 : name;
}

void uFilter::move()
{
    const u32 images = sceneImages();
    sCamera* cameras = sCamera::sInstance;
    sRender* render = sRender::sInstance;
    if (!images || !cameras || !render)
        return;
    // Bit n of transView selects scene n. Each viewport showing a selected scene is asked for the
    // images, tagged with the current frame count.
    for (u32 v = 0; v < sCamera::kViewports; ++v)
        if (transView() >> cameras->viewportScene(v) & 1)
            cameras->viewport(v).requestImages(images, render->frameCount());
}

void uFilter::draw(cDrawContext& context)
{
    const RenderSceneImage* scene = sceneImageOf(context);
    sRender* system = sRender::sInstance;
    if (!scene || !system)
        return;
    // An empty or inverted region or an unusable colour image skips the filter. A missing scene
    // image returns without a report.
    if (scene->region.right <= scene->region.left || scene->region.bottom <= scene->region.top ||
        !usable(scene->color)) {
        skip("the scene image");
        return;
    }
    cTrans& trans = transOf(context);
    trans.setPass(keyPass());
    trans.setPriority(keyPriority());
    trans.recordMarker(markerName(), 0, this);
    FilterDraw filterDraw(trans, *scene, system->renderWidth(), system->renderHeight(), system->screenQuad());
    render(filterDraw);
}

void uFilter::skip(const char* what)
{
    ++mSkipped;
    if (mReported)
        return;
    mReported = true;
    std::fprintf(stderr, "%s: %s is missing or empty; the filter is skipped.\n", className(), what);
}

bool uFilter::usable(const cTrans::TextureBase* texture)
{
    return texture && texture->mWidth > 0 && texture->mHeight > 0;
}

bool uFilter::usable(RdTexture* texture) { return texture && texture->width() > 0 && texture->height() > 0; }

// Any non-zero shader setting counts as 1.
u32 uFilter::filterQuality() { return sShader::sInstance ? u32(sShader::sInstance->filterQuality() != 0) : 1u; }

const CameraViewport* uFilter::viewportOf(const FilterDraw& draw)
{
    return sCamera::sInstance ? &sCamera::sInstance->viewport(draw.scene().viewport) : nullptr;
}

void uFilter::addProperties(RkPropertyList& list)
{
    cUnit::addProperties(list);
    list.addGroup("DisplayLevel");
    list.add("mPass", RK_PT_U8, &mPass, this);
    list.add("mPriority", RK_PT_U32, &mPriority, this);
    list.addGroupEnd();
}
