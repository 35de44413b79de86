// Many characters on one move line: moved as jobs on the job threads and recorded by several
// recorders at once, they end in the same pose and write the same skinning matrices as the same
// characters moved and recorded one after the other. Null device, the built cast.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "foundation/fake_frame_clock.h"
#include "foundation/main_system.h"
#include "foundation/math_quaternion.h"
#include "model/motion_resources.h"
#include "model/motion_slot.h"
#include "model/model_unit.h"
#include "render/built_shaders_testing.h"
#include "render/camera_system.h"
#include "render/free_camera.h"
#include "render/null/null_device.h"
#include "render/render_system.h"
#include "scene/unit_system.h"

namespace {

constexpr u32 kCrowd = 24;
constexpr u32 kParallelLine = 2, kSerialLine = 3;
constexpr s16 kWalk = 1, kRun = 2;

// Character i of a crowd: walking or running at its own frame, some blending the other gait in
// through a second slot, legs held on a tilted ground with the waist sinking toward it.
void dress(uModel& unit, rModel& model, rMotionList& motions, u32 i)
{
    unit.setModel(&model);
    unit.setMotionList(0, &motions);
    unit.setBlendNum(2);
    unit.setTransMode(1);
    unit.mPos = {f32(i % 6) - 2.5f, 0, -f32(i / 6) * 1.5f};
    unit.mQuat = rkQuatAxisAngle({0, 1, 0}, 0.3f * f32(i));
    ASSERT_TRUE(unit.playMotion(0, i % 2 ? kWalk : kRun));
    unit.motionSlot(0)->mFrame = f32(i * 3 % 20);
    if (i % 3 == 0) {
        ASSERT_TRUE(unit.playMotion(1, i % 2 ? kRun : kWalk));
        unit.motionSlot(1)->mBlend = 0.4f;
    }
    for (u8 thigh : {70, 80})
        unit.joints()[model.jointIndex(thigh)].mType = thigh == 70 ? 3 : 4;
    unit.mBasePlane = {rkRotate({0, 1, 0}, rkQuatAxisAngle({0, 0, 1}, 0.05f * f32(i % 5))), -0.02f};
    unit.mFootAdjust = i % 2 == 0;
    unit.mHeelHeight = 0.08f;
    unit.mWaistAdjustFactor = 0.6f;
    unit.mWaistAdjustSpeed = 0.004f;
}

std::unique_ptr<RdDriver> nullDriver(std::string*) { return std::make_unique<RdNullDriver>(); }

// The blocks of the palettes a unit's drawing wrote this frame (those of the LOD level it drew
// in), each after its palette's number, from the pool's current buffer.
std::vector<f32> skinningBlocks(const uModel& unit, sShader& shaders)
{
    std::vector<f32> all;
    for (u32 p = 0; p < unit.model()->palettes().size(); ++p) {
        const JointMatrixPool::Handle block = unit.paletteBlock(p);
        if (!shaders.jointsWritten(block))
            continue;
        const f32* at = shaders.jointPool().current(block);
        const u32 floats = unit.model()->palettes()[p].count * 12;
        all.push_back(f32(p));
        all.insert(all.end(), at, at + floats);
    }
    return all;
}

TEST(ModelCrowd, MovedAndRecordedOnTheJobThreadsAsOneAfterTheOther)
{
    FakeFrameClock clock;
    sMain main(&clock);
    main.mJobThreadNum = 4;
    main.frameStep();
    main.mDeltaTime = 1.0f;
    BuiltShaders built;
    built.make();
    sRender::setDriverFactory(nullDriver);
    auto* render = new sRender();
    sRender::setDriverFactory(nullptr);
    auto* units = new sUnit();
    auto* cameras = new sCamera();
    rModel* model = built.resources->get<rModel>("model\\cast\\singer");
    rMotionList* motions = built.resources->get<rMotionList>("model\\cast\\singer");
    ASSERT_NE(model, nullptr);
    ASSERT_NE(motions, nullptr);
    ASSERT_TRUE(model->skinned());

    // The same crowd twice: one on a parallel line, one on a serial one.
    std::vector<uModel*> crowd[2];
    for (u32 line : {kParallelLine, kSerialLine}) {
        units->mMoveLine[line].mParallel = line == kParallelLine;
        for (u32 i = 0; i < kCrowd; ++i) {
            auto* unit = new uModel();
            dress(*unit, *model, *motions, i);
            ASSERT_TRUE(units->addUnit(unit, line));
            crowd[line == kSerialLine].push_back(unit);
        }
    }
    auto* camera = new uFreeCamera();
    camera->mCameraPos = {0, 1.5f, 6};
    camera->mTargetPos = {0, 1, -3};
    ASSERT_TRUE(units->addUnit(camera, 1));
    sCamera::Viewport& view = cameras->viewport(0);
    view.mActive = true;
    view.setCamera(camera);

    // Through the blends, a restart that blends in from the pose held, and the waist's sinking.
    for (u32 frame = 0; frame < 14; ++frame) {
        if (frame == 4) {
            for (auto& c : crowd)
                for (u32 i = 0; i < kCrowd; i += 4)
                    ASSERT_TRUE(c[i]->playMotion(0, i % 8 ? kWalk : kRun));
        }
        units->move();
    }
    cameras->move();
    for (u32 i = 0; i < kCrowd; ++i) {
        const uModel& a = *crowd[0][i];
        const uModel& b = *crowd[1][i];
        EXPECT_EQ(a.mWaistAdjust, b.mWaistAdjust) << i;
        ASSERT_EQ(a.joints().size(), b.joints().size());
        for (u32 j = 0; j < a.joints().size(); ++j) {
            EXPECT_EQ(std::memcmp(&a.joints()[j].mWorld, &b.joints()[j].mWorld, sizeof(RkMatrix44)), 0)
                << "unit " << i << " joint " << j;
        }
    }

    // Recorded by one recorder, then by several on the job threads: the pool holds the same
    // matrices for every palette, and they are the units' skinning matrices.
    sShader& shaders = *built.shaders;
    std::vector<std::vector<f32>> serial;
    for (bool parallel : {false, true}) {
        render->mParallelTrans = parallel;
        render->beginFrame();
        render->move();
        if (parallel) {
            EXPECT_GT(render->recorderCount(), 1u);
        }
        for (u32 c = 0; c < 2; ++c)
            for (u32 i = 0; i < kCrowd; ++i) {
                const uModel& unit = *crowd[c][i];
                std::vector<f32> blocks = skinningBlocks(unit, shaders);
                EXPECT_FALSE(blocks.empty()) << "unit " << i << " wrote no palette";
                if (!parallel) {
                    serial.push_back(blocks);
                } else {
                    EXPECT_EQ(blocks, serial[c * kCrowd + i]) << "unit " << i;
                }
                if (c == 1) {
                    EXPECT_EQ(blocks, skinningBlocks(*crowd[0][i], shaders)) << "unit " << i;
                }
            }
        if (parallel) {
            // What the pool holds are the units' skinning matrices (three columns a joint).
            const uModel& last = *crowd[0][kCrowd - 1];
            const std::vector<f32> blocks = skinningBlocks(last, shaders);
            EXPECT_GT(blocks.size(), 25u);
            const rModel::Palette& palette = model->palettes()[u32(blocks[0])];
            const RkMatrix44 m = last.skinningMatrix(palette.joints[1]);
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 4; ++r)
                    EXPECT_FLOAT_EQ(blocks[1 + 12 + c * 4 + r], m.m[r][c]) << "column " << c << " row " << r;
        }
        render->endFrame();
    }
    delete units;
    delete cameras;
    built.resources->release(motions);
    built.resources->release(model);
    built.reset(); // textures before the device they were made on
    delete render;
}

} // namespace
