#pragma once
// The demo's overlay and score screen. While the demo plays: the "DEMO" layout, the live score,
// the logo, the tie-up image and the processor line. Then the result view: the final score, the
// three latest earlier scores and the output resolution, with the link area under the result
// image.
#include <string>

#include "app/demo_score.h"
#include "app/screen_unit.h"

class cResource;

class rTexture;

class uDemoMenu : public uScreen {
    RK_CLASS(uDemoMenu)

public:
    static constexpr const char* kLogo = "menu\\logo\\logo_j";
    static constexpr const char* kResultFont = "softtmp\\menu\\text\\result_font";
    static constexpr u16 kMenuFontGroup = 1;
    static constexpr u16 kResultFontGroup = 2;
    // The link area of the result view (reference pixels: left, top, right, bottom).
    static constexpr f32 kLinkArea[4] = {401, 615, 877, 647};

    uDemoMenu();
    ~uDemoMenu() override;
    void move() override;
    void endDraw(cTrans& trans) override;
    bool drawsLayout() const override { return mMode == 0; } // the result view has its own image
    void addProperties(RkPropertyList& list) override;

    // What the demo area tells it.
    void stopCounting() { mCounting = false; }
    void showResult() { mMode = 1; }
    // Shown again for another run: the score joins the earlier ones and starts from 0.
    void newRun();
    // The tie-up image (held by the demo area).
    void setTieupTexture(rTexture* texture) { mpTieupTexture = texture; }

    f32 score() const { return mScore; }
    void setScore(f32 score) { mScore = score; }
    bool counting() const { return mCounting; }
    const ScoreHistory& history() const { return mHistory; }
    // The processor line ("<name> x<count>", leading blanks removed), written into `buffer`
    // (drawn every frame: no allocation).
    static constexpr size_t kProcessorLineSize = 320;
    const char* processorLine(char (&buffer)[kProcessorLineSize]) const;

    u32 mMode = 0; // 0 overlay, 1 result view
    bool mIsIntel = false;
    std::string mProcessorName;
    u32 mProcessorCount = 1;
    u32 mFpsType = 1;
    u32 mBaseX = 890, mBaseY = 670;
    u32 mQVX = 30, mQVY = 30, mQVLayout = 3;
    u32 mTieupX = 30, mTieupY = 40, mTieupLayout = 2;
    u32 mResultX = 862, mResultY = 266;
    u32 mPrevX[3] = {1168, 1168, 1168}, mPrevY[3] = {95, 141, 191};
    u32 mResolutionX = 1242, mResolutionY = 683;
    u32 mResultFontSize = 64, mPrevFontSize = 32, mResolutionFontSize = 32;
    u32 mResultBorderSize = 3;
    u32 mTitleFontSize = 27;
    u32 mSpecFontSize = 22;
    rTexture* mpQVTexture = nullptr;     // one reference
    rTexture* mpTieupTexture = nullptr;  // not held
    cResource* mpResultFont = nullptr;   // one reference

private:
    void drawOverlay(cTrans& trans);
    void drawResult(cTrans& trans);

    bool mCounting = true;
    f32 mScore = 0.0f;
    ScoreHistory mHistory;
};
