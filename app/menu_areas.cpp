/*
 * Drives the menu screens as areas. Each move steps a small state machine in mRno that fades
 * through the resident aGame, waits on its menu unit and jumps to the next area; makeUnits creates
 * the menu unit and exit kills it. The title goes to the start menu near the end of its timeline.
 * The start menu leads to the demo, the configuration menu or quitting, and the configuration menu
 * returns to the start menu whether or not it applies its values.
 */
#include "app/menu_areas.h"

#include "app/app.h"
#include "app/config_menu.h"
#include "app/demo_area.h"
#include "app/start_menu.h"
#include "foundation/main_system.h"
#include "scene/scheduler_unit.h"
#include "scene/unit_system.h"

RK_REGISTER_CLASS(aTitle, aTimelineArea)
RK_REGISTER_CLASS(aStartMenu, aTimelineArea)
RK_REGISTER_CLASS(aConfigMenu, aTimelineArea)

namespace {

aGame* host() { return aGame::current(); }

// When there is no unit system, or it refuses the unit, the unit is deleted, the handle is left as
// it was, and null is returned.
template <class T> T* addMenu(cUnitHandle& held)
{
    auto* menu = new T();
    if (sUnit::sInstance && sUnit::sInstance->addUnit(menu, 1)) {
        held = menu->handle();
        return menu;
    }
    delete menu;
    return nullptr;
}

} // namespace

// The app's close request is used first; sMain's exit request is the fallback when there is no
// sApp.
void flowQuit()
{
    if (sApp* app = sApp::sInstance) {
        app->requestClose();
        return;
    }
    if (sMain* main = sMain::sInstance)
        main->requestExit();
}

// ---- the title
f32 aTitle::timelineSpeed() const
{
    // At 30 fps the speed is 2; a frame rate of zero or below also gives 2.
    const f32 fps = sMain::sInstance ? sMain::sInstance->mFps : 30.0f;
    return fps > 0.0f ? 60.0f / fps : 2.0f;
}

void aTitle::move()
{
    switch (mRno) {
    case 0:
        if (aGame* game = host())
            game->clearFade();
        mRno = 1;
        break;
    case 1:
        if (timelineNearEnd()) {
            if (aGame* game = host())
                game->fadeOut(0.0f);
            jumpTo(&aStartMenu::sClassInfo);
            mRno = 2;
        }
        break;
    default: break;
    }
}

// ---- the start menu
void aStartMenu::makeUnits()
{
    addMenu<uStartMenu>(mMenu);
    if (aGame* game = host())
        game->menuMusic(true);
}

void aStartMenu::move()
{
    aGame* game = host();
    switch (mRno) {
    case 0:
        if (game)
            game->fadeIn(20.0f);
        mRno = 1;
        break;
    case 1: {
        const auto* menu = mMenu.get<uStartMenu>();
        if (menu && menu->decided()) {
            mChoice = menu->choice();
            // Choice 0 starts the demo and gets its own sound.
            aGame::playMenuSound(mChoice == 0 ? aGame::SOUND_START : aGame::SOUND_SELECT);
            if (game)
                game->fadeOut(kChoiceFade[mChoice]);
            mRno = 2;
        }
        break;
    }
    case 2:
        // The jump waits for the fade-out to finish; without an aGame there is nothing to wait
        // for.
        if (game && !game->fadeDone())
            break;
        mRno = 3;
        // Choice 0 goes to the demo, choice 1 to the configuration menu, and any other choice
        // quits.
        if (mChoice == 0)
            jumpTo(&aDemo::sClassInfo);
        else if (mChoice == 1)
            jumpTo(&aConfigMenu::sClassInfo);
        else
            flowQuit();
        break;
    default: break;
    }
}

void aStartMenu::exit()
{
    // The menu unit is killed before the base area's exit runs.
    areaKillUnit(mMenu);
    aTimelineArea::exit();
}

// ---- the configuration menu
void aConfigMenu::makeUnits() { addMenu<uConfigMenu>(mMenu); }

void aConfigMenu::move()
{
    aGame* game = host();
    auto* menu = mMenu.get<uConfigMenu>();
    switch (mRno) {
    case 0:
        if (game)
            game->fadeIn(3.0f);
        mRno = 1;
        break;
    case 1:
        // Moves on only once the fade-in is over and the menu has finished; a missing game or menu
        // counts as ready.
        if ((!game || game->fadeDone()) && (!menu || menu->finished())) {
            // The select sound plays when the values will be applied, and the cancel sound when
            // they are dropped.
            aGame::playMenuSound(menu && menu->applies() ? aGame::SOUND_SELECT : aGame::SOUND_CANCEL);
            if (game)
                game->fadeOut(6.0f);
            mRno = 2;
        }
        break;
    case 2:
        if (game && !game->fadeDone())
            break;
        // One step of the apply sequence a frame; the jump follows its last step.
        if (menu && menu->applies() && !menu->applyStep())
            break;
        jumpTo(&aStartMenu::sClassInfo);
        mRno = 3;
        break;
    default: break;
    }
}

void aConfigMenu::exit()
{
    areaKillUnit(mMenu);
    aTimelineArea::exit();
}
