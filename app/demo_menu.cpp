/*
 * Implements the demo's screen unit. The constructor reads the machine's vendor, processor name
 * and processor count, and takes the logo texture and the result font; the destructor releases
 * both. Each move adds one frame's worth to the score while counting is on. In the result view,
 * each move also opens the link file when the link area is clicked. endDraw draws the overlay in
 * mode 0 and the result view in any other mode. newRun records the finished score in the history
 * and then restarts the count.
 */
#include "app/demo_menu.h"

#include <cstdio>
#include <tuple>

#include "app/area_resources.h"
#include "app/link_file.h"
#include "app/machine_info.h"
#include "app/screen_draw.h"
#include "foundation/property.h"
#include "render/render_system.h"
#include "render/textures/texture_resource.h"
#include "ui/font_resource.h"
#include "ui/font_system.h"
#include "ui/font_text.h"

RK_REGISTER_CLASS(uDemoMenu, uScreen)

uDemoMenu::uDemoMenu()
{
    const MachineInfo& machine = machineInfo();
    mIsIntel = machine.vendor == kVendorIntel;
    mProcessorName = machine.processorName;
    mProcessorCount = machine.processors;
    selectLayout(1);
    mpQVTexture = areaTake<rTexture>(kLogo);
    mpResultFont = areaTake<rFont>(kResultFont);
}

uDemoMenu::~uDemoMenu()
{
    areaRelease(mpQVTexture);
    areaRelease(mpResultFont);
}

void uDemoMenu::newRun()
{
    setDrawable(true);
    mMode = 0;
    mCounting = true;
    // The points go into the history before the score is zeroed; in the other order every history
    // entry would be 0.
    mHistory.push(demo_score::points(mScore));
    mScore = 0.0f;
}

void uDemoMenu::move()
{
    uSprLayout::move();
    // The increment comes from demo_score::addFrame and depends on the vendor flag; stopCounting
    // freezes the score shown in the result view.
    if (mCounting)
        mScore = demo_score::addFrame(mScore, mIsIntel);
    // Only the result view reacts to clicks; during the overlay the link area does nothing.
    if (mMode == 1 && screenClickedIn(kLinkArea))
        openDataLinkFile();
}

const char* uDemoMenu::processorLine(char (&buffer)[kProcessorLineSize]) const
{
    // Long names are cut to fit the 320 bytes. The returned pointer points into `buffer`, so the
    // caller's array must outlive its use.
    std::snprintf(buffer, sizeof buffer, "%s x%u", mProcessorName.c_str(), mProcessorCount);
    const char* text = buffer;
    while (*text == ' ' || *text == '\t')
        ++text;
    return text;
}

void uDemoMenu::endDraw(cTrans& trans)
{
    if (mMode == 0)
        drawOverlay(trans);
    else
        drawResult(trans);
}

void uDemoMenu::drawOverlay(cTrans& trans)
{
    char text[32];
    std::snprintf(text, sizeof text, "SCORE %5d", demo_score::points(mScore));
    ScreenText score;
    score.text = text;
    score.x = f32(mQVX);
    score.y = f32(mQVY) + 18.0f;
    score.anchor = mQVLayout;
    score.group = kMenuFontGroup;
    if (sFont::sInstance)
        score.boxWidth = 11.0f * f32(sFont::sInstance->group(kMenuFontGroup).mFontWidth);
    screenDrawText(trans, score);

    screenDrawImage(trans, mpQVTexture, f32(mQVX), f32(mQVY), mQVLayout);
    screenDrawImage(trans, mpTieupTexture, f32(mTieupX), f32(mTieupY), mTieupLayout);

    // The processor line lies three pixels below the tie-up image's anchor line.
    const ReferenceScreen screen(trans.viewport().width, trans.viewport().height);
    char line[kProcessorLineSize];
    ScreenText processorText;
    processorText.text = processorLine(line);
    processorText.size = f32(mSpecFontSize);
    processorText.group = kMenuFontGroup;
    // When an anchor bit is set, the offset is measured from the far edge of the layout. Example:
    // with a layout height H, bottom anchoring and mTieupY 40, y = H − 40 + 3.
    const bool right = mTieupLayout & ReferenceScreen::ANCHOR_RIGHT;
    const bool bottom = mTieupLayout & ReferenceScreen::ANCHOR_BOTTOM;
    processorText.x = right ? f32(screen.layoutWidth()) - f32(mTieupX) : f32(mTieupX);
    processorText.y = (bottom ? f32(screen.layoutHeight()) - f32(mTieupY) : f32(mTieupY)) + 3.0f;
    screenDrawText(trans, processorText);
}

void uDemoMenu::drawResult(cTrans& trans)
{
    char text[32];
    ScreenText t;
    t.text = text;
    t.align = TEXT_ALIGN_RIGHT;
    t.group = kResultFontGroup;

    std::snprintf(text, sizeof text, "%5d", demo_score::points(mScore));
    t.x = f32(mResultX);
    t.y = f32(mResultY);
    t.size = f32(mResultFontSize);
    // Only the low byte of the border size is used, and 0 becomes 1; the default 3 gives a 3-pixel
    // outline.
    t.outlineWidth = u8(mResultBorderSize & 0xFF) ? u8(mResultBorderSize & 0xFF) : 1;
    screenDrawText(trans, t);

    t.outlineWidth = 1;
    t.size = f32(mPrevFontSize);
    // mPrevX and mPrevY hold three positions each, which bounds how many earlier scores can be
    // placed.
    for (u32 i = 0; i < demo_score::kShown && i < mHistory.count(); ++i) {
        std::snprintf(text, sizeof text, "%5d", mHistory.at(i));
        t.x = f32(mPrevX[i]);
        t.y = f32(mPrevY[i]);
        screenDrawText(trans, t);
    }

    // Captions of the result image's panels and of its link bar.
    ScreenText caption;
    caption.group = kMenuFontGroup;
    caption.size = 20.0f;
    caption.color = 0xFF9FE0F0;
    for (const auto& [text, x, y] : {std::tuple{"SCORE", 440.0f, 192.0f}, std::tuple{"EARLIER RUNS", 1016.0f, 66.0f},
                                     std::tuple{"RESOLUTION", 1022.0f, 654.0f}}) {
        caption.text = text;
        caption.x = x;
        caption.y = y;
        screenDrawText(trans, caption);
    }
    caption.text = "VISIT THE QUIVERTIDE BENCHMARK PAGE";
    caption.align = TEXT_ALIGN_CENTER;
    caption.color = 0xFFFFFFFF;
    // Centred over the link area: x = (401 + 877) / 2 = 639, and y = 615 + 6 = 621.
    caption.x = (kLinkArea[0] + kLinkArea[2]) / 2.0f;
    caption.y = kLinkArea[1] + 6.0f;
    screenDrawText(trans, caption);

    const sRender* render = sRender::sInstance;
    // Uses the render system's output size when one exists; otherwise it falls back to the
    // viewport's size. `t` still carries the outline width of 1 set for the history.
    std::snprintf(text, sizeof text, "%ux%u", render ? render->renderWidth() : trans.viewport().width,
                  render ? render->renderHeight() : trans.viewport().height);
    t.x = f32(mResolutionX);
    t.y = f32(mResolutionY);
    t.size = f32(mResolutionFontSize);
    screenDrawText(trans, t);
}

void uDemoMenu::addProperties(RkPropertyList& list)
{
    uSprLayout::addProperties(list);
    list.add("mMode", RK_PT_U32, &mMode, this);
    list.add("mIsIntel", RK_PT_BOOL, &mIsIntel, this);
    list.add("mFpsType", RK_PT_U32, &mFpsType, this);
    list.add("mBaseX", RK_PT_U32, &mBaseX, this);
    list.add("mBaseY", RK_PT_U32, &mBaseY, this);
    list.add("mQVX", RK_PT_U32, &mQVX, this);
    list.add("mQVY", RK_PT_U32, &mQVY, this);
    list.add("mQVLayout", RK_PT_U32, &mQVLayout, this);
    list.add("mTieupX", RK_PT_U32, &mTieupX, this);
    list.add("mTieupY", RK_PT_U32, &mTieupY, this);
    list.add("mTieupLayout", RK_PT_U32, &mTieupLayout, this);
    list.add("mResultX", RK_PT_U32, &mResultX, this);
    list.add("mResultY", RK_PT_U32, &mResultY, this);
    list.add("mResultBorderSize", RK_PT_U32, &mResultBorderSize, this);
    list.add("mTitleFontSize", RK_PT_U32, &mTitleFontSize, this);
    list.add("mSpecFontSize", RK_PT_U32, &mSpecFontSize, this);
    // The textures are exposed read-only and are not saved with the other properties.
    list.addRef("mpQVTexture", &mpQVTexture, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.addRef("mpTieupTexture", &mpTieupTexture, this, RK_PA_READONLY | RK_PA_NOSAVE);
}
