/*
 * Runs the resident area's life. isReady requests the archive once and then reports when it has
 * loaded. init takes the font, menu sounds and music and creates a fixed, invisible fade unit.
 * init and move both keep a camera on viewport 0. exit kills both fixed units and releases every
 * resource. The fade and camera are held through unit handles, which are read through get() and
 * emptied when their unit goes. current lets other code find the resident area on the area stack.
 */
#include "app/game_area.h"

#include "app/area_resources.h"
#include "app/fade_unit.h"
#include "render/camera_system.h"
#include "render/free_camera.h"
#include "resource/archive.h"
#include "scene/area_system.h"
#include "scene/unit_system.h"
#include "sound/sound_request.h"
#include "sound/sound_stream_request.h"
#include "sound/sound_system.h"
#include "sound/sound_voice.h"
#include "ui/font_resource.h"

RK_REGISTER_CLASS(aGame, cArea)

aGame::~aGame()
{
    areaRelease(mpArchive);
    areaRelease(mpFont);
    areaRelease(mpMenuSounds);
    areaRelease(mpMenuMusic);
}

void aGame::playMenuSound(u32 request)
{
    aGame* game = current();
    if (game && game->mpMenuSounds && sSoundN::sInstance)
        sSoundN::sInstance->play(game->mpMenuSounds, s32(request));
}

void aGame::menuMusic(bool on)
{
    // A call that would not change the state posts nothing, so repeated calls send no duplicate
    // stream commands.
    if (on == mMenuMusicOn || !mpMenuMusic || !sSoundN::sInstance)
        return;
    mMenuMusicOn = on;
    SoundCommand c;
    c.command = SoundCommand::PLAY;
    c.table = mpMenuMusic;
    c.requestNo = on ? 0 : 1; // part 0 fades the music in, part 1 out
    sSoundN::sInstance->postStream(c);
}

aGame* aGame::current()
{
    sArea* areas = sArea::sInstance;
    if (!areas)
        return nullptr;
    // The first aGame from index 0 upward wins; rkCast gives null for other area types.
    for (u32 i = 0; i < areas->mAreaPt; ++i)
        if (aGame* game = rkCast<aGame>(areas->mpArea[i]))
            return game;
    return nullptr;
}

bool aGame::isReady()
{
    // Only the first call issues the request; later calls just poll it.
    if (!mRequested) {
        mRequested = true;
        mpArchive = areaRequest<rArchive>(kArchive);
    }
    return areaRequestFinished(mpArchive);
}

void aGame::init()
{
    mpFont = areaTake<rFont>(kMenuFont);
    mpMenuSounds = areaTake<rSoundRequest>("softtmp\\sound\\se_menu");
    mpMenuMusic = areaTake<rSoundStreamRequest>("softtmp\\sound\\BGM_MENU");
    auto* fade = new uFade();
    // A fixed fade with colour 0 has alpha 0, so it starts invisible until fadeIn or fadeOut
    // restarts it.
    fade->set(uFade::TYPE_FIXED, 60.0f, 0);
    fade->setFix(true); // survives the other areas' clean-ups
    // If there is no unit system or it refuses the unit, the fade is deleted and mFade stays
    // empty, so fade() returns null and fadeDone reports true.
    if (sUnit::sInstance && sUnit::sInstance->addUnit(fade, kFadeLine))
        mFade = fade->handle();
    else
        delete fade;
    keepCamera();
}

// Viewport 0 draws only through a camera: when no other camera is set, the resident one is.
void aGame::keepCamera()
{
    sCamera* cameras = sCamera::sInstance;
    sUnit* units = sUnit::sInstance;
    if (!cameras || !units)
        return;
    sCamera::Viewport& view = cameras->viewport(0);
    // A main camera already set on the viewport, from any area, takes precedence.
    if (view.mainCamera())
        return;
    // The resident camera is reused while its handle still reaches a live unit.
    auto* camera = rkCast<uFreeCamera>(mCamera.get());
    if (!camera) {
        camera = new uFreeCamera();
        camera->setFix(true);
        if (!units->addUnit(camera, kFadeLine)) {
            delete camera;
            return;
        }
        mCamera = camera->handle();
    }
    view.setCamera(camera);
    view.mActive = true;
}

void aGame::move()
{
    // A handle whose unit has gone is reset to empty.
    if (!mFade.get())
        mFade = {};
    keepCamera();
}

void aGame::exit()
{
    // Each unit loses its fixed flag before it is killed, and its handle is emptied whether or not
    // the unit still lived.
    for (cUnitHandle* held : {&mFade, &mCamera}) {
        if (cUnit* unit = held->get()) {
            unit->setFix(false);
            unit->kill();
        }
        *held = {};
    }
    // The music is faded out before its table is released, because menuMusic returns early once
    // mpMenuMusic is null.
    menuMusic(false);
    areaRelease(mpArchive);
    areaRelease(mpFont);
    areaRelease(mpMenuSounds);
    areaRelease(mpMenuMusic);
}

// The static_cast relies on mFade only ever holding the uFade created in init.
uFade* aGame::fade() const { return static_cast<uFade*>(mFade.get()); }

void aGame::fadeIn(f32 duration)
{
    if (uFade* f = fade())
        f->set(uFade::TYPE_IN_FROM_BLACK, duration);
}

void aGame::fadeOut(f32 duration)
{
    if (uFade* f = fade())
        f->set(uFade::TYPE_OUT_TO_BLACK, duration);
}

void aGame::clearFade()
{
    if (uFade* f = fade())
        f->set(uFade::TYPE_FIXED, 0.0f, 0);
}

bool aGame::fadeDone() const
{
    const uFade* f = fade();
    return !f || f->isDone();
}
