#pragma once
// For the flow's tests: the systems the areas and screens use (no render system: nothing is
// drawn), a data tree of the test's own, frames on a fake clock, and keys and mouse buttons
// pressed for one frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/game_system.h"
#include "foundation/fake_frame_clock.h"
#include "foundation/main_system.h"
#include "foundation/temp_folder_testing.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "resource/resource_system.h"
#include "scene/area_system.h"
#include "scene/unit_system.h"
#include "tools/content_builder.h"

namespace flowtest {

// A timeline of `length` frames with marker frames, playing nothing.
inline std::string timelineSource(u32 length, const std::vector<u32>& markers)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                       "<class name=\"Timeline\" type=\"SchedulerSource\" id=\"0\">\n"
                       "<u32 name=\"mLength\" value=\"" + std::to_string(length) + "\"/>\n"
                       "<bool name=\"mFloorFrame\" value=\"false\"/>\n";
    if (!markers.empty()) {
        text += "<array name=\"mMarker\" type=\"u32\" count=\"" + std::to_string(markers.size()) + "\">";
        for (u32 m : markers)
            text += "<u32 value=\"" + std::to_string(m) + "\"/>";
        text += "</array>\n";
    }
    text += "<array name=\"mTrack\" type=\"classref\" count=\"1\">"
            "<classref type=\"SchedulerSourceTrack\" id=\"1\"><string name=\"mKind\" value=\"named\"/>"
            "<string name=\"mName\" value=\"Stage\"/></classref></array>\n</class>\n";
    return text;
}

struct Flow {
    static constexpr f64 kFrame = 1.0 / 30.0;
    TestTempFolder sources, data;
    FakeFrameClock clock;
    std::unique_ptr<sMain> main;
    std::unique_ptr<sResource> resources;
    std::unique_ptr<sUnit> units;
    std::unique_ptr<sArea> areas;
    std::unique_ptr<sKeyboard> keyboard;
    std::unique_ptr<sMouse> mouse;
    std::unique_ptr<sGame> game;
    f64 frameSeconds = kFrame;

    // Builds the sources written so far into the data tree and makes the systems.
    void start()
    {
        std::filesystem::create_directories(sources / "nativePC");
        const ContentBuildReport report = buildContent(sources.path(), data.path());
        ASSERT_TRUE(report.error.empty()) << report.error;
        main = std::make_unique<sMain>(&clock);
        main->mJobThreadNum = 1;
        main->mFps = 30.0f;
        main->mMaxFps = 10000.0f;
        main->frameStep();
        resources = std::make_unique<sResource>(data.path().c_str());
        units = std::make_unique<sUnit>();
        areas = std::make_unique<sArea>();
        keyboard = std::make_unique<sKeyboard>();
        mouse = std::make_unique<sMouse>();
        game = std::make_unique<sGame>();
    }
    void stop()
    {
        if (areas)
            areas->cleanup();
        areas.reset();
        units.reset();
        game.reset();
        mouse.reset();
        keyboard.reset();
        if (resources)
            resources->stopLoader();
        resources.reset();
        main.reset();
    }
    ~Flow() { stop(); }

    // Keys and buttons held for the next frame only: pressed, and repeated.
    void pressKey(u8 key)
    {
        auto& k = keyboard->mKeys;
        k.held[key / 32] |= 1u << (key % 32);
        k.trigger[key / 32] |= 1u << (key % 32);
        k.repeat[key / 32] |= 1u << (key % 32);
    }
    void pressButton(u32 button)
    {
        mouse->mButtons.held[0] |= 1u << button;
        mouse->mButtons.trigger[0] |= 1u << button;
    }
    void frame()
    {
        clock.advanceSeconds(frameSeconds);
        main->frameStep();
        areas->move();
        units->move();
        units->move2();
        for (auto* bank : {&keyboard->mKeys})
            *bank = {};
        mouse->mButtons = {};
        mouse->mMoveX = mouse->mMoveY = 0;
    }
    void frames(u32 n)
    {
        for (u32 i = 0; i < n; ++i)
            frame();
    }
    cArea* top() const { return areas->currentArea(); }
    std::string topName() const { return top() ? top()->className() : "(none)"; }
    // Runs frames until the top area is of class T (at most `limit`); the frames it took, or -1.
    template <class T> int runUntil(int limit = 4000)
    {
        for (int i = 0; i < limit; ++i) {
            if (top() && top()->isKindOf(&T::sClassInfo) && top()->mInit)
                return i;
            frame();
        }
        return -1;
    }
};

} // namespace flowtest
