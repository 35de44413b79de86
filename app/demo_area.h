#pragma once
// The benchmark demo: loads its data behind the loading screen, plays the demo timeline in
// step with real time under the score overlay and its music, shows the score screen for 30 s,
// then plays again (LOOP on) or returns to the start menu. A right click, Escape, a locked
// session or a minimised window stops the run and returns without a result.
#include "app/demo_music.h"
#include "app/game_area.h"
#include "scene/area.h"
#include "scene/unit_handle.h"

class rArchive;
class rTexture;
class uDemoMenu;
class uLoading;
class uScheduler;

class aDemo : public cArea {
    RK_CLASS(aDemo)

public:
    static constexpr const char* kArchive = "softtmp\\test_demo";
    static constexpr const char* kTieup = "softtmp\\tieup";
    static constexpr const char* kTimeline = "event\\bench_demo";
    static constexpr const char* kUrlTexture = "menu\\url\\url_j";
    static constexpr u32 kUnitLine = 30;
    static constexpr f32 kLeadIn = 60.0f;      // frames before the timeline starts
    static constexpr f32 kResultTime = 900.0f; // frames the result is shown
    static constexpr u32 kResultImageOrder = 6;

    enum Step : u32 {
        STEP_LEAD_IN, STEP_PLAY, STEP_STOP, STEP_FADED_OUT, STEP_RESULT_FADE_IN, STEP_RESULT, STEP_RESULT_FADED_OUT,
        STEP_LEAVING,
    };

    ~aDemo() override;
    bool isReady() override;
    void init() override;
    void move() override;
    void exit() override;
    RkClassInfo* getParentArea() const override { return &aGame::sClassInfo; }
    void addProperties(RkPropertyList& list) override;

    uScheduler* timeline() const;
    uDemoMenu* demoMenu() const;
    uLoading* loading() const;
    cUnit* resultImage() const { return mResultImage.get(); }
    bool aborted() const { return mAbort; }
    // From the stop of the timeline on (its end, or the user's stop): the score screen is no
    // part of the measured scene.
    bool sceneEnded() const override { return mAbort || mRno >= STEP_STOP; }
    bool loops() const { return mLoop; }
    u32 musicSection() const { return mMusicSection; }
    DemoMusic& music() { return mMusic; }

    f32 mDiffTime = 0.0f; // elapsed real frames less the timeline's, before each catch-up

private:
    void checkAbort();
    void playStep();
    static void resetPace(f32 maxFps);

    cUnitHandle mTimeline, mDemoMenu, mLoading, mResultImage;
    rArchive* mpArchive = nullptr;
    DemoMusic mMusic;
    rTexture* mpUrlTexture = nullptr;
    rTexture* mpTieupTexture = nullptr;
    bool mLoop = false;
    bool mAbort = false;
    f32 mStepTimer = 0.0f;
    u64 mDemoStartTime = 0;
    bool mRealTimeSync = true;
    u32 mTieupState = 0; // 0 not yet looked for, 1 absent, 2 present
    u32 mMusicSection = 0;
    bool mLoadStarted = false;
};
