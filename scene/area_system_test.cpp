/*
 * Tests the area system with registered toy area classes that write every call they get to one
 * shared log. The toy classes form a small tree under tTop, plus a few odd cases: an area whose
 * readiness the test switches, one that requests a jump from its exit, one whose factory can fail,
 * one whose parent is no area class, two that name each other, and a chain nine deep. Each fixture
 * builds a fresh sArea with stderr captured, so a test can read the tree's build messages. Tests
 * then run one move per frame and compare the log and the stack with what each jump must produce.
 */
#include "scene/area_system.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Log = std::vector<std::string>;
// Every toy area appends "<name> <event>" here; tests read and clear it through takeLog, so each
// expectation covers only the calls since the last read.
Log gAreaLog;
// Read by tSlow::isReady; the fixture sets it back to true before each test.
bool gSlowReady = true;
// When set, tFlaky's factory returns null, so pushing that area fails.
bool gFlakyFails = false;
// The class tJumper requests from inside its exit; null requests nothing.
RkClassInfo* gJumpFromExit = nullptr;

// Hands back the log so far and leaves it empty, through std::exchange.
Log takeLog() { return std::exchange(gAreaLog, {}); }

// Toy areas log every call they receive, their making and their deletion.
class tToyArea : public cArea {
    // Abstract, so the tree leaves it out, as the first test checks; only its subclasses become
    // areas.
    RK_ABSTRACT_CLASS(tToyArea)

public:
    // mName is kept as a pointer, so it must outlive the area; every caller passes a string
    // literal.
    explicit tToyArea(const char* name) : mName(name) { note("create"); }
    ~tToyArea() override { note("delete"); }
    void init() override { note("init"); }
    void move() override { note("move"); }
    void exit() override { note("exit"); }
    void note(const char* what) { gAreaLog.push_back(std::string(mName) + " " + what); }

    const char* mName;
};

// Defines a toy area with the log name NAME and the area parent PARENT. The registry parent is
// always tToyArea, so the tree's shape comes from getParentArea and not from class inheritance.
#define TOY_AREA(T, NAME, PARENT)                                                                              \
    class T : public tToyArea {                                                                                \
        RK_CLASS(T)                                                                                            \
    public:                                                                                                    \
        T() : tToyArea(NAME) {}                                                                                \
        RkClassInfo* getParentArea() const override { return PARENT; }                                         \
    };

// tTop names cArea itself, so it sits directly under the tree's root.
TOY_AREA(tTop, "Top", &cArea::sClassInfo)
TOY_AREA(tLeft, "Left", &tTop::sClassInfo)
TOY_AREA(tLeftChild, "LeftChild", &tLeft::sClassInfo)

class tRight : public tToyArea {
    RK_CLASS(tRight)
public:
    tRight() : tToyArea("Right") {}
    RkClassInfo* getParentArea() const override { return &tTop::sClassInfo; }
    // The tree node takes this name, but among tTop's children it stands where the class name
    // tRight would sort, between tLeft and tSlow.
    const char* getAreaName() const override { return "RightArea"; }
};

// Not ready until the test says so.
class tSlow : public tToyArea {
    RK_CLASS(tSlow)
public:
    tSlow() : tToyArea("Slow") {}
    RkClassInfo* getParentArea() const override { return &tTop::sClassInfo; }
    // While this is false, this area and every area above it on the stack neither init nor move,
    // and a pending jump waits.
    bool isReady() override { return gSlowReady; }
};

// Sits above tSlow, to show that areas over an unready one are held back too.
TOY_AREA(tSlowChild, "SlowChild", &tSlow::sClassInfo)
#undef TOY_AREA

// Asks for a jump while it is being ended.
class tJumper : public tToyArea {
    RK_CLASS(tJumper)
public:
    tJumper() : tToyArea("Jumper") {}
    RkClassInfo* getParentArea() const override { return &tTop::sClassInfo; }
    void exit() override
    {
        tToyArea::exit();
        // The request arrives while the system is in the middle of a jump; the test expects it to
        // survive and run on a later move.
        if (gJumpFromExit)
            sArea::sInstance->requestJump(gJumpFromExit);
    }
};

// Cannot be made once the test says so.
class tFlaky : public tToyArea {
    // Abstract here, and registered by hand with flakyNew as its factory, so the test can make
    // creation fail.
    RK_ABSTRACT_CLASS(tFlaky)
public:
    tFlaky() : tToyArea("Flaky") {}
    static RkObject* flakyNew() { return gFlakyFails ? nullptr : new tFlaky(); }
    RkClassInfo* getParentArea() const override { return &tTop::sClassInfo; }
};

// Names a parent that is no area class.
class tStray : public tToyArea {
    RK_CLASS(tStray)
public:
    tStray() : tToyArea("Stray") {}
    // RkObject is no area class, so the tree logs this and hangs tStray directly under the root.
    RkClassInfo* getParentArea() const override { return &RkObject::sClassInfo; }
};

// Two classes that name each other as parent.
class tLoopA : public cArea {
    RK_CLASS(tLoopA)
public:
    // Defined after tLoopB so that each class can name the other's class record.
    RkClassInfo* getParentArea() const override;
};
class tLoopB : public cArea {
    RK_CLASS(tLoopB)
public:
    RkClassInfo* getParentArea() const override { return &tLoopA::sClassInfo; }
};
RkClassInfo* tLoopA::getParentArea() const { return &tLoopB::sClassInfo; }

// A chain nine areas deep: tDeepArea1 at the top, each next one under the one before.
template <int N> class tDeepArea : public cArea {
    // Each N gets its own sClassInfo, which is defined below and registered by registerDeepAreas
    // instead of the registration macros.
    RK_CLASS(tDeepArea)
public:
    RkClassInfo* getParentArea() const override
    {
        // tDeepArea1 sits under the root, so tDeepArea<N> lies N areas deep: tDeepArea8 just fills
        // the eight-slot stack and tDeepArea9 is one too deep.
        if constexpr (N == 1)
            return &cArea::sClassInfo;
        else
            return &tDeepArea<N - 1>::sClassInfo;
    }
};
// One constinit record per instantiation, so it exists before any registration runs.
template <int N> constinit RkClassInfo tDeepArea<N>::sClassInfo{};

// The fold expression registers tDeepArea1 to tDeepArea9 in order; names[N] belongs to tDeepArea<N
// + 1>. The registry parent is cArea, while the area parent comes from getParentArea.
template <int... N> bool registerDeepAreas(std::integer_sequence<int, N...>)
{
    static const char* const names[] = {"tDeepArea1", "tDeepArea2", "tDeepArea3", "tDeepArea4", "tDeepArea5",
                                        "tDeepArea6", "tDeepArea7", "tDeepArea8", "tDeepArea9"};
    (RkClassInfo::registerClass(tDeepArea<N + 1>::sClassInfo, names[N], &cArea::sClassInfo, sizeof(tDeepArea<N + 1>),
                                0, &tDeepArea<N + 1>::classNewInstance),
     ...);
    return true;
}
// Runs the registration during this file's static initialisation; the value itself is never read.
[[maybe_unused]] const bool gDeepAreasRegistered = registerDeepAreas(std::make_integer_sequence<int, 9>{});

} // namespace

// tJumper is hidden in the registry yet still placed in the tree and reachable by a jump; tFlaky
// goes through RK_REGISTER_RECORD to get its own factory.
RK_REGISTER_ABSTRACT_CLASS(tToyArea, cArea)
RK_REGISTER_CLASS(tTop, tToyArea)
RK_REGISTER_CLASS(tLeft, tToyArea)
RK_REGISTER_CLASS(tLeftChild, tToyArea)
RK_REGISTER_CLASS(tRight, tToyArea)
RK_REGISTER_CLASS(tSlow, tToyArea)
RK_REGISTER_CLASS(tSlowChild, tToyArea)
RK_REGISTER_CLASS_ATTR(tJumper, tToyArea, RK_CLASS_HIDDEN)
RK_REGISTER_RECORD(tFlaky, &tToyArea::sClassInfo, 0, &tFlaky::flakyNew)
RK_REGISTER_CLASS(tStray, tToyArea)
RK_REGISTER_CLASS(tLoopA, cArea)
RK_REGISTER_CLASS(tLoopB, cArea)

namespace {

struct AreaJumps : ::testing::Test {
    // Owned by the fixture; a test that deletes it itself sets it to null, and deleting null in
    // the destructor does nothing.
    sArea* areas = nullptr;
    // What the tree's construction wrote to stderr, including the messages about tLoopB and
    // tStray.
    std::string buildLog;

    AreaJumps()
    {
        // The expected child lists assume the sibling order that the registry has after this sort.
        RkClassInfo::sortClassTree(RkClassInfo::root()); // as the main system does first
        gSlowReady = true;
        gFlakyFails = false;
        gJumpFromExit = nullptr;
        // Only the construction is captured, since sArea builds its tree there.
        testing::internal::CaptureStderr();
        areas = new sArea();
        buildLog = testing::internal::GetCapturedStderr();
        // Clears anything logged during construction, so each test starts from an empty log.
        takeLog();
    }
    ~AreaJumps() override
    {
        delete areas;
        // Drops the exit and delete entries of the areas that the delete ended.
        takeLog();
    }

    Log frame()
    {
        // One frame is a single move: ready new areas run init, initialised areas move bottom
        // first, and then a pending jump is carried out.
        areas->move();
        return takeLog();
    }
    // Jumps to `target` and runs until its areas have run init.
    void settleAt(RkClassInfo* target)
    {
        areas->requestJump(target);
        // The first frame creates the path's areas and the second runs their init and first move;
        // the log of both is discarded.
        frame();
        frame();
        takeLog();
    }
    Log stack() const
    {
        Log names;
        for (u32 i = 0; i < areas->mAreaPt; ++i) {
            names.push_back(areas->mpArea[i]->className());
            // Each area must hold its own stack index in its mAreaPt.
            EXPECT_EQ(areas->mpArea[i]->mAreaPt, s32(i));
        }
        return names;
    }
    static Log childrenOf(const sArea::AreaInfo* node)
    {
        Log names;
        // Walks the sibling list from the first child and collects node names, which can differ
        // from class names (RightArea).
        for (const sArea::AreaInfo* child = node->mpChild; child; child = child->mpNext)
            names.push_back(child->mName);
        return names;
    }
};

TEST_F(AreaJumps, TreeFollowsWhatEachAreaClassNamesAsItsParent)
{
    const cAreaTree& tree = areas->tree();
    EXPECT_STREQ(tree.root().mName, "AreaRoot");
    EXPECT_EQ(tree.root().mpClass, &cArea::sClassInfo);
    // The program's own top areas are there too; the test's are these.
    Log testTops;
    // The registry holds the program's own area classes too; only the names starting with 't'
    // belong to this test.
    for (const std::string& name : childrenOf(&tree.root()))
        if (name[0] == 't')
            testTops.push_back(name);
    EXPECT_EQ(testTops, (Log{"tDeepArea1", "tStray", "tTop"}));
    const sArea::AreaInfo* top = tree.find(&tTop::sClassInfo);
    ASSERT_NE(top, nullptr);
    // tFlaky and tJumper are listed even though one is abstract and the other hidden.
    EXPECT_EQ(childrenOf(top), (Log{"tFlaky", "tJumper", "tLeft", "RightArea", "tSlow"}));
    EXPECT_EQ(childrenOf(tree.find(&tLeft::sClassInfo)), Log{"tLeftChild"});
    // mpPrev links back to the sibling before, here tLeft.
    EXPECT_EQ(tree.find(&tRight::sClassInfo)->mpPrev, tree.find(&tLeft::sClassInfo));
    EXPECT_EQ(tree.find(&tToyArea::sClassInfo), nullptr); // abstract
    // Neither loop class reaches the top; the stray one is moved there.
    const sArea::AreaInfo* path[sArea::kMaxAreas];
    // With the loop refused, neither class has a path to the root, so pathTo gives -1.
    EXPECT_EQ(tree.pathTo(&tLoopA::sClassInfo, path, sArea::kMaxAreas), -1);
    EXPECT_EQ(tree.pathTo(&tLoopB::sClassInfo, path, sArea::kMaxAreas), -1);
    EXPECT_NE(buildLog.find("tLoopB would nest under itself"), std::string::npos) << buildLog;
    EXPECT_NE(buildLog.find("tStray nests under RkObject, which is no area class"), std::string::npos) << buildLog;
    EXPECT_EQ(gAreaLog, Log{}); // the probe instances are gone
}

TEST_F(AreaJumps, JumpKeepsTheSharedPathAndRemakesTheRest)
{
    // Each case starts from a settled stack at `from` and requests `to`. It then checks the frame
    // that carries out the jump, the stack after it and the following frame.
    struct Case {
        const char* name;
        RkClassInfo* from; // null: empty stack
        RkClassInfo* to;
        Log jumpFrame;
        Log stackAfter;
        Log nextFrame;
    };
    // In the jump frame, the areas on the stack move before the jump. New areas are only created
    // then, and they run init on the next frame before their first move. A target equal to the
    // current top is remade, while an ancestor target is kept: from LeftChild to Top only
    // LeftChild and Left end, and Top gets no second init.
    const Case cases[] = {
        {"into an empty stack", nullptr, &tLeftChild::sClassInfo,
         {"Top create", "Left create", "LeftChild create"},
         {"tTop", "tLeft", "tLeftChild"},
         {"Top init", "Top move", "Left init", "Left move", "LeftChild init", "LeftChild move"}},
        {"to a sibling", &tLeft::sClassInfo, &tRight::sClassInfo,
         {"Top move", "Left move", "Left exit", "Left delete", "Right create"},
         {"tTop", "tRight"},
         {"Top move", "Right init", "Right move"}},
        {"to the current area", &tLeft::sClassInfo, &tLeft::sClassInfo,
         {"Top move", "Left move", "Left exit", "Left delete", "Left create"},
         {"tTop", "tLeft"},
         {"Top move", "Left init", "Left move"}},
        {"to the current top-level area", &tTop::sClassInfo, &tTop::sClassInfo,
         {"Top move", "Top exit", "Top delete", "Top create"},
         {"tTop"},
         {"Top init", "Top move"}},
        {"to an ancestor", &tLeftChild::sClassInfo, &tTop::sClassInfo,
         {"Top move", "Left move", "LeftChild move", "LeftChild exit", "LeftChild delete", "Left exit", "Left delete"},
         {"tTop"},
         {"Top move"}},
        {"to a descendant", &tTop::sClassInfo, &tLeftChild::sClassInfo,
         {"Top move", "Left create", "LeftChild create"},
         {"tTop", "tLeft", "tLeftChild"},
         {"Top move", "Left init", "Left move", "LeftChild init", "LeftChild move"}},
        {"to a class that is no area", &tLeft::sClassInfo, &RkObject::sClassInfo,
         {"Top move", "Left move", "Left exit", "Left delete", "Top exit", "Top delete"},
         {},
         {}},
        {"to a hidden area", &tLeft::sClassInfo, &tJumper::sClassInfo,
         {"Top move", "Left move", "Left exit", "Left delete", "Jumper create"},
         {"tTop", "tJumper"},
         {"Top move", "Jumper init", "Jumper move"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleanup empties the stack and drops any pending jump, so no case inherits the one
        // before.
        areas->cleanup();
        if (c.from)
            settleAt(c.from);
        // Discards the settle log, and also the entries the cleanup above logged when `from` is
        // null.
        takeLog();
        // The jump to RkObject writes to stderr; capturing it keeps it out of the test output.
        testing::internal::CaptureStderr();
        areas->requestJump(c.to);
        EXPECT_EQ(frame(), c.jumpFrame);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(stack(), c.stackAfter);
        // A jump that was carried out leaves nothing pending, even the one that emptied the stack.
        EXPECT_EQ(areas->pendingJump(), nullptr);
        EXPECT_EQ(frame(), c.nextFrame);
    }
}

TEST_F(AreaJumps, AreaThatIsNotReadyHoldsBackTheAreasAboveAndAPendingJump)
{
    // With tSlow unready, the first frame still creates all three areas, but in the next one only
    // Top runs init and moves.
    gSlowReady = false;
    areas->requestJump(&tSlowChild::sClassInfo);
    EXPECT_EQ(frame(), (Log{"Top create", "Slow create", "SlowChild create"}));
    EXPECT_EQ(frame(), (Log{"Top init", "Top move"}));
    // The request waits in pendingJump as long as any area has not run init.
    areas->requestJump(&tRight::sClassInfo);
    EXPECT_EQ(frame(), (Log{"Top move"}));
    EXPECT_EQ(areas->pendingJump(), &tRight::sClassInfo);

    // Once Slow is ready, the held areas run init and move in that same frame, and the pending
    // jump follows at its end.
    gSlowReady = true;
    EXPECT_EQ(frame(), (Log{"Top move", "Slow init", "Slow move", "SlowChild init", "SlowChild move", "SlowChild exit",
                            "SlowChild delete", "Slow exit", "Slow delete", "Right create"}));
}

TEST_F(AreaJumps, DroppingTheUnreadyAreasLetsAHeldBackJumpThrough)
{
    gSlowReady = false;
    areas->requestJump(&tSlowChild::sClassInfo);
    frame();
    frame();
    areas->requestJump(&tRight::sClassInfo);
    // Ends Slow and SlowChild at once, without a move; the pending jump to tRight stays and runs
    // on the next frame.
    areas->dropUnreadyAreas();
    EXPECT_EQ(takeLog(), (Log{"SlowChild exit", "SlowChild delete", "Slow exit", "Slow delete"}))
        << "the initialised Top stays";
    EXPECT_EQ(frame(), (Log{"Top move", "Right create"}));
    // Puts the flag back, although the fixture resets it before each test anyway.
    gSlowReady = true;
}

TEST_F(AreaJumps, LaterRequestReplacesAnEarlierOneAndNullWithdrawsIt)
{
    // Only the later request counts, so the first frame lands at tRight.
    areas->requestJump(&tLeft::sClassInfo);
    areas->requestJump(&tRight::sClassInfo);
    frame();
    EXPECT_EQ(stack(), (Log{"tTop", "tRight"}));
    frame();
    areas->requestJump(&tLeft::sClassInfo);
    // Null withdraws the request for tLeft, so the next frame only moves.
    areas->requestJump(nullptr);
    frame();
    EXPECT_EQ(stack(), (Log{"tTop", "tRight"}));
}

TEST_F(AreaJumps, JumpRequestedWhileAnAreaEndsIsCarriedOutNext)
{
    settleAt(&tJumper::sClassInfo);
    // From here on, tJumper's exit asks for tRight in the middle of the jump to tLeft.
    gJumpFromExit = &tRight::sClassInfo;
    areas->requestJump(&tLeft::sClassInfo);
    // The jump to tLeft still completes, and the request made from exit is kept for later instead
    // of replacing it.
    EXPECT_EQ(frame(), (Log{"Top move", "Jumper move", "Jumper exit", "Jumper delete", "Left create"}));
    EXPECT_EQ(areas->pendingJump(), &tRight::sClassInfo);
    // tRight waits until Left has run init; then Left ends and tRight is created.
    EXPECT_EQ(frame(),
              (Log{"Top move", "Left init", "Left move", "Left exit", "Left delete", "Right create"}));
    EXPECT_EQ(stack(), (Log{"tTop", "tRight"}));
}

TEST_F(AreaJumps, StackHoldsEightAreasAndRefusesDeeperJumps)
{
    settleAt(&tLeft::sClassInfo);
    testing::internal::CaptureStderr();
    // tDeepArea9 lies 9 deep, more than kMaxAreas, so the request is logged and dropped and the
    // stack stays as it was.
    areas->requestJump(&tDeepArea<9>::sClassInfo);
    EXPECT_EQ(frame(), (Log{"Top move", "Left move"}));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("tDeepArea9 lies 9 areas deep"), std::string::npos) << log;
    EXPECT_EQ(stack(), (Log{"tTop", "tLeft"}));
    EXPECT_EQ(areas->pendingJump(), nullptr);

    // tDeepArea8 fits exactly: the jump ends Top and Left and fills all eight slots, with
    // tDeepArea1 at the bottom.
    areas->requestJump(&tDeepArea<8>::sClassInfo);
    frame();
    ASSERT_EQ(areas->mAreaPt, 8u);
    EXPECT_STREQ(areas->currentArea()->className(), "tDeepArea8");
    EXPECT_STREQ(areas->mpArea[0]->className(), "tDeepArea1");
}

TEST_F(AreaJumps, AreaThatCannotBeMadeEndsTheStackBelowIt)
{
    // The factory returns null, so the push stops after Top, and the stack keeps the areas created
    // below the failure.
    gFlakyFails = true;
    testing::internal::CaptureStderr();
    areas->requestJump(&tFlaky::sClassInfo);
    EXPECT_EQ(frame(), (Log{"Top create"}));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("tFlaky could not be made"), std::string::npos) << log;
    EXPECT_EQ(stack(), (Log{"tTop"}));
    EXPECT_EQ(frame(), (Log{"Top init", "Top move"}));
}

TEST_F(AreaJumps, ReloadRemakesEveryAreaOnThePath)
{
    settleAt(&tLeft::sClassInfo);
    // reload ends the whole stack from the top and then creates the same path from the bottom, all
    // within the call; init waits for the next move.
    areas->reload();
    EXPECT_EQ(takeLog(), (Log{"Left exit", "Left delete", "Top exit", "Top delete", "Top create", "Left create"}));
    EXPECT_EQ(stack(), (Log{"tTop", "tLeft"}));
    EXPECT_EQ(frame(), (Log{"Top init", "Top move", "Left init", "Left move"}));
}

TEST_F(AreaJumps, CleanupEndsEveryAreaFromTheTopAndDropsThePendingJump)
{
    settleAt(&tLeftChild::sClassInfo);
    // Cleanup drops the pending tRight, so the frame after it does nothing.
    areas->requestJump(&tRight::sClassInfo);
    areas->cleanup();
    EXPECT_EQ(takeLog(), (Log{"LeftChild exit", "LeftChild delete", "Left exit", "Left delete", "Top exit",
                              "Top delete"}));
    EXPECT_EQ(areas->mAreaPt, 0u);
    EXPECT_EQ(areas->currentArea(), nullptr);
    EXPECT_EQ(areas->pendingJump(), nullptr);
    EXPECT_EQ(frame(), Log{});

    settleAt(&tLeft::sClassInfo);
    // Deleting the system ends and deletes its areas top first, as cleanup does; areas is set to
    // null so the fixture does not delete it again.
    delete areas; // ends its areas as well
    areas = nullptr;
    EXPECT_EQ(takeLog(), (Log{"Left exit", "Left delete", "Top exit", "Top delete"}));
}

} // namespace
