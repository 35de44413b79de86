#pragma once
// The resident area under every menu and the demo: it holds the menu archive and font, the
// full-screen fade the other areas use, and a camera for viewport 0 whenever nothing else
// provides one (the 2D screens draw through it).
#include "scene/area.h"
#include "scene/unit_handle.h"

class rArchive;
class rFont;
class rSoundRequest;
class rSoundStreamRequest;
class uFade;

class aGame : public cArea {
    RK_CLASS(aGame)

public:
    static constexpr u32 kFadeLine = 30;
    static constexpr const char* kArchive = "softtmp\\game";
    static constexpr const char* kMenuFont = "softtmp\\menu\\text\\qvfont";

    ~aGame() override;
    bool isReady() override;
    void init() override;
    void move() override;
    void exit() override;

    // The resident area on the area system's stack, or null.
    static aGame* current();

    // Fades of the whole screen; durations in 1/60 s.
    void fadeIn(f32 duration);
    void fadeOut(f32 duration);
    // Transparent at once.
    void clearFade();
    // True when there is no fade (nothing to wait for) or it has ended.
    bool fadeDone() const;
    uFade* fade() const;

    // The menus' sounds (request table "softtmp\sound\se_menu"): 0 the cursor moves, 1 a choice
    // is made, 2 back, 3 the benchmark starts. Nothing plays without the table.
    enum MenuSound : u32 { SOUND_CURSOR, SOUND_SELECT, SOUND_CANCEL, SOUND_START };
    static void playMenuSound(u32 request);
    // The menus' music ("softtmp\sound\BGM_MENU"): faded in once, faded out for the demo.
    void menuMusic(bool on);

private:
    void keepCamera();

    rArchive* mpArchive = nullptr;
    rFont* mpFont = nullptr;
    rSoundRequest* mpMenuSounds = nullptr;
    rSoundStreamRequest* mpMenuMusic = nullptr;
    bool mMenuMusicOn = false;
    bool mRequested = false;
    cUnitHandle mFade;
    cUnitHandle mCamera;
};
