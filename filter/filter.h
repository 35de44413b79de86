#pragma once
// Post-processing filters: units that record full-screen passes into the scenes they draw in,
// reading the scene's colour (and, when they ask for them, its depth and velocity images) and
// writing back into it.
//
// A filter draws in the pass its display level names ({BEGIN, SOLID, OVERLAP, TRANSPARENT,
// EFFECT, FILTER, SCREEN, END}) at priority mPriority, so filters of one scene run in the order
// of (level, priority); filters with equal keys keep the order they were recorded in. A scene
// that is not drawn into the frame (a viewport with a render target) has no scene image, and a
// filter records nothing there. A filter whose input image is missing or empty records nothing
// and says so once on standard error.
#include "filter/filter_blend.h"
#include "filter/filter_draw.h"
#include "scene/unit.h"

class sRender;

class uFilter : public cUnit {
    RK_ABSTRACT_CLASS(uFilter)

public:
    // Display levels (mPass) and the render passes they stand for.
    enum : u8 { LEVEL_BEGIN, LEVEL_SOLID, LEVEL_OVERLAP, LEVEL_TRANSPARENT, LEVEL_EFFECT, LEVEL_FILTER, LEVEL_SCREEN,
                LEVEL_END, LEVEL_COUNT };
    static u32 renderPass(u8 level);

    uFilter();

    // Asks the scene images the filter reads of the viewports it draws in.
    void move() override;
    // The common part of every filter's draw (see the top of this file), then render().
    void draw(cDrawContext& context) override;
    void addProperties(RkPropertyList& list) override;

    // "ToneCurveFilter" for uToneCurveFilter: the class name without its prefix.
    const char* markerName() const;
    // Times the filter skipped itself for a missing or empty input (it says so once).
    u32 skippedCount() const { return mSkipped; }

    u8 mPass = LEVEL_FILTER;
    u32 mPriority = 0; // the low 20 bits of the command key

protected:
    // SCENE_IMAGE_* the filter reads besides the scene's colour.
    virtual u32 sceneImages() const { return 0; }
    // The pass and priority of the filter's records: by default the display level's pass and
    // mPriority.
    virtual u32 keyPass() const { return renderPass(mPass); }
    virtual u32 keyPriority() const { return mPriority; }
    // Records the filter's passes; the key's pass and priority and the marker are set.
    virtual void render(FilterDraw& draw) = 0;
    // For render(): records nothing more and says once that `what` is missing or empty.
    void skip(const char* what);
    // A texture that can be read: made, with a size.
    static bool usable(const cTrans::TextureBase* texture);
    static bool usable(RdTexture* texture);
    // The user's "FilterQuality" (0 LOW, 1 HIGH; HIGH without a shader system).
    static u32 filterQuality();
    // The viewport whose scene is being drawn, for its camera and tone-map values.
    static const class CameraViewport* viewportOf(const FilterDraw& draw);

private:
    u32 mSkipped = 0;
    bool mReported = false;
};
