// How filters take their place in a frame: by display level, then priority, then the order they
// were drawn in; nothing where a scene has no image; one message for a missing input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter/dof_filter.h"
#include "filter/filter.h"
#include "render/null/null_device.h"
#include "render/render_system.h"
#include "scene/unit_system.h"

// Clears the frame to its colour: the null device's trace shows where it ran.
class tClearFilter : public uFilter {
    RK_CLASS(tClearFilter)

public:
    u32 mColor = 0;

protected:
    void render(FilterDraw& draw) override { draw.clear(mColor); }
};
RK_REGISTER_CLASS(tClearFilter, uFilter)

namespace {

// Viewport 0 draws scene 0 into the frame; viewport 1 scene 1 into a render target.
struct TwoScenes : RenderViewports {
    bool active(u32 index) const override { return index < 2; }
    u32 scene(u32 index) const override { return index; }
    void setup(u32, cTrans&) override {}
    bool screenRegion(u32 index, RdRect* region) const override
    {
        *region = {0, 0, 1280, 720};
        return index == 0;
    }
    u32 blankColor() const override { return 0xFF000000; }
};

std::unique_ptr<RdDriver> nullDriver(std::string*) { return std::make_unique<RdNullDriver>(); }

class FilterOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        sRender::setDriverFactory(nullDriver);
        render = new sRender();
        render->setViewports(&viewports);
    }
    void TearDown() override
    {
        units.cleanup();
        delete render;
        sRender::setDriverFactory(nullptr);
    }
    tClearFilter* add(u32 color, u8 level, u32 priority, u32 line, u32 scenes = 1)
    {
        auto* f = new tClearFilter();
        f->mColor = color;
        f->mPass = level;
        f->mPriority = priority;
        f->setTransView(scenes);
        EXPECT_TRUE(units.addUnit(f, line));
        return f;
    }
    // The colours the frame's filters cleared to, in replay order.
    std::vector<std::string> frame()
    {
        units.move();
        auto& device = *static_cast<RdNullDevice*>(render->device());
        device.clearTrace();
        render->beginFrame();
        render->move();
        render->endFrame();
        render->beginFrame(); // the frame above replays now
        render->endFrame();
        std::vector<std::string> clears;
        for (const std::string& call : device.trace())
            if (call.rfind("clear(1, 0x1, 0x00", 0) == 0)
                clears.push_back(call.substr(14, 10));
        return clears;
    }

    sUnit units;
    TwoScenes viewports;
    sRender* render = nullptr;
};

TEST_F(FilterOrder, LevelThenPriorityThenDrawOrder)
{
    // Added out of order over three move lines; B and E share a key on one line, B first.
    add(0xA, uFilter::LEVEL_FILTER, 5, 4);
    add(0xB, uFilter::LEVEL_FILTER, 2, 2);
    add(0xC, uFilter::LEVEL_TRANSPARENT, 9, 6);
    add(0xD, uFilter::LEVEL_SCREEN, 0, 1);
    add(0xE, uFilter::LEVEL_FILTER, 2, 2);
    add(0xF, uFilter::LEVEL_FILTER, 0, 3, 2); // only in scene 1, which has no scene image
    units.move();
    EXPECT_EQ(frame(), (std::vector<std::string>{"0x0000000C", "0x0000000B", "0x0000000E", "0x0000000A",
                                                 "0x0000000D"}));
}

TEST_F(FilterOrder, LevelsStandForTheirRenderPasses)
{
    const u32 passes[] = {PASS_BEGIN, PASS_SOLID, PASS_OVERLAP, PASS_TRANSPARENT,
                          PASS_EFFECT, PASS_FILTER, PASS_SCREEN, PASS_END};
    for (u8 level = 0; level < uFilter::LEVEL_COUNT; ++level)
        EXPECT_EQ(uFilter::renderPass(level), passes[level]);
    EXPECT_EQ(uFilter::renderPass(200), u32(PASS_FILTER)); // out of the table: the filter pass
}

TEST_F(FilterOrder, AMissingInputSkipsTheFilterWithOneMessage)
{
    auto* dof = new uDOFFilter(); // reads the depth image, which no one asked these viewports for
    ASSERT_TRUE(units.addUnit(dof, 3));
    add(0x7, uFilter::LEVEL_FILTER, 9, 3);
    units.move();
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frame(), std::vector<std::string>{"0x00000007"}); // the filters after it still run
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(dof->skippedCount(), 3u);
    const std::string message = "uDOFFilter: the depth image is missing or empty; the filter is skipped.\n";
    ASSERT_NE(said.find(message), std::string::npos) << said;
    EXPECT_EQ(said.find("uDOFFilter", said.find(message) + 1), std::string::npos) << said; // said once
}

} // namespace
