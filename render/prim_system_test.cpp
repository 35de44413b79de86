// The primitive batcher on the null device: what three recorders appended in one viewport is
// sorted, merged in key order and recorded as batches in the first recorder.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "foundation/fake_frame_clock.h"
#include "foundation/main_system.h"
#include "render/built_shaders_testing.h"
#include "render/null/null_device.h"
#include "render/prim_testing.h"
#include "scene/unit_system.h"

RK_REGISTER_CLASS(primtest::tScriptUnit, cUnit)

namespace {

using primtest::tag;

// Builds a main system with three job threads, a render system on the null driver, the batcher and
// three script units, one per recorder; each test sets the units' scripts and reads back recorded
// frames with frame().
struct PrimBatches : ::testing::Test {
    static constexpr u32 kThreads = 3;
    FakeFrameClock clock;
    std::unique_ptr<sMain> main;
    BuiltShaders built;
    sRender* render = nullptr;
    std::unique_ptr<sPrim> prim;
    std::unique_ptr<sUnit> units;
    primtest::ScreenView view;
    primtest::tScriptUnit* scripts[kThreads] = {};

    void SetUp() override
    {
        main = std::make_unique<sMain>(&clock);
        main->mJobThreadNum = kThreads; // one recorder per thread, even on a smaller machine
        main->frameStep();
        // The null driver factory is installed before sRender is constructed and cleared at the
        // end of TearDown.
        sRender::setDriverFactory([](std::string*) -> std::unique_ptr<RdDriver> { return std::make_unique<RdNullDriver>(); });
        built.make();
        render = new sRender();
        // startupStep is repeated until it reports the startup finished; the loop has no body.
        while (!render->startupStep()) {
        }
        // Only viewport 0 is active and it covers the whole render size, so every unit records
        // into the same scene and recorder 0 clears it.
        render->setViewports(&view);
        // The helpers reach the batcher through sPrim::sInstance, the one made here.
        prim = std::make_unique<sPrim>();
        units = std::make_unique<sUnit>();
        // Unit i records on recorder i.
        for (u32 t = 0; t < kThreads; ++t) {
            scripts[t] = new primtest::tScriptUnit();
            scripts[t]->setDrawable(true);
            scripts[t]->setTransFlag(true);
            scripts[t]->setTransView(1);
            scripts[t]->setTransMode(0xFF);
            ASSERT_TRUE(units->addUnit(scripts[t], 0));
        }
        units->move();
        units->move();
    }
    void TearDown() override
    {
        // Releases in the reverse order of creation: units, batcher, render system, shaders, then
        // the driver factory.
        units.reset();
        prim.reset();
        delete render;
        built.reset();
        sRender::setDriverFactory(nullptr);
    }
    // Runs frameStart, a full render move and the read-back of recorder 0's indexed draws sorted
    // by key, before endFrame.
    std::vector<primtest::DrawnBatch> frame() { return primtest::recordedFrame(*render, *prim); }
    // Sprites with tags n0, n0 + 1, ... at a sort value, in the SCREEN pass by default.
    static void sprites(cTrans& trans, u32 thread, u32 n0, u32 count, u32 sortValue, u32 state = 0, u32 flags = 0,
                        u32 kind = PASS_TRANSPARENT)
    {
        PrimBuilder& b = sPrim::sInstance->begin(trans, kind, sortValue);
        // Sprite n sits at x 10n, y 10 times the thread, 8 by 8 and coloured tag(thread, n), so a
        // read-back batch shows who appended each quad and in what order.
        for (u32 n = n0; n < n0 + count; ++n)
            EXPECT_TRUE(b.sprite(f32(n * 10), f32(thread * 10), 8, 8, tag(thread, n), state, flags));
    }
};

TEST_F(PrimBatches, EveryThreadsPrimitivesJoinOneDrawInKeyOrderThenThreadOrder)
{
    // Only after the first frame does the render system have one recorder per job thread.
    ASSERT_EQ(render->recorderCount(), 1u); // before the first frame
    // Threads 0 and 2 draw at depth 10 (sort value 640) and thread 1 at depth 5, all in the
    // default state, so all seven sprites can share one batch.
    scripts[0]->script = [](cTrans& t) { sprites(t, 0, 0, 3, 64 * 10); };
    scripts[1]->script = [](cTrans& t) { sprites(t, 1, 0, 2, 64 * 5); };
    scripts[2]->script = [](cTrans& t) { sprites(t, 2, 0, 2, 64 * 10); };
    const auto batches = frame();
    ASSERT_EQ(render->recorderCount(), kThreads);
    ASSERT_EQ(batches.size(), 1u);
    // Nearest first; equal keys keep thread order, then the order they were appended in.
    EXPECT_EQ(batches[0].firstColors, (std::vector<u32>{tag(1, 0), tag(1, 1), tag(0, 0), tag(0, 1), tag(0, 2),
                                                        tag(2, 0), tag(2, 1)}));
    // Each sprite is a quad of two triangles: 7 sprites give 14 primitives.
    EXPECT_EQ(batches[0].primitives, 14u);
    EXPECT_EQ(transKeyPass(batches[0].key), u32(PASS_TRANSPARENT));
    // The priority field holds 4095 minus the depth of the batch's first sprite, shifted past the
    // low byte, which is flush's priority argument (0 here).
    EXPECT_EQ(batches[0].key & TRANS_PRIORITY_MASK, (4095u - 5) << 8); // the batch's first depth
    // mPrimNum counts appended primitives, one per sprite, not triangles.
    EXPECT_EQ(prim->mPrimNum, 7u);
    EXPECT_EQ(prim->mDrawPrimitiveNum, 1u);
}

TEST_F(PrimBatches, StateDepthAndSizeSplitBatchesThatReplayFarthestFirst)
{
    // Each case scripts all three threads for one frame and checks the batches in key order and
    // the frame's split counters.
    struct Case {
        const char* name;
        std::function<void(cTrans&, u32)> script; // per thread
        std::vector<std::vector<u32>> expected;   // batches in replay order
        u32 stateChanges, depthSplits, drawSplits;
    } cases[] = {
        {"another blend keeps its own batch",
         [](cTrans& t, u32 thread) {
             // Thread 2 draws additive-blend quads while the others use state 0, so its sprites
             // get their own batch and one state change is counted.
             sprites(t, thread, 0, 2, 64 * 10, thread == 2 ? primState(PRIM_QUAD, PRIM_BLEND_ADD) : 0);
         },
         {{tag(0, 0), tag(0, 1), tag(1, 0), tag(1, 1)}, {tag(2, 0), tag(2, 1)}},
         1, 0, 0},
        {"a coarse depth step splits and the far batch replays first",
         [](cTrans& t, u32 thread) { sprites(t, thread, 0, 1, 64 * (thread == 1 ? 200 : 10)); },
         {{tag(1, 0)}, {tag(0, 0), tag(2, 0)}},
         0, 1, 0},
        {"a full batch starts the next",
         [](cTrans& t, u32 thread) {
             // Only thread 0 appends 241 sprites; at 4 vertices each that is 964, more than a
             // batch's 960, so they spill into a second draw; the expected lists stay empty and
             // only sizes are checked.
             if (thread == 0)
                 sprites(t, 0, 0, sPrim::kBatchVertices / 4 + 1, 64 * 10);
         },
         {{}, {}},
         0, 0, 1},
    };
    // Every case records its own frame, and the counters checked below are this frame's only.
    for (const Case& c : cases) {
        for (u32 t = 0; t < kThreads; ++t)
            scripts[t]->script = [&c, t](cTrans& trans) { c.script(trans, t); };
        const auto batches = frame();
        // Batches come back in replay order: in the depth case the lone sprite at depth 200 forms
        // the first batch and the two at depth 10 the second.
        ASSERT_EQ(batches.size(), c.expected.size()) << c.name;
        for (size_t b = 0; b < batches.size(); ++b) {
            // An empty expected list skips the colour comparison for that batch.
            if (!c.expected[b].empty()) {
                EXPECT_EQ(batches[b].firstColors, c.expected[b]) << c.name << ", batch " << b;
            }
        }
        if (c.drawSplits) {
            // The two batches together hold all 241 quads, and the first stays within the vertex
            // limit.
            EXPECT_EQ(batches[0].firstColors.size() + batches[1].firstColors.size(), sPrim::kBatchVertices / 4 + 1);
            EXPECT_LE(batches[0].firstColors.size() * 4, sPrim::kBatchVertices);
        }
        EXPECT_EQ(prim->mStateChangeNum, c.stateChanges) << c.name;
        EXPECT_EQ(prim->mDepthSplitNum, c.depthSplits) << c.name;
        EXPECT_EQ(prim->mDrawSplitNum, c.drawSplits) << c.name;
    }
}

TEST_F(PrimBatches, FlagsChooseThePassTheStatesAndThePriority)
{
    struct Case {
        const char* name;
        u32 kind, flags, depth;
        u32 pass, priorityDepth;
        bool depthTest, depthWrite, alphaWrite;
        RdCull cull;
    } cases[] = {
        {"as opened", PASS_TRANSPARENT, 0, 30, PASS_TRANSPARENT, 4095 - 30, true, false, false, RdCull::None},
        {"flag 0 goes to TRANSPARENT_NZ at half the depth priority", PASS_TRANSPARENT, PRIM_FLAG_NZ, 30,
         PASS_TRANSPARENT_NZ, (4095 - 30) / 2, true, false, false, RdCull::None},
        {"flag 21 as flag 0", PASS_SOLID, PRIM_FLAG_NZ_TOO, 30, PASS_TRANSPARENT_NZ, (4095 - 30) / 2, true, false,
         false, RdCull::None},
        {"near enough for the reduction: EFFECT", PASS_TRANSPARENT, 0, 20, PASS_EFFECT, 4095 - 20, true, false, false,
         RdCull::None},
        {"flag 1 stays in TRANSPARENT", PASS_TRANSPARENT, PRIM_FLAG_NO_EFFECT_PASS, 20, PASS_TRANSPARENT, 4095 - 20,
         true, false, false, RdCull::None},
        {"depth write, no depth test, alpha, culling", PASS_SCREEN,
         PRIM_FLAG_DEPTH_WRITE | PRIM_FLAG_NO_DEPTH_TEST | PRIM_FLAG_ALPHA_WRITE | PRIM_FLAG_CULL_CLOCKWISE, 5000,
         PASS_SCREEN, 0, false, true, true, RdCull::Clockwise},
    };
    // With a reduction distance of 25, TRANSPARENT sprites at depth 20 move to EFFECT while those
    // at 30 stay put.
    prim->mReductionDist = 25.0f;
    for (const Case& c : cases) {
        scripts[0]->script = [&c](cTrans& t) { sprites(t, 0, 0, 1, 64 * c.depth, 0, c.flags, c.kind); };
        // Threads 1 and 2 append nothing, so each frame holds the single sprite of the case.
        scripts[1]->script = scripts[2]->script = nullptr;
        const auto batches = frame();
        ASSERT_EQ(batches.size(), 1u) << c.name;
        const u32 ds = batches[0].drawState;
        EXPECT_EQ(transKeyPass(batches[0].key), c.pass) << c.name;
        // In TRANSPARENT_NZ the depth priority is halved with integer division: (4095 - 30) / 2 =
        // 2032; the SCREEN case at depth 5000, past 4095, expects 0.
        EXPECT_EQ(batches[0].key & TRANS_PRIORITY_MASK, c.priorityDepth << 8) << c.name;
        EXPECT_EQ(bool(ds & DS_DEPTH_TEST), c.depthTest) << c.name;
        EXPECT_EQ(bool(ds & DS_DEPTH_WRITE), c.depthWrite) << c.name;
        EXPECT_EQ(bool(ds & (RD_COLOR_WRITE_ALPHA << DS_COLOR_WRITE_SHIFT)), c.alphaWrite) << c.name;
        // The cull mode is read from three bits at DS_CULL_SHIFT.
        EXPECT_EQ(RdCull(ds >> DS_CULL_SHIFT & 7), c.cull) << c.name;
        // Every batch: depth less-or-equal, alpha above 0, scissor on.
        EXPECT_EQ(ds >> DS_DEPTH_FUNC_SHIFT & 15, u32(RdCompare::LessEqual)) << c.name;
        EXPECT_TRUE(ds & DS_ALPHA_TEST);
        EXPECT_EQ(ds >> DS_ALPHA_FUNC_SHIFT & 15, u32(RdCompare::Greater)) << c.name;
        EXPECT_TRUE(ds & DS_SCISSOR);
    }
}

TEST_F(PrimBatches, LinesAndQuadsOfOneFrameDrawAsTheirOwnLists)
{
    scripts[0]->script = [](cTrans& t) {
        // Opened in SCREEN at sort value 0, so every primitive of this frame shares one depth and
        // only type and thread order them.
        PrimBuilder& b = sPrim::sInstance->begin(t, PASS_SCREEN, 0);
        EXPECT_TRUE(b.line({0, 0, 0}, {10, 10, 0}, tag(0, 0), tag(0, 0), PRIM_STATE_SCREEN, 0));
        EXPECT_TRUE(b.sprite(0, 0, 4, 4, tag(0, 1), 0, 0));
        // A strip of 3 triangles and a fan of 2.
        PrimVertex* strip = b.append(primState(PRIM_TRIANGLE_STRIP) | PRIM_STATE_SCREEN, 0, 3);
        ASSERT_NE(strip, nullptr);
        for (u32 i = 0; i < 5; ++i)
            strip[i] = {{f32(i), f32(i % 2), 0}, tag(0, 2), {0, 0, 0, 0}, {0, 0, 0, 0}};
        // Type 5 is none of the types primVertexCount and primIndexCount handle, and the append is
        // expected to return null.
        EXPECT_EQ(b.append(primState(5), 0, 1), nullptr); // no such type
    };
    scripts[1]->script = [](cTrans& t) {
        PrimBuilder& b = sPrim::sInstance->begin(t, PASS_SCREEN, 0);
        EXPECT_TRUE(b.line({5, 0, 0}, {5, 10, 0}, tag(1, 0), tag(1, 0), PRIM_STATE_SCREEN, 0));
    };
    scripts[2]->script = nullptr;
    const auto batches = frame();
    ASSERT_EQ(batches.size(), 3u);
    // Within one depth the type orders before the thread: the strip (1), the lines (2), the quad (4).
    EXPECT_EQ(batches[0].primitive, RdPrimitive::TriangleList);
    EXPECT_EQ(batches[0].primitives, 3u);
    EXPECT_EQ(batches[1].primitive, RdPrimitive::LineList);
    // Both threads' lines share one line list, thread 0's first.
    EXPECT_EQ(batches[1].firstColors, (std::vector<u32>{tag(0, 0), tag(1, 0)}));
    EXPECT_EQ(batches[2].firstColors, (std::vector<u32>{tag(0, 1)}));
}

TEST(PrimTextureSets, EqualTriplesShareANumberAndThe1024thGetsNone)
{
    PrimTextureSets sets;
    sets.clear();
    auto* a = reinterpret_cast<RdTexture*>(0x1000);
    auto* b = reinterpret_cast<RdTexture*>(0x2000);
    // Even the empty triple gets a non-zero number, since numbers start at 1 and 0 means none.
    const u32 empty = sets.find({}, 0);
    const u32 first = sets.find({{nullptr, a}, {}, {}}, 0);
    EXPECT_NE(empty, 0u);
    EXPECT_NE(first, empty);
    // An equal triple is found by the search and keeps its number.
    EXPECT_EQ(sets.find({{nullptr, a}, {}, {}}, 0), first);
    // A different normal texture makes a different triple and so a new number.
    EXPECT_NE(sets.find({{nullptr, a}, {nullptr, b}, {}}, 0), first);
    ASSERT_NE(sets.get(first), nullptr);
    EXPECT_EQ(sets.get(first)->base.device, a);

    // Threads registering at once each get a number whose set is the one they gave.
    sets.clear();
    std::vector<std::thread> threads;
    std::atomic<u32> wrong{0};
    // Four threads of 300 triples each; the first element varies with i and the second with i % 3
    // + t, so no two threads give the same triple and 1200 numbers are asked for.
    for (u32 t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (uintptr_t i = 1; i <= 300; ++i) {
                const PrimTextureSet set{{nullptr, reinterpret_cast<RdTexture*>(i * 16)},
                                         {nullptr, reinterpret_cast<RdTexture*>((i % 3 + t) * 16)},
                                         {}};
                const u32 n = sets.find(set, 0);
                const PrimTextureSet* got = sets.get(n);
                // A 0 means the table ran full and is not checked; any other number must lead to
                // the very triple that was given.
                if (n != 0 && (!got || !(*got == set)))
                    ++wrong;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0u);
    // find puts the counter back to kMaxSets once it passes it, and count caps it there as well.
    EXPECT_EQ(sets.count(), PrimTextureSets::kMaxSets); // 1200 distinct sets ran past the table
    // Once the table is full a new triple gets 0.
    EXPECT_EQ(sets.find({{nullptr, reinterpret_cast<RdTexture*>(0x7FFF0)}, {}, {}}, 0), 0u);
    sets.clear();
    EXPECT_EQ(sets.count(), 0u);
    // clear resets the ready flags of every taken number, so get refuses the old numbers.
    EXPECT_EQ(sets.get(first), nullptr);
}

} // namespace
