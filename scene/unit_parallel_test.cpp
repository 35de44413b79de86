// Parallel move lines: a line's units spread over the job threads.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "foundation/fake_frame_clock.h"
#include "app/skeleton_main.h"
#include "scene/unit_handle.h"
#include "scene/unit_system.h"

namespace {

// Counts what happens to it; safe to call from any job thread.
class tCountingUnit : public cUnit {
    RK_CLASS(tCountingUnit)

public:
    static inline std::atomic<u32> sMostJobsQueued{0};
    static inline std::atomic<int> sDeleted{0};

    ~tCountingUnit() override { ++sDeleted; }
    void init() override { ++mInits; }
    void move() override
    {
        ++mMoves;
        mThreadsSeen |= 1u << sMain::sInstance->currentJobThreadIndex();
        // The list is not touched while its jobs run.
        u32 queued = u32(sMain::sInstance->jobCount());
        for (u32 most = sMostJobsQueued; queued > most && !sMostJobsQueued.compare_exchange_weak(most, queued);) {
        }
        if (mOnMove)
            mOnMove(*this);
    }
    void moveB() override { ++mMovesB; }

    std::atomic<int> mInits{0};
    std::atomic<int> mMoves{0};
    std::atomic<int> mMovesB{0};
    std::atomic<u32> mThreadsSeen{0};
    void (*mOnMove)(tCountingUnit&) = nullptr;
    cUnitHandle mNeighbour;
};

} // namespace

RK_REGISTER_CLASS(tCountingUnit, cUnit)

namespace {

constexpr u32 kParallelLine = 8;

struct ParallelLine : ::testing::Test {
    FakeFrameClock clock;
    sSkeletonMain main{&clock};
    sUnit& units = *main.mpUnit;

    ParallelLine()
    {
        main.mpArea->requestJump(nullptr); // no title or menus: the lines hold only the test's units
        main.mJobThreadNum = 3; // past the clamp: more threads than this machine may have
        main.mStaticJobScheduling = true; // job j runs on thread j % 3, whatever the load
        tCountingUnit::sMostJobsQueued = 0;
        tCountingUnit::sDeleted = 0;
    }
    std::vector<tCountingUnit*> fill(u32 count, u32 line = kParallelLine)
    {
        std::vector<tCountingUnit*> made;
        for (u32 i = 0; i < count; ++i) {
            made.push_back(new tCountingUnit());
            units.addUnit(made.back(), line);
        }
        return made;
    }
    void frame()
    {
        clock.advanceSeconds(1.0 / 30);
        main.move();
    }
};

TEST_F(ParallelLine, LineLongerThanTheJobListIsMovedCompletely)
{
    const u32 count = sMain::kJobListCapacity * 2 + 123;
    std::vector<tCountingUnit*> made = fill(count);
    ASSERT_TRUE(units.mMoveLine[kParallelLine].mParallel);
    frame();
    frame();
    units.moveLineB(kParallelLine);

    u32 wrong = 0, threads = 0;
    for (tCountingUnit* unit : made) {
        wrong += unit->mInits != 1 || unit->mMoves != 2 || unit->mMovesB != 1;
        threads |= unit->mThreadsSeen;
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(threads, 0x7u);
    EXPECT_LE(tCountingUnit::sMostJobsQueued.load(), sMain::kJobListCapacity);
    EXPECT_EQ(main.jobCount(), 0u);
}

// Jobs kill their neighbours and make new units on a later, serial line; the kills take their
// usual two passes and the new units start in the same frame.
TEST_F(ParallelLine, JobsMayKillAndMakeUnits)
{
    units.mMoveLine[kParallelLine + 1].mParallel = false;
    const u32 count = 1000;
    std::vector<tCountingUnit*> made = fill(count);
    for (u32 i = 0; i + 1 < count; i += 2) {
        made[i]->mNeighbour = made[i + 1]->handle();
        made[i]->mOnMove = [](tCountingUnit& self) {
            if (cUnit* neighbour = self.mNeighbour.getAlive())
                neighbour->kill();
            if (self.mMoves == 1)
                sUnit::sInstance->addUnit(new tCountingUnit(), kParallelLine + 1);
        };
    }
    frame();
    EXPECT_EQ(units.mMoveLine[kParallelLine + 1].unitCount(), count / 2);
    for (u32 i = 0; i < count / 2; ++i)
        EXPECT_EQ(static_cast<tCountingUnit*>(units.mMoveLine[kParallelLine + 1].unitAt(i))->mMoves, 1);
    frame();
    EXPECT_EQ(tCountingUnit::sDeleted, 0);
    frame();
    EXPECT_EQ(tCountingUnit::sDeleted, int(count / 2));
    EXPECT_EQ(units.mMoveLine[kParallelLine].unitCount(), count / 2);
    for (u32 i = 0; i < count; i += 2)
        EXPECT_EQ(made[i]->mMoves, 3);
}

} // namespace
