#pragma once
// The menu areas of the flow, each on the resident aGame: the title animation, the start menu
// (demo, configuration, quit) and the configuration menu.
#include "app/timeline_area.h"

class aTitle : public aTimelineArea {
    RK_CLASS(aTitle)

public:
    static constexpr const char* kPath = "softtmp\\menu\\title\\title";
    void move() override;

protected:
    const char* dataPath() const override { return kPath; }
    f32 timelineSpeed() const override; // 60 / mFps: the title is timed in 1/60 s
};

class aStartMenu : public aTimelineArea {
    RK_CLASS(aStartMenu)

public:
    static constexpr const char* kPath = "softtmp\\menu\\startmenu\\startmenu";
    // Fade-out per choice (1/60 s): demo, configuration, quit.
    static constexpr f32 kChoiceFade[3] = {90.0f, 3.0f, 10.0f};
    void move() override;
    void exit() override;

protected:
    const char* dataPath() const override { return kPath; }
    void makeUnits() override;

private:
    cUnitHandle mMenu;
    s32 mChoice = 0;
};

class aConfigMenu : public aTimelineArea {
    RK_CLASS(aConfigMenu)

public:
    static constexpr const char* kPath = "softtmp\\menu\\startmenu\\configmenu";
    void move() override;
    void exit() override;

protected:
    const char* dataPath() const override { return kPath; }
    void makeUnits() override;

private:
    cUnitHandle mMenu;
};

// Ends the program as the user closing the window does.
void flowQuit();
