// Units recording on the job threads: the frame's order depends on the units alone, never on
// which thread happened to record which unit.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/fake_frame_clock.h"
#include "foundation/main_system.h"
#include "render/null/null_device.h"
#include "render/render_system.h"
#include "render/trans_draw_context.h"
#include "scene/unit_system.h"

// Records two markers with a key shared by a third of the units.
class tRecordingUnit : public cUnit {
    RK_CLASS(tRecordingUnit)

public:
    u32 mId = 0;
    void draw(cDrawContext& context) override
    {
        cTrans& trans = transOf(context);
        trans.setPass(PASS_SOLID);
        trans.setPriority(mId % 3);
        trans.recordMarker("unit", mId, nullptr);
        trans.recordMarker("unit", mId + 1000, nullptr);
    }
};
RK_REGISTER_CLASS(tRecordingUnit, cUnit)

namespace {

struct SceneZero : RenderViewports {
    bool active(u32 index) const override { return index == 0; }
    u32 scene(u32) const override { return 0; }
    void setup(u32, cTrans&) override {}
    bool screenRegion(u32, RdRect* region) const override
    {
        *region = {0, 0, 1 << 16, 1 << 16};
        return true;
    }
    u32 blankColor() const override { return 0xFF000000; }
};

std::unique_ptr<RdDriver> nullDriver(std::string*) { return std::make_unique<RdNullDriver>(); }

TEST(RenderRecording, ParallelAndSerialRecordingGiveTheSameFrame)
{
    FakeFrameClock clock;
    sMain main(&clock);
    main.mJobThreadNum = 4;
    main.frameStep();
    sUnit* units = new sUnit();
    for (u32 i = 0; i < 61; ++i) {
        auto* unit = new tRecordingUnit();
        unit->mId = i;
        unit->setDrawable(true);
        unit->setTransFlag(true);
        unit->setTransView(1);
        unit->setTransMode(1);
        ASSERT_TRUE(units->addUnit(unit, i % 2 ? 3 : 0)); // two lines, drawn in line order
    }
    units->move();
    units->move();
    sRender::setDriverFactory(nullDriver);
    sRender* render = new sRender();
    SceneZero viewports;
    render->setViewports(&viewports);

    auto record = [&](bool parallel, bool dynamic) {
        render->mParallelTrans = parallel;
        render->mDynamicTrans = dynamic;
        render->beginFrame();
        render->move();
        u32 count = 0;
        const TransKeyEntry* list = render->frameList(render->bufferIndex(), &count);
        std::vector<std::pair<u32, u32>> frame;
        for (u32 i = 0; i < count; ++i)
            frame.push_back({list[i].key, list[i].record});
        render->endFrame();
        return frame;
    };
    // Record offsets count from each buffer's start, so they compare across buffers too.
    auto first = record(false, true);
    EXPECT_EQ(render->recorderCount(), 4u);
    ASSERT_GE(first.size(), 122u);
    for (int run = 0; run < 6; ++run)
        EXPECT_EQ(record(true, run % 2 == 0), first) << "run " << run;
    // Ties: units with the same priority keep line order within a recorder, lower recorders
    // first across them.
    std::vector<u32> zeroPriority;
    for (auto& [key, record] : first)
        if (key == transKey(0, TRANS_MAIN_SUBSCENE, PASS_SOLID, 0))
            zeroPriority.push_back(record);
    EXPECT_EQ(zeroPriority.size(), 2u * 21);

    delete render;
    sRender::setDriverFactory(nullptr);
    delete units;
}

} // namespace
