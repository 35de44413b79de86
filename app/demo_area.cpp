/*
 * A demo area that plays a timeline with music once its resources are loaded. isReady loads the
 * archive and an optional tie-up texture behind a loading screen. init builds the timeline, the
 * menu and the music. move then runs a step machine: a lead-in, play in real time, fade out, a
 * result image with the menu's result, and then either a loop back to the lead-in or a jump to the
 * start menu. Units are held by handle and killed in exit; resources are released both in exit and
 * in the destructor.
 */
#include "app/demo_area.h"

#include "app/app.h"
#include "app/area_resources.h"
#include "app/demo_menu.h"
#include "app/game_system.h"
#include "app/loading_unit.h"
#include "app/menu_areas.h"
#include "filter/image_plane_filter.h"
#include "foundation/main_system.h"
#include "foundation/math_scalar.h"
#include "foundation/property.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "input/virtual_keys.h"
#include "render/render_system.h"
#include "render/textures/texture_resource.h"
#include "resource/archive.h"
#include "scene/area_system.h"
#include "scene/scheduler_resource.h"
#include "scene/scheduler_unit.h"
#include "scene/unit_system.h"

RK_REGISTER_CLASS(aDemo, cArea)

namespace {

// The unit is taken over: when it cannot be added it is deleted, the handle is left untouched and
// null is returned.
template <class T> T* addUnit(T* unit, u32 line, cUnitHandle& held)
{
    if (sUnit::sInstance && sUnit::sInstance->addUnit(unit, line)) {
        held = unit->handle();
        return unit;
    }
    delete unit;
    return nullptr;
}

// The handle is cleared, so a repeated call finds nothing to kill.
void killUnit(cUnitHandle& held)
{
    if (cUnit* unit = held.get())
        unit->kill();
    held = {};
}

void setBackgroundMove(bool on)
{
    // Frames go on behind other windows only while the demo runs.
    if (sApp* app = sApp::sInstance)
        app->mBackgroundMove = on;
}

void jump(RkClassInfo* area)
{
    if (sArea::sInstance)
        sArea::sInstance->requestJump(area);
}

} // namespace

aDemo::~aDemo()
{
    areaRelease(mpArchive);
    areaRelease(mpUrlTexture);
    areaRelease(mpTieupTexture);
}

uScheduler* aDemo::timeline() const { return mTimeline.get<uScheduler>(); }
uDemoMenu* aDemo::demoMenu() const { return mDemoMenu.get<uDemoMenu>(); }
uLoading* aDemo::loading() const { return mLoading.get<uLoading>(); }

// Sets mFps to 30 and restores a delta of 1 on every move line, so the next phase starts from a
// steady pace.
void aDemo::resetPace(f32 maxFps)
{
    if (sMain* main = sMain::sInstance) {
        main->mFps = 30.0f;
        main->mMaxFps = maxFps;
    }
    if (sUnit* units = sUnit::sInstance)
        for (sUnit::MoveLine& line : units->mMoveLine)
            line.mDeltaTime = 1.0f;
}

bool aDemo::isReady()
{
    // Only the first call starts the loading screen and the archive request; later calls only poll
    // them.
    if (!mLoadStarted) {
        mLoadStarted = true;
        setBackgroundMove(true);
        addUnit(new uLoading(), kUnitLine, mLoading);
        mpArchive = areaRequest<rArchive>(kArchive);
    }
    // mTieupState 0 means not yet requested, 1 means going on without the tie-up image, and 2
    // means it was requested.
    if (mTieupState == 0) {
        mpTieupTexture = areaRequest<rTexture>(kTieup);
        mTieupState = mpTieupTexture ? 2 : 1;
    }
    if (!areaRequestFinished(mpArchive) || !areaRequestFinished(mpTieupTexture))
        return false;
    if (mpTieupTexture && !mpTieupTexture->isReady()) {
        areaRelease(mpTieupTexture); // a tie-up image that does not load is left out
        mTieupState = 1;
    }
    // With a loading screen, mode 0 is switched to mode 1 and one more frame is waited; then the
    // screen must report done before it is hidden. Without the unit these waits are skipped.
    if (uLoading* screen = loading()) {
        if (screen->mMode == 0) {
            screen->setMode(1);
            return false;
        }
        if (!screen->isDone())
            return false;
        screen->setDrawable(false);
    }
    const sRender* render = sRender::sInstance;
    // Readiness also waits until the renderer has left its start-up preparation.
    return !render || !render->inStartupPreparation();
}

void aDemo::init()
{
    if (rScheduler* data = areaTake<rScheduler>(kTimeline)) {
        auto* unit = new uScheduler();
        unit->setScheduler(data);
        sResource::sInstance->release(data);
        // The timeline is added paused and not looping; the lead-in step starts it.
        unit->mPause = true;
        unit->mLoop = false;
        addUnit(unit, 0, mTimeline);
    }
    uDemoMenu* menu = addUnit(new uDemoMenu(), kUnitLine, mDemoMenu);
    mpUrlTexture = areaTake<rTexture>(kUrlTexture);
    if (aGame* game = aGame::current())
        game->menuMusic(false);
    if (mMusic.take())
        mMusic.play(DemoMusic::kLeadIn);
    if (menu && mpTieupTexture)
        menu->setTieupTexture(mpTieupTexture);
    killUnit(mLoading);
    // Looping follows the game setting and defaults to on when there is no game system.
    mLoop = !sGame::sInstance || sGame::sInstance->mDemoLoop;
    resetPace(10000.0f);
}

void aDemo::checkAbort()
{
    const sMouse* mouse = sMouse::sInstance;
    const sKeyboard* keys = sKeyboard::sInstance;
    // A right click, Escape, a locked game, or a minimised window all abort the demo.
    const bool abort = (mouse && mouse->mButtons.isTriggered(1)) || (keys && keys->isTriggered(RK_VK_ESCAPE)) ||
                       (sGame::sInstance && sGame::sInstance->isLocked()) ||
                       (sApp::sInstance && sApp::sInstance->isMinimised());
    if (abort) {
        mAbort = true;
        // Clearing mLoop makes the result phase end by jumping to the start menu instead of
        // starting again.
        mLoop = false;
    }
}

// The timeline keeps to real time: it never runs behind the clock, so a slow machine skips
// timeline frames and every machine plays the demo for the same time.
void aDemo::playStep()
{
    const sMain* main = sMain::sInstance;
    uScheduler* t = timeline();
    if (main && t && mRealTimeSync) {
        // Real-time frames are the timer difference × mFps / 1000; a difference of 2000 at mFps 30
        // gives 60.
        const f32 elapsed = f32(f64(main->mTimer - mDemoStartTime) * f64(main->mFps) / 1000.0);
        // mDiffTime is how far the timeline lags the clock after this frame's step (negative when
        // ahead); it is exposed as a property.
        mDiffTime = elapsed - (main->mDeltaTime + t->frame());
        // The frame is only ever pushed forward. For example, with elapsed 60, delta 1 and frame
        // 55, it is set to 59 so that this frame's step reaches 60.
        if (elapsed > main->mDeltaTime + t->frame())
            t->setFrame(elapsed - main->mDeltaTime);
    }
    if (t) {
        // The music section follows the timeline's markers, and a new part plays only when the
        // section changes.
        const u32 next = DemoMusic::nextSection(mMusicSection, t->markerNo());
        if (next != mMusicSection) {
            mMusicSection = next;
            mMusic.play(DemoMusic::partOfSection(next));
        }
    }
    // The demo ends when this frame's advance would reach the scheduler's length: with length 900,
    // speed 1, delta 1 and frame 899.2, the truncated 900 ends it.
    const bool ended = !t || !t->scheduler() ||
                       rkTruncToS32(t->mSpeed * t->mDeltaTime + t->frame()) >= s32(t->scheduler()->length());
    if (mAbort || ended)
        mRno = STEP_STOP;
}

void aDemo::move()
{
    checkAbort();
    aGame* game = aGame::current();
    const bool faded = !game || game->fadeDone();
    const f32 delta = sMain::sInstance ? sMain::sInstance->mDeltaTime : 1.0f;
    uDemoMenu* menu = demoMenu();
    switch (mRno) {
    case STEP_LEAD_IN:
        if (mAbort) { // stopped before the timeline began: straight to the fade-out
            mRno = STEP_STOP;
            break;
        }
        mStepTimer += delta;
        // Once the lead-in time has passed, the fade-in, music section 0, the restarted timeline
        // and the real-time origin all begin in the same frame.
        if (mStepTimer > kLeadIn) {
            mStepTimer = 0.0f;
            if (game)
                game->fadeIn(120.0f);
            mMusicSection = 0;
            mMusic.play(DemoMusic::partOfSection(0));
            if (uScheduler* t = timeline()) {
                t->setFrame(0.0f);
                t->mPause = false;
                t->mLoop = false;
            }
            mDemoStartTime = sMain::sInstance ? sMain::sInstance->mTimer : 0;
            mRno = STEP_PLAY;
        }
        break;
    case STEP_PLAY: playStep(); break;
    // STOP lasts one frame: it starts the fade-out, resets the pace and stops the menu's counting.
    case STEP_STOP:
        if (game)
            game->fadeOut(120.0f);
        resetPace(10000.0f);
        if (menu)
            menu->stopCounting();
        mRno = STEP_FADED_OUT;
        break;
    case STEP_FADED_OUT:
        if (!faded)
            break;
        // An abort skips the result screen and returns to the start menu.
        if (mAbort) {
            mMusic.stop();
            jump(&aStartMenu::sClassInfo);
            mRno = STEP_LEAVING;
            break;
        }
        // The result image covers the whole screen with the URL texture, drawn at
        // kResultImageOrder.
        if (uImagePlaneFilter* plane = addUnit(new uImagePlaneFilter(), kUnitLine, mResultImage)) {
            rkHoldResource(plane->mpTexture, mpUrlTexture);
            plane->mPriority = kResultImageOrder;
            plane->mRegionAdjust = false; // over the whole screen
        }
        if (game)
            game->fadeIn(45.0f);
        if (menu)
            menu->showResult();
        mRno = STEP_RESULT_FADE_IN;
        break;
    case STEP_RESULT_FADE_IN:
        if (faded) {
            mStepTimer = 0.0f;
            mRno = STEP_RESULT;
        }
        break;
    case STEP_RESULT:
        mStepTimer += delta;
        // An abort during the result cuts it short with the same fade-out as the timeout.
        if (mAbort || mStepTimer > kResultTime) {
            if (game)
                game->fadeOut(45.0f);
            mRno = STEP_RESULT_FADED_OUT;
        }
        break;
    case STEP_RESULT_FADED_OUT:
        if (!faded)
            break;
        // When looping, the result image is removed, the timeline is rewound and paused, and the
        // menu starts a new run before the lead-in repeats.
        if (!mLoop) {
            jump(&aStartMenu::sClassInfo);
            mRno = STEP_LEAVING;
            break;
        }
        killUnit(mResultImage);
        if (uScheduler* t = timeline()) {
            t->setFrame(0.0f);
            t->mPause = true;
        }
        if (menu)
            menu->newRun();
        mStepTimer = 0.0f;
        mRno = STEP_LEAD_IN;
        break;
    default: break;
    }
}

void aDemo::exit()
{
    resetPace(120.0f); // the menus run at up to 120 frames a second
    killUnit(mTimeline);
    killUnit(mDemoMenu);
    killUnit(mLoading);
    killUnit(mResultImage);
    mMusic.release();
    areaRelease(mpArchive);
    areaRelease(mpUrlTexture);
    areaRelease(mpTieupTexture);
    setBackgroundMove(false);
}

void aDemo::addProperties(RkPropertyList& list)
{
    cArea::addProperties(list);
    // Exposes the real-time lag that playStep measures.
    list.add("mDiffTime", RK_PT_F32, &mDiffTime, this);
}
