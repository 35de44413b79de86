/*
 * Drives sUnit inside a running sSkeletonMain with a fake clock. Each tProbeUnit writes every call
 * it gets, and its deletion, into one shared journal. The fixture runs frames and draws and takes
 * the journal after each one, so a test can compare the exact order of init, move, moveC, draw and
 * delete. The tests cover kill timing, units created during a move, paused lines and a paused main
 * loop, handles, walks that survive removal, line bookkeeping, time steps, pass B, draw selection,
 * defaults, cleanup and published properties.
 */
#include "scene/unit_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/fake_frame_clock.h"
#include "app/skeleton_main.h"
#include "foundation/allocator.h"
#include "foundation/property.h"
#include "scene/unit_handle.h"

namespace {

// What happened to the probes, in order.
struct Journal {
    // The lock keeps add and take consistent if probes ever log from job threads, which happens
    // when a line's mParallel is left on.
    std::mutex lock;
    std::vector<std::string> lines;
    void add(std::string line)
    {
        std::lock_guard<std::mutex> guard(lock);
        lines.push_back(std::move(line));
    }
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> guard(lock);
        // Exchanging with an empty vector empties the journal, so the next frame's log starts from
        // nothing.
        return std::exchange(lines, {});
    }
};
// One journal shared by every probe in every test. The fixture clears it when it starts and when
// it ends, so nothing logged by one test shows up in the next.
Journal gJournal;

// A unit that logs every call it receives, and its deletion.
class tProbeUnit : public cUnit {
    RK_CLASS(tProbeUnit)

public:
    // Logging the deletion is how the tests see the pass in which sUnit deletes a killed unit.
    ~tProbeUnit() override { note("delete"); }
    void init() override { note("init"); }
    void move() override
    {
        note("move");
        // The hook runs after "move" is logged, so anything the test does inside it appears after
        // this unit's move in the journal.
        if (mOnMove)
            mOnMove(*this);
    }
    void moveB() override { note("moveB"); }
    void moveC() override { note("moveC"); }
    void draw(cDrawContext&) override { note("draw"); }
    void note(const char* what) { gJournal.add(mLabel + " " + what); }

    std::string mLabel = "?";
    // A test's action during this unit's move pass, such as killing, creating or removing another
    // unit.
    std::function<void(tProbeUnit&)> mOnMove;
};

} // namespace

// Registers the probe under cUnit; NewUnitStartsWithTheDocumentedFlags reads its name back as
// "tProbeUnit".
RK_REGISTER_CLASS(tProbeUnit, cUnit)

namespace {

using Log = std::vector<std::string>;

// A running engine whose lines are serial, so that the journal has one order.
struct UnitFrames : ::testing::Test {
    FakeFrameClock clock;
    sSkeletonMain main{&clock};
    // The engine's own unit system; lines filled through probe() are the ones main.move() walks.
    sUnit& units = *main.mpUnit;

    UnitFrames()
    {
        main.mpArea->requestJump(nullptr); // no title or menus: the lines hold only the test's units
        for (sUnit::MoveLine& line : units.mMoveLine)
            line.mParallel = false;
        // Drops whatever was logged while the engine started up.
        gJournal.take();
    }
    ~UnitFrames() override { gJournal.take(); }

    tProbeUnit* probe(const char* label, u32 line)
    {
        auto* unit = new tProbeUnit();
        unit->mLabel = label;
        // Trans mode 1 shares bit 1 with draw()'s default modes of 1, so a probe is drawn by
        // default. With modes 2 there is no shared bit and nothing is drawn.
        unit->setTransMode(1);
        // EXPECT rather than ASSERT, because an ASSERT cannot return from a function that returns
        // a pointer.
        EXPECT_TRUE(units.addUnit(unit, line));
        return unit;
    }
    Log frame()
    {
        // Each call moves the fake clock on by one thirtieth of a second before main.move, so one
        // call is one frame.
        clock.advanceSeconds(1.0 / 30);
        main.move();
        return gJournal.take();
    }
    Log draw(u32 view = 0, u32 modes = 1)
    {
        // View 0 lies inside a new unit's trans view of 0x0F, which covers views 0 to 3.
        cDrawContext context{view, modes};
        units.drawAll(context);
        return gJournal.take();
    }
    // The frame (1-based) of the first journal line `line` in the next `frames` frames, or 0.
    int frameOf(const std::string& line, int frames)
    {
        // Each iteration runs a real frame, so frames after a match are not run and frames before
        // it are used up.
        for (int n = 1; n <= frames; ++n) {
            Log log = frame();
            if (std::find(log.begin(), log.end(), line) != log.end())
                return n;
        }
        // Zero means the line never showed up within `frames` frames.
        return 0;
    }
};

TEST_F(UnitFrames, UnitLivesThroughInitMovesKillAndDeletionTwoPassesLater)
{
    tProbeUnit* unit = probe("u", 3);
    EXPECT_EQ(unit->state(), cUnit::kCreated);
    EXPECT_EQ(unit->moveLine(), 3u);
    // A unit in the created state has not had its first move yet and is kept out of drawing.
    EXPECT_EQ(draw(), Log{}); // not drawn before its first move

    // The first pass does init, then the first move; moveC comes from the main loop's second step.
    EXPECT_EQ(frame(), (Log{"u init", "u move", "u moveC"}));
    EXPECT_EQ(unit->state(), cUnit::kActive);
    EXPECT_EQ(frame(), (Log{"u move", "u moveC"}));
    EXPECT_EQ(draw(), Log{"u draw"});

    cUnitHandle handle = unit->handle();
    unit->kill();
    EXPECT_FALSE(unit->isAlive());
    EXPECT_EQ(draw(), Log{}); // not drawn from the moment it is killed
    // The pass after the kill skips the unit. The handle still holds the pointer, but getAlive
    // already reads null.
    EXPECT_EQ(frame(), Log{}); // the pass after the kill: neither moved nor drawn
    EXPECT_EQ(handle.get(), unit);
    EXPECT_EQ(handle.getAlive(), nullptr);
    EXPECT_EQ(frame(), Log{"u delete"});
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_EQ(units.mMoveLine[3].unitCount(), 0u);
}

TEST_F(UnitFrames, KillTakesEffectOnTheVictimsNextTwoPasses)
{
    struct Case {
        const char* name;
        u32 killerLine;
        bool killerAddedFirst;
        bool victimInitialised;
        int deletedInFrame;
    };
    // The killer acts in its first move (frame 1); the victim sits on line 10.
    const Case cases[] = {
        {"killer on a later line", 12, false, true, 3},
        {"killer later on the same line", 10, false, true, 3},
        {"killer on an earlier line", 5, false, false, 2},
        {"killer earlier on the same line", 10, true, false, 2},
    };
    // Which case applies depends on whether the killer moves before or after the victim in frame
    // 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tProbeUnit* killer = c.killerAddedFirst ? probe("killer", c.killerLine) : nullptr;
        tProbeUnit* victim = probe("victim", 10);
        if (!killer)
            killer = probe("killer", c.killerLine);
        cUnitHandle target = victim->handle();
        // The lambda captures a handle rather than the raw victim pointer, so it reads null once
        // the victim is deleted.
        killer->mOnMove = [target](tProbeUnit&) {
            if (cUnit* unit = target.get())
                unit->kill();
        };
        Log first = frame();
        // A killer that moves after the victim finds it already initialised; a killer that moves
        // earlier kills it before its first pass.
        EXPECT_EQ(std::count(first.begin(), first.end(), "victim init"), c.victimInitialised ? 1 : 0);
        // No victim moveC in any case, because pass C of frame 1 runs after the kill.
        EXPECT_EQ(std::count(first.begin(), first.end(), "victim moveC"), 0);
        EXPECT_EQ(frameOf("victim delete", 3) + 1, c.deletedInFrame);
        // The handle still refers to a slot, but that slot reads null after the deletion.
        EXPECT_TRUE(target.isEmpty() == false && target.get() == nullptr);
        killer->kill();
        frame();
        // Two frames delete the killer, so the next case starts with no live unit slots.
        frame();
        EXPECT_EQ(cUnitSlots::liveCount(), 0u);
    }
}

TEST_F(UnitFrames, UnitsMadeDuringAMoveStartWhenTheirLineIsReached)
{
    struct Case {
        const char* name;
        u32 newLine;
        bool creatorIsLast;
        int initFrame;
    };
    const Case cases[] = {
        {"later line", 6, true, 1},
        {"earlier line", 4, true, 2},
        {"own line, creator not last", 5, false, 1},
        {"own line, creator last", 5, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tProbeUnit* creator = probe("creator", 5);
        // On its own line, a unit appended during the walk is reached in the same pass only when
        // the creator is not the line's last unit.
        if (!c.creatorIsLast)
            probe("after", 5);
        bool made = false;
        creator->mOnMove = [&](tProbeUnit&) {
            // std::exchange makes sure only one unit is created, in the creator's first move.
            if (!std::exchange(made, true))
                probe("new", c.newLine);
        };
        EXPECT_EQ(frameOf("new init", 2), c.initFrame);
        // cleanup deletes every unit at once, so each case starts from empty lines.
        units.cleanup();
        gJournal.take();
    }
}

TEST_F(UnitFrames, FixedUnitsSurviveKillRequests)
{
    tProbeUnit* fixed = probe("fixed", 8);
    fixed->setFix(true);
    tProbeUnit* onLine8 = probe("line8", 8);
    tProbeUnit* elsewhere = probe("line9", 9);
    frame();
    units.killLine8();
    EXPECT_TRUE(fixed->isAlive());
    EXPECT_FALSE(onLine8->isAlive());
    EXPECT_TRUE(elsewhere->isAlive());
    units.killAll();
    EXPECT_FALSE(elsewhere->isAlive());
    // The first frame after the kills skips the killed units; the frame after that deletes them.
    frame();
    // Deletions come out in line order inside pass A, and the fixed unit keeps moving between
    // them.
    EXPECT_EQ(frame(), (Log{"fixed move", "line8 delete", "line9 delete", "fixed moveC"}));
    EXPECT_TRUE(fixed->isAlive());
}

TEST_F(UnitFrames, PausedLineKeepsItsUnitsAsTheyAre)
{
    tProbeUnit* alive = probe("alive", 4);
    tProbeUnit* killed = probe("killed", 4);
    tProbeUnit* fresh = nullptr;
    frame();
    units.mMoveLine[4].mPause = true;
    killed->kill();
    fresh = probe("fresh", 4);
    // While the line is paused nothing advances: fresh is not initialised and killed is neither
    // skipped nor deleted.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frame(), Log{});
    // The paused line is still drawn. killed is left out because it is dead, and fresh because it
    // has never moved.
    EXPECT_EQ(draw(), Log{"alive draw"}); // alive units stay drawn
    EXPECT_EQ(units.mMoveLine[4].unitCount(), 3u);
    EXPECT_EQ(fresh->state(), cUnit::kCreated);

    units.mMoveLine[4].mPause = false;
    // Passes are counted only while the line moves: the first unpaused pass is killed's skipped
    // pass.
    EXPECT_EQ(frame(), (Log{"alive move", "fresh init", "fresh move", "alive moveC", "fresh moveC"}));
    EXPECT_EQ(frame(), (Log{"alive move", "killed delete", "fresh move", "alive moveC", "fresh moveC"}));
    EXPECT_TRUE(alive->isAlive());
}

TEST_F(UnitFrames, PausedMainLoopMovesNothingAndSkipRunsOneFrame)
{
    probe("u", 0);
    frame();
    main.mPause = true;
    EXPECT_EQ(frame(), Log{});
    // skip lets exactly one frame through while the main loop stays paused.
    main.skip();
    EXPECT_EQ(frame(), (Log{"u move", "u moveC"}));
    EXPECT_EQ(frame(), Log{});
    main.mPause = false;
    EXPECT_EQ(frame(), (Log{"u move", "u moveC"}));
}

TEST_F(UnitFrames, HandleHolderOnAPausedLineNeverTouchesADeletedUnit)
{
    tProbeUnit* holder = probe("holder", 2);
    tProbeUnit* target = probe("target", 3);
    cUnitHandle held = target->handle();
    holder->mOnMove = [&held](tProbeUnit& self) {
        if (tProbeUnit* unit = held.get<tProbeUnit>())
            self.note(("sees " + unit->mLabel).c_str());
        else
            self.note("sees nothing");
    };
    EXPECT_EQ(frame(), (Log{"holder init", "holder move", "holder sees target", "target init", "target move",
                            "holder moveC", "target moveC"}));

    // Pausing the holder's line means the holder does not run while the target is skipped and then
    // deleted.
    units.mMoveLine[2].mPause = true;
    target->kill();
    frame();
    EXPECT_EQ(frame(), Log{"target delete"});
    // Slots are reused; the old handle must not find the newcomer.
    tProbeUnit* newcomer = probe("newcomer", 3);
    // The newcomer may take the target's old slot, but the old handle still reads null.
    EXPECT_EQ(held.get(), nullptr);
    units.mMoveLine[2].mPause = false;
    Log log = frame();
    // The holder's first move after the deletion finds nothing through the handle.
    EXPECT_EQ(log[0], "holder move");
    EXPECT_EQ(log[1], "holder sees nothing");
    EXPECT_NE(newcomer->handle(), held);
}

TEST_F(UnitFrames, HandlesReadNullHoweverTheUnitGoes)
{
    EXPECT_EQ(cUnitHandle().get(), nullptr);
    EXPECT_EQ(cUnitHandle(nullptr).get(), nullptr);
    EXPECT_TRUE(cUnitHandle().isEmpty());

    tProbeUnit* owned = new tProbeUnit(); // on no line: its creator deletes it
    tProbeUnit* onLine = probe("direct", 6);
    tProbeUnit* cleaned = probe("cleaned", 7);
    cUnitHandle ownedHandle = owned->handle(), onLineHandle = onLine->handle(), cleanedHandle = cleaned->handle();
    EXPECT_EQ(onLineHandle.get<tProbeUnit>(), onLine);
    // get<T> also checks the class and returns null when the unit is not a T.
    EXPECT_EQ(onLineHandle.get<sUnit::MoveLine>(), nullptr); // wrong class

    delete owned;
    // A unit deleted directly leaves its line on the way, so the line does not keep a pointer to
    // it.
    delete onLine; // taken off its line on the way
    EXPECT_EQ(units.mMoveLine[6].first(), nullptr);
    units.cleanup();
    EXPECT_EQ(ownedHandle.get(), nullptr);
    EXPECT_EQ(onLineHandle.get(), nullptr);
    EXPECT_EQ(cleanedHandle.get(), nullptr);
    // Direct deletes and cleanup all release their handle slots.
    EXPECT_EQ(cUnitSlots::liveCount(), 0u);
}

// A unit may take the unit after it off the line, or delete it, during its move: the walk
// stays on its own line and still reaches every unit that remains.
TEST_F(UnitFrames, WalkSurvivesTheNextUnitLeavingTheLine)
{
    for (bool deleteIt : {false, true}) {
        SCOPED_TRACE(deleteIt ? "deleted" : "moved to an earlier line");
        tProbeUnit* first = probe("first", 20);
        tProbeUnit* second = probe("second", 20);
        probe("third", 20);
        frame();
        // second is captured by reference so the lambda can clear it, which limits the action to
        // the first move of this frame.
        first->mOnMove = [&, deleteIt](tProbeUnit&) {
            if (!second)
                return;
            if (deleteIt) {
                delete second;
            } else {
                units.removeUnit(second);
                units.addUnit(second, 1);
            }
            second = nullptr;
        };
        Log log = frame();
        // The walk still goes on from first to third, even though second was taken out between
        // them.
        EXPECT_EQ(std::count(log.begin(), log.end(), "third move"), 1);
        EXPECT_EQ(std::count(log.begin(), log.end(), "second move"), 0);
        units.cleanup();
        gJournal.take();
    }
}

TEST_F(UnitFrames, LinesAreNumberedNamedAndCounted)
{
    EXPECT_STREQ(units.mMoveLine[0].mName, "Line0");
    EXPECT_STREQ(units.mMoveLine[31].mName, "Line31");
    EXPECT_STREQ(units.lineName(17), "Line17");
    EXPECT_EQ(units.mMoveLine[17].number(), 17u);
    // A MoveLine that sUnit did not number reports kNoLine.
    EXPECT_EQ(sUnit::MoveLine().number(), cUnit::kNoLine);

    tProbeUnit* a = probe("a", 1);
    tProbeUnit* b = probe("b", 1);
    tProbeUnit* c = probe("c", 1);
    EXPECT_FALSE(units.addUnit(nullptr, 1));
    EXPECT_FALSE(units.addUnit(a, 2)); // already on a line
    auto* loose = new tProbeUnit();
    // kLineCount, which is 32, is the first line number out of range.
    EXPECT_FALSE(units.addUnit(loose, sUnit::kLineCount));
    EXPECT_FALSE(units.removeUnit(loose));
    EXPECT_EQ(loose->moveLine(), cUnit::kNoLine);
    delete loose;

    // Removing the middle unit closes the gap: a and c become index 0 and 1, and unitAt(2) reads
    // null.
    EXPECT_TRUE(units.removeUnit(b));
    EXPECT_FALSE(units.removeUnit(b));
    EXPECT_EQ(b->moveLine(), cUnit::kNoLine);
    EXPECT_EQ(units.mMoveLine[1].unitCount(), 2u);
    EXPECT_EQ(units.mMoveLine[1].unitAt(0), a);
    EXPECT_EQ(units.mMoveLine[1].unitAt(1), c);
    EXPECT_EQ(units.mMoveLine[1].unitAt(2), nullptr);
    // A unit put back on a line goes to the end.
    EXPECT_TRUE(units.addUnit(b, 1));
    EXPECT_EQ(units.mMoveLine[1].last(), b);
}

TEST_F(UnitFrames, EachUnitTakesItsLinesTimeStep)
{
    tProbeUnit* slow = probe("slow", 7);
    tProbeUnit* normal = probe("normal", 8);
    units.mMoveLine[7].mDeltaTime = 0.5f;
    frame();
    EXPECT_FLOAT_EQ(slow->mDeltaTime, 0.5f * main.mDeltaTime);
    EXPECT_FLOAT_EQ(normal->mDeltaTime, main.mDeltaTime);
}

TEST_F(UnitFrames, PassBMovesActiveUnitsOnlyWhenCalled)
{
    tProbeUnit* active = probe("active", 11);
    frame();
    probe("late", 11); // created, not yet moved
    // Pass B skips units that have not had their first move yet, such as late.
    units.moveLineB(11);
    EXPECT_EQ(gJournal.take(), Log{"active moveB"});
    units.mMoveLine[11].mPause = true;
    units.moveLineB(11);
    EXPECT_EQ(gJournal.take(), Log{});
    // With its move flag off, a unit is left out of pass B even on a line that is not paused.
    active->setMoveFlag(false);
    units.mMoveLine[11].mPause = false;
    units.moveLineB(11);
    EXPECT_EQ(gJournal.take(), Log{});
}

TEST_F(UnitFrames, DrawPassPicksUnitsByViewModeAndFlags)
{
    struct Case {
        const char* name;
        u32 view, modes;
        std::function<void(tProbeUnit&, sUnit::MoveLine&)> change;
        bool drawn;
    };
    const Case cases[] = {
        {"views 0-3, view 3", 3, 1, nullptr, true},
        {"views 0-3, view 4", 4, 1, nullptr, false},
        {"view 8 never matches", 8, 1, [](tProbeUnit& u, sUnit::MoveLine&) { u.setTransView(0xFF); }, false},
        {"no common mode", 0, 2, nullptr, false},
        {"one of several modes", 0, 0xF0, [](tProbeUnit& u, sUnit::MoveLine&) { u.setTransMode(0x30); }, true},
        {"Trans off", 0, 1, [](tProbeUnit& u, sUnit::MoveLine&) { u.setTransFlag(false); }, false},
        {"not drawable", 0, 1, [](tProbeUnit& u, sUnit::MoveLine&) { u.setDrawable(false); }, false},
        {"line not drawn", 0, 1, [](tProbeUnit&, sUnit::MoveLine& l) { l.mTrans = false; }, false},
        {"Move off still drawn", 0, 1, [](tProbeUnit& u, sUnit::MoveLine&) { u.setMoveFlag(false); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tProbeUnit* unit = probe("u", 13);
        frame();
        if (c.change)
            c.change(*unit, units.mMoveLine[13]);
        EXPECT_EQ(draw(c.view, c.modes), c.drawn ? Log{"u draw"} : Log{});
        units.mMoveLine[13].mTrans = true;
        units.cleanup();
        gJournal.take();
    }
}

TEST_F(UnitFrames, DrawOrderFollowsLinesThenInsertion)
{
    probe("b", 9);
    probe("a", 2);
    probe("c", 9);
    frame();
    EXPECT_EQ(draw(), (Log{"a draw", "b draw", "c draw"}));
}

TEST_F(UnitFrames, NewUnitStartsWithTheDocumentedFlags)
{
    tProbeUnit* unit = probe("u", 0);
    EXPECT_TRUE(unit->moveFlag());
    EXPECT_TRUE(unit->transFlag());
    EXPECT_TRUE(unit->drawable());
    EXPECT_FALSE(unit->fix());
    EXPECT_EQ(unit->transView(), 0x0Fu);
    EXPECT_EQ(unit->mRno, 0u);
    EXPECT_FLOAT_EQ(unit->mDeltaTime, 1.0f);
    EXPECT_STREQ(unit->getName(), "tProbeUnit");
    f32 sphere[4];
    EXPECT_FALSE(unit->getSphere(sphere));
    // A new tProbeUnit's memory comes from the allocator named "Unit".
    EXPECT_TRUE(RkAllocator::findByName("Unit")->owns(unit));
}

TEST_F(UnitFrames, CleanupAndShutdownDeleteEveryUnitAtOnce)
{
    tProbeUnit* killed = probe("killed", 1);
    probe("alive", 30);
    killed->kill();
    // cleanup deletes killed units as well as alive ones at once, without the two-pass wait.
    units.cleanup();
    Log log = gJournal.take();
    // Sorting keeps the check independent of the order in which cleanup deletes.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (Log{"alive delete", "killed delete"}));
    probe("left", 5);
    // Deleting sUnit deletes the units still on its lines.
    delete main.mpUnit;
    EXPECT_EQ(gJournal.take(), Log{"left delete"});
    main.mpUnit = new sUnit(); // the skeleton deletes it in turn
}

} // namespace

namespace {

// The unit's published switches act on its flags, and a line lists its units for the tools.
TEST(UnitProperties, SwitchesActOnTheFlagsAndLinesListTheirUnits)
{
    // A standalone sUnit with no main loop; this test only reads and writes properties.
    sUnit units;
    auto* unit = new tProbeUnit;
    ASSERT_TRUE(units.addUnit(unit, 3));
    RkPropertyList list;
    unit->addProperties(list);
    u32 line = 0;
    ASSERT_TRUE(list.findEntry("mMoveLine")->get(line));
    EXPECT_EQ(line, 3u);
    // The published switch "Fix" writes the same flag that fix() reads.
    ASSERT_TRUE(list.findEntry("Fix")->set(true));
    EXPECT_TRUE(unit->fix());
    ASSERT_TRUE(list.findEntry("mTransView")->set(u32(0x5)));
    EXPECT_EQ(unit->transView(), 0x5u);
    // Name is computed, so setting it fails.
    EXPECT_FALSE(list.findEntry("Name")->set("x")); // computed, read-only

    RkPropertyList lines;
    units.addProperties(lines);
    RkProperty* all = lines.findEntry("mMoveLine");
    EXPECT_EQ(all->count(), sUnit::kLineCount);
    // p4 picks the array element: set to 3, address() gives mMoveLine[3].
    all->p4 = 3;
    RkPropertyList lineList;
    static_cast<RkObject*>(all->address())->addProperties(lineList);
    u32 count = 0;
    ASSERT_TRUE(lineList.findEntry("UnitNum")->get(count));
    EXPECT_EQ(count, 1u);
    RkProperty* first = lineList.findEntry("Unit");
    // Index 0 of the line's "Unit" list is its first unit.
    first->p4 = 0;
    RkObject* listed = nullptr;
    ASSERT_TRUE(first->get(listed));
    EXPECT_EQ(listed, unit);
    // Deletes the probe, which sits on a line of this local sUnit.
    units.cleanup();
}

} // namespace
