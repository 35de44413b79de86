/*
 * Tests uScheduler by building timelines from SchedulerSource tracks, installing them as resources
 * and playing them on a player whose unit track "Probe" makes a tTimelineProbe. Each test adds
 * member tracks to the fixture's source, calls start() to hand the timeline over, then drives
 * updates with at() (a jump) or play() (a real advance) and reads the probe's members. Event
 * callbacks append to gEvents, and gOnHit lets the probe's "Hit" event reach back into the player
 * during an update. The fixture clears both, so no test sees another's events or callback.
 */
#include "scene/scheduler_unit.h"

#include <cmath>
#include <functional>
#include <random>

#include "foundation/math_quaternion.h"
#include "resource/config_resource.h"
#include "resource/resource_property.h"
#include "scene/scheduler_testing.h"
#include "scene/unit_handle.h"
#include "tools/config_table_writer.h"

namespace {

// Every event callback of every probe appends here in call order. The fixture's constructor clears
// it, and tests that check one update's events clear it themselves.
std::vector<std::string> gEvents;
// The fixture's destructor sets this back to null, so a callback that captures a test's locals can
// never run after that test ends.
std::function<void()> gOnHit; // run by the probe's "Hit" event

// A unit with one member of every kind a timeline drives, between two guards that must never
// change.
class tTimelineProbe : public cUnit {
    RK_CLASS(tTimelineProbe)
public:
    // Releases the table the "mpTable" member still holds. The check skips the release when the
    // resource system is already gone.
    ~tTimelineProbe() override
    {
        if (sResource::sInstance)
            sResource::sInstance->release(mpTable);
    }
    // The guards are published first and last, so any write that spills out of a member entry's
    // storage shows up as a changed guard. "mLocked" is read-only, so a track on it must leave 7
    // in place.
    void addProperties(RkPropertyList& list) override
    {
        list.add("mGuardA", RK_PT_S32, &mGuardA, this);
        list.add("mInt", RK_PT_S32, &mInt, this);
        list.add("mByte", RK_PT_U8, &mByte, this);
        list.add("mReal", RK_PT_F32, &mReal, this);
        list.add("mDouble", RK_PT_F64, &mDouble, this);
        list.add("mVec", RK_PT_VECTOR4, &mVec, this);
        list.add("mQuat", RK_PT_QUATERNION, &mQuat, this);
        list.add("mMatrix", RK_PT_MATRIX44, &mMatrix, this);
        list.add("mFlag", RK_PT_BOOL, &mFlag, this);
        list.addRef("mpOther", &mpOther, this);
        list.addRef("mpProbe", &mpProbe, this);
        rkAddResourceMember(list, "mpTable", &mpTable, this);
        list.add("mText", RK_PT_STRING, &mText, this);
        list.addArray("mSlots", RK_PT_S32, 0, this, mSlots, 4);
        list.add("mLocked", RK_PT_S32, &mLocked, this, RK_PA_READONLY);
        list.addEvent("Hit", this, [](RkObject*) {
            gEvents.push_back("hit");
            if (gOnHit)
                gOnHit();
        });
        // Records the 32-bit value as signed, so a key of "-4" shows up as "note -4".
        list.addEvent32("Note", this, [](RkObject*, u32 v) { gEvents.push_back("note " + std::to_string(s32(v))); }, 0);
        list.add("mGuardB", RK_PT_S32, &mGuardB, this);
    }

    // Both guards start at the same pattern, and every sample in KeyModesByTrackKind checks that
    // neither one has changed.
    s32 mGuardA = 0x5A5A5A5A;
    s32 mInt = -99;
    u8 mByte = 0;
    f32 mReal = -99;
    f64 mDouble = -99;
    RkVec4 mVec;
    RkQuat mQuat;
    RkMatrix44 mMatrix;
    bool mFlag = false;
    cUnit* mpOther = nullptr;
    tTimelineProbe* mpProbe = nullptr; // only probes
    rConfig* mpTable = nullptr;
    RkString mText;
    s32 mSlots[4] = {};
    s32 mLocked = 7;
    s32 mGuardB = 0x5A5A5A5A;
};

// Another unit class, for references of the wrong class.
class tOtherUnit : public cUnit {
    RK_CLASS(tOtherUnit)
};

} // namespace

RK_REGISTER_CLASS(tTimelineProbe, cUnit)
RK_REGISTER_CLASS(tOtherUnit, cUnit)

namespace {

// One key of a source track: its frame, its mode as text (a name such as "step", or a number such
// as "4" or "6"), and its value as text.
struct Key {
    u32 frame;
    const char* mode;
    const char* value;
};

// A timeline with the unit track "Probe" (line 1) and `kind` tracks on its members.
struct Timeline : TimelineFixture {
    // The source is rebuilt by restart(). install() turns it into an rScheduler, which the player
    // then holds.
    std::unique_ptr<SchedulerSource> source;
    std::unique_ptr<uScheduler> player;

    Timeline()
    {
        restart();
        gEvents.clear();
    }
    // The player is destroyed here, so the units it made are killed while the fixture's systems
    // are still there.
    ~Timeline() override
    {
        gOnHit = nullptr;
        player.reset();
    }

    // A new source holding only the probe's unit track, and a new player.
    void restart()
    {
        // Assigning a new player destroys the old one, and with it the units that player made
        // (AnAdoptedUnitIsDrivenInsteadOfOneOfItsOwn relies on this).
        player = std::make_unique<uScheduler>();
        source = std::make_unique<SchedulerSource>();
        source->mLength = 300;
        SchedulerSourceTrack* probe = source->addTrack("unit", "Probe");
        probe->mClass = "tTimelineProbe";
        probe->mLine = 1;
    }

    // Adds a track of `kind` that drives member `name` of the "Probe" unit. `type` names the
    // member's type when the track's kind does not fix it (for example "s32" for a u8 member, or
    // "f64" for a real).
    SchedulerSourceTrack* member(const char* kind, const char* name, const std::vector<Key>& keys, const char* type = "")
    {
        SchedulerSourceTrack* t = source->addTrack(kind, name);
        t->mOwner = "Probe";
        t->mType = type;
        for (const Key& k : keys)
            t->addKey(k.frame, k.mode, k.value);
        return t;
    }
    // Loads the timeline and lets the player take it, paused at frame 0.
    void start(const char* path = "event\\test")
    {
        // setScheduler takes a reference of its own. Releasing ours afterwards leaves the player
        // holding the timeline, which is why the refCount checks later read 1.
        rScheduler* timeline = install(*source, path);
        ASSERT_NE(timeline, nullptr);
        player->setScheduler(timeline);
        resources.release(timeline);
    }
    // One update at `frame`, reached by a jump.
    void at(f32 frame)
    {
        // setFrame moves the play position without sweeping the trigger keys in between, so only
        // the trigger in effect at `frame` can fire.
        player->setFrame(frame);
        player->move();
    }
    // One update that plays `frames` on from the current frame.
    void play(f32 frames)
    {
        // With mSpeed at 1, the update moves the frame on by `frames`, and the next update
        // evaluates the whole stretch it passed. Pause goes back on afterwards, so later at()
        // calls stay pure jumps.
        player->mPause = false;
        player->mDeltaTime = frames;
        player->move();
        player->mPause = true;
    }
    // Unit track 0 is "Probe". The result is null until an update has made it, or when the unit
    // there is not a probe.
    tTimelineProbe* probe() { return rkCast<tTimelineProbe>(player->unitAt(0)); }
};

using Values = std::vector<double>;

// Reads one member of the probe as numbers.
Values read(tTimelineProbe& p, const std::string& member)
{
    // A scalar comes back as one number, an array or vector as its elements in order, and a matrix
    // as its 16 elements row by row.
    if (member == "mInt")
        return {double(p.mInt)};
    if (member == "mByte")
        return {double(p.mByte)};
    if (member == "mReal")
        return {p.mReal};
    if (member == "mDouble")
        return {p.mDouble};
    if (member == "mFlag")
        return {double(p.mFlag)};
    if (member == "mVec")
        return {p.mVec.x, p.mVec.y, p.mVec.z, p.mVec.w};
    if (member == "mSlots")
        return {double(p.mSlots[0]), double(p.mSlots[1]), double(p.mSlots[2]), double(p.mSlots[3])};
    if (member == "mMatrix") {
        Values out;
        for (auto& row : p.mMatrix.m)
            for (f32 e : row)
                out.push_back(e);
        return out;
    }
    ADD_FAILURE() << "no reader for " << member;
    return {};
}

// Puts the member back to a value no key holds, so that a sample shows whether anything was stored.
void reset(tTimelineProbe& p)
{
    // Each member gets a value that no key in KeyModesByTrackKind produces (mByte gets 99 rather
    // than -99, because it is unsigned). A sample that still reads this value therefore shows that
    // nothing was stored.
    p.mInt = -99;
    p.mByte = 99;
    p.mReal = -99;
    p.mDouble = -99;
    p.mFlag = false;
    p.mVec = {-99, -99, -99, -99};
    p.mMatrix = RkMatrix44::zero();
    for (s32& slot : p.mSlots)
        slot = -99;
}

struct Sample {
    f32 frame;
    Values expected;
};

// One case names a track kind, a probe member, the member's type text when it is needed, the
// track's keys, and the samples to check. `index` picks the array element a track drives, and only
// the mSlots case sets it, to 2.
struct ModeCase {
    const char* what;
    const char* kind;
    const char* member;
    const char* type;
    std::vector<Key> keys;
    std::vector<Sample> samples; // in order; each reached by a jump from the one before
    u32 index = 0;
};

const char* kMatrixIdentity = "1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1";
const char* kMatrixThree = "3 0 0 0  0 3 0 0  0 0 3 0  1 2 3 1";

// Builds the 16 elements of a uniform scale with translation in the last row, in the order read()
// returns them. Halfway through the linear key between kMatrixIdentity and kMatrixThree, each
// element is halfway: scale (1+3)/2 = 2 and translation (0.5, 1, 1.5).
Values matrix(double scale, double tx, double ty, double tz)
{
    return {scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, scale, 0, tx, ty, tz, 1};
}

TEST_F(Timeline, KeyModesByTrackKind)
{
    // -99 stands for "nothing stored in this update". reset() puts it back before every sample.
    const double untouched = -99;
    const Values noVector{-99, -99, -99, -99};
    // Worked values for the integer and real cases. Integer ramp: 5 + whole frames since key 2 at
    // frame 5.7 = 5 + 3 = 8. Mode 4 at frame 3: -5 + 3 = -2. Linear from 0 to 10 over 4 frames
    // gives 2.5 at frame 1, truncated to 2. "300" into a u8 keeps 300 - 256 = 44. Real ramp: 1 +
    // (4.5 - 2) = 3.5. In the real spline, 16.875 at frame 15 passes the straight line's 15, so
    // the curve also depends on the keys beyond the pair around the frame.
    const std::vector<ModeCase> cases = {
        // Integers.
        {"integer step", "integer", "mInt", "", {{0, "step", "5"}, {10, "step", "7"}}, {{0, {5}}, {9.9f, {5}}, {10, {7}}, {250, {7}}}},
        {"integer ramp adds whole frames", "integer", "mInt", "", {{2, "ramp", "5"}}, {{5.7f, {8}}, {2, {5}}}},
        {"integer ramp (mode 4)", "integer", "mInt", "", {{0, "4", "-5"}}, {{3, {-2}}}},
        {"integer linear truncates", "integer", "mInt", "", {{0, "linear", "0"}, {4, "linear", "10"}},
         {{0, {0}}, {1, {2}}, {2, {5}}, {3, {7}}, {4, {10}}}},
        {"integer spline is linear", "integer", "mInt", "", {{0, "spline", "0"}, {4, "step", "10"}}, {{1, {2}}, {3, {7}}}},
        {"integer mode 6 stores nothing", "integer", "mInt", "", {{0, "6", "5"}}, {{0, {untouched}}, {3, {untouched}}}},
        {"integer out of range is 0x80000000", "integer", "mInt", "", {{10, "linear", "2000000000"}, {20, "linear", "-2000000000"}},
         {{0, {double(INT32_MIN)}}, {15, {0}}}},
        {"integer trigger", "integer", "mInt", "", {{0, "step", "1"}, {10, "trigger", "5"}},
         {{9, {1}}, {10, {5}}, {12, {untouched}}, {5, {1}}}},
        {"first key after the frame: step gives key 0", "integer", "mInt", "", {{10, "step", "3"}, {20, "step", "4"}}, {{5, {3}}}},
        {"first key after the frame: a trigger gives nothing", "integer", "mInt", "", {{10, "trigger", "3"}}, {{5, {untouched}}}},
        {"integer into a u8 member found by name", "integer", "mByte", "s32", {{0, "step", "300"}}, {{0, {44}}}},
        {"integer into an array element", "integer", "mSlots", "", {{0, "linear", "0"}, {10, "step", "10"}},
         {{5, {-99, -99, 5, -99}}}, 2},
        // Reals.
        {"real step", "real", "mReal", "", {{0, "step", "1.5"}}, {{7, {1.5}}}},
        {"real ramp adds the time since the key", "real", "mReal", "", {{2, "ramp", "1"}}, {{4.5f, {3.5}}}},
        {"real linear", "real", "mReal", "", {{0, "linear", "0"}, {10, "linear", "1"}}, {{2.5f, {0.25}}, {10, {1}}}},
        {"real spline", "real", "mReal", "", {{0, "spline", "0"}, {10, "spline", "10"}, {20, "spline", "20"}, {30, "spline", "0"}},
         {{5, {4.375}}, {15, {16.875}}, {25, {10.625}}, {30, {0}}}},
        {"real mode 6 steps", "real", "mReal", "", {{0, "6", "2"}, {10, "step", "4"}}, {{5, {2}}}},
        {"real trigger", "real", "mReal", "", {{4, "trigger", "2"}}, {{3, {untouched}}, {4, {2}}, {5, {untouched}}}},
        {"real into an f64 member", "real", "mDouble", "f64", {{0, "linear", "0"}, {10, "step", "1"}}, {{5, {0.5}}}},
        // Four floats.
        {"float4 ramp adds to every component", "float4", "mVec", "", {{0, "ramp", "1 2 3 4"}}, {{2.5f, {3.5, 4.5, 5.5, 6.5}}}},
        {"float4 linear", "float4", "mVec", "", {{0, "linear", "0 0 0 0"}, {10, "step", "10 20 30 40"}},
         {{5, {5, 10, 15, 20}}}},
        {"float4 spline", "float4", "mVec", "", {{0, "spline", "0 0 0 0"}, {10, "spline", "10 10 10 10"}, {20, "spline", "20 20 20 20"}, {30, "spline", "0 0 0 0"}},
         {{15, {16.875, 16.875, 16.875, 16.875}}}},
        {"float4 three values leave w 0", "float4", "mVec", "", {{0, "step", "1 2 3"}}, {{0, {1, 2, 3, 0}}}},
        {"float4 into a real member stores nothing", "float4", "mReal", "f32", {{0, "step", "1 2 3 4"}}, {{0, {untouched}}}},
        // Matrices.
        {"matrix linear", "matrix", "mMatrix", "", {{0, "linear", kMatrixIdentity}, {10, "step", kMatrixThree}},
         {{5, matrix(2, 0.5, 1, 1.5)}, {10, matrix(3, 1, 2, 3)}}},
        {"matrix ramp steps", "matrix", "mMatrix", "", {{0, "ramp", kMatrixThree}}, {{4, matrix(3, 1, 2, 3)}}},
        // Booleans always step.
        {"bool", "bool", "mFlag", "", {{0, "linear", "true"}, {10, "step", "false"}}, {{5, {1}}, {10, {0}}}},
        {"bool trigger", "bool", "mFlag", "", {{3, "trigger", "true"}}, {{3, {1}}, {4, {0}}}},
    };
    // Each case gets a fresh source, track and player, so the keys of one case never reach
    // another.
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        SchedulerSourceTrack* t = member(c.kind, c.member, c.keys, c.type);
        t->mIndex = c.index;
        start();
        // The probe exists only after an update, so this update comes before probe() is called.
        at(-1); // creates the probe; nothing but a jump
        tTimelineProbe* p = probe();
        ASSERT_NE(p, nullptr);
        for (const Sample& s : c.samples) {
            // The samples are jumps in the listed order, and a case can step backwards (the
            // trigger case goes from 12 to 5) to show that an earlier key's value is stored again.
            reset(*p);
            at(s.frame);
            const Values got = read(*p, c.member);
            ASSERT_EQ(got.size(), s.expected.size());
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_NEAR(got[i], s.expected[i], 1e-4) << "frame " << s.frame << " component " << i;
            EXPECT_EQ(p->mGuardA, 0x5A5A5A5A);
            EXPECT_EQ(p->mGuardB, 0x5A5A5A5A);
        }
        // Clears the units the case's player made before restart() builds the next player.
        units.cleanup();
    }
}

TEST_F(Timeline, ReferencesTextsResourcesAndEventsStep)
{
    std::vector<u8> table;
    std::string error;
    // Both resource paths hold the same compiled table, so the timeline's resource keys can switch
    // between two loaded rConfig objects.
    ASSERT_TRUE(buildConfigTable("[A]\nk = 1\n", table, error)) << error;
    root.write(nativeFile("config\\one", "cfg"), std::string(table.begin(), table.end()));
    root.write(nativeFile("config\\two", "cfg"), std::string(table.begin(), table.end()));

    SchedulerSourceTrack* other = source->addTrack("unit", "Other");
    other->mClass = "tOtherUnit";
    other->mLine = 2;
    member("trackref", "mpOther", {{0, "step", "Probe"}, {10, "linear", "Other"}, {20, "step", "null"}});
    // The key at 10 names the "Other" unit, a tOtherUnit. The check at frame 10 expects mpProbe to
    // keep the probe rather than take it.
    member("trackref", "mpProbe", {{0, "step", "Probe"}, {10, "step", "Other"}}); // a probe pointer never holds another class
    member("string", "mText", {{0, "step", "first"}, {10, "step", "second"}, {20, "step", ""}});
    member("resource", "mpTable", {{0, "step", "rConfig config\\one"}, {10, "step", "rConfig config\\two"}, {20, "step", "null"}});
    member("event", "Hit", {{5, "trigger", ""}, {15, "trigger", ""}});
    member("event", "Note", {{0, "trigger", "-4"}, {10, "step", "12"}}, "event32");
    member("integer", "mLocked", {{0, "step", "1"}}); // read-only: never written
    start();
    // findResource adds a reference of its own, which is released right after the count check.
    auto* one = rkCast<rConfig>(resources.findResource(sResource::makeKey(&rConfig::sClassInfo, "config\\one")));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->refCount(), 2); // the timeline's and ours
    resources.release(one);

    at(0);
    tTimelineProbe* p = probe();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mpOther, p);
    EXPECT_EQ(p->mpProbe, p);
    EXPECT_EQ(p->mText, "first");
    EXPECT_EQ(p->mpTable, one);
    // Storing the resource into mpTable added the member's reference, and ours was released above,
    // so the count is still 2.
    EXPECT_EQ(one->refCount(), 2); // the timeline's and the member's
    EXPECT_EQ(p->mLocked, 7);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"note -4"}));

    at(10);
    EXPECT_EQ(p->mpOther, player->unitAt(1));
    EXPECT_EQ(p->mpProbe, p);
    EXPECT_EQ(p->mText, "second");
    EXPECT_EQ(p->mpTable->mPath, std::string("config\\two"));
    // Only the timeline's reference is left, because the member moved on to config\two.
    EXPECT_EQ(one->refCount(), 1); // the member let go of it
    // A jump fires the trigger in effect when it passed it; a step event fires in every update.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"note -4", "hit", "note 12"}));

    at(20);
    EXPECT_EQ(p->mpOther, nullptr);
    EXPECT_EQ(p->mText, "");
    EXPECT_EQ(p->mpTable, nullptr);
    // The jump to 20 passed the second "Hit" trigger at 15. The step key at 10 is still the one in
    // effect, so "note 12" fires again.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"note -4", "hit", "note 12", "hit", "note 12"}));
}

TEST_F(Timeline, TriggerKeysPassedInOneLongUpdateAllFireInOrder)
{
    std::vector<Key> notes;
    std::vector<std::string> values;
    // Reserving room keeps the strings from moving as the vector grows, so the c_str() pointers
    // stored in the keys stay valid.
    values.reserve(16); // the keys point at these texts
    for (u32 frame = 1; frame <= 16; ++frame) {
        values.push_back(std::to_string(frame * 10));
        notes.push_back({frame, "trigger", values.back().c_str()});
    }
    member("event", "Note", notes, "event32");
    member("event", "Hit", {{3, "trigger", ""}, {4, "step", ""}, {9, "trigger", ""}});
    start();
    // The first Note key is at 1, so evaluating 0.5 fires nothing.
    at(0.5f);
    EXPECT_TRUE(gEvents.empty());
    // This update evaluates 0.5 and then advances the frame. The next one sweeps every key from
    // 0.5 up to 16.5.
    play(16); // to 16.5, evaluated by the next update
    play(1);
    // Tracks apply in track order. Hit passed its trigger at 3, its step key at 4 (a value, not
    // fired) and its trigger at 9, the key in effect.
    std::vector<std::string> expected;
    // All Note events come before both Hit events: the Note track comes first, and each track
    // fires its own keys in frame order before the next track is applied.
    for (u32 frame = 1; frame <= 16; ++frame)
        expected.push_back("note " + std::to_string(frame * 10));
    expected.push_back("hit");
    expected.push_back("hit");
    EXPECT_EQ(gEvents, expected);
}

TEST_F(Timeline, LoopsWrapToFrameZeroAndTriggersAtZeroFireOnlyOnTheFirstPass)
{
    // The keys sit at 0, near the middle and near the end of the 300-frame timeline. The end keys
    // check firing across the wrap, and the key at 0 checks what happens after it.
    member("event", "Note", {{0, "trigger", "0"}, {150, "trigger", "150"}, {295, "trigger", "295"}}, "event32");
    member("event", "Hit", {{297, "trigger", ""}});
    start();
    player->mPause = false;
    player->mDeltaTime = 1;
    // Frame 0 is evaluated first, then the frame moves on to 1.
    player->move(); // the first update evaluates frame 0
    EXPECT_EQ(gEvents, (std::vector<std::string>{"note 0"}));
    gEvents.clear();
    player->setFrame(299.5f);
    // The jump to 299.5 fires Note's trigger at 295 and Hit's at 297, both in effect there. The
    // advance to 300.5 passes the end.
    player->move(); // a jump past 295: the trigger in effect fires
    EXPECT_EQ(player->frame(), 0.0f); // exactly 0: the remainder is not carried over
    player->move();
    player->move();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"note 295", "hit"})); // frame 0 came from above: no second "note 0"

    // A long update that runs past the end still fires the keys it passed before the wrap.
    player->setFrame(151);
    player->move(); // a jump past 150
    player->setFrame(290);
    player->move();
    gEvents.clear();
    // From 291 (where the previous update left the frame), 16 frames run past 300, so the frame
    // wraps to 0. The next update still fires the keys at 295 and 297 that were passed before the
    // wrap.
    player->mDeltaTime = 16;
    player->move(); // 290 to 306: wraps to 0
    EXPECT_EQ(player->frame(), 0.0f);
    player->move();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"note 295", "hit"}));

    // Without the loop the frame stops at the end, where the last keys fire.
    player->mLoop = false;
    // At 16 frames per update, the update from 290 stops at 300 instead of wrapping. The next
    // update evaluates there and fires the last keys.
    player->setFrame(290);
    player->move();
    gEvents.clear();
    player->move(); // runs past the end: stops there
    EXPECT_EQ(player->frame(), 300.0f);
    player->move();
    player->move();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"note 295", "hit"}));
    EXPECT_EQ(player->frame(), 300.0f);
}

TEST_F(Timeline, MarkersAndFloorFramesDecideTheFrameEvaluated)
{
    // Two markers split the 300 frames into the stretches [100, 200) and [200, 300].
    source->mMarkers = {100, 200};
    member("real", "mReal", {{0, "linear", "0"}, {300, "step", "300"}});
    start();
    RkPropertyList list;
    player->addProperties(list);
    // Reads go through the published entries rather than the accessors, so these checks also cover
    // the property glue.
    auto u32At = [&](const char* name) {
        u32 value = 0;
        EXPECT_TRUE(list.findEntry(name)->get(value)) << name;
        return value;
    };
    auto f32At = [&](const char* name) {
        f32 value = 0;
        EXPECT_TRUE(list.findEntry(name)->get(value)) << name;
        return value;
    };
    RkProperty* markerNo = list.findEntry("mMarkerNo");
    RkProperty* markerFrame = list.findEntry("mMarkerFrame");

    struct Case {
        f32 frame;
        u32 marker;
        f32 offset;
    } positions[] = {{0, 0, -100}, {99.9f, 0, -0.1f}, {100, 0, 0}, {150.5f, 0, 50.5f}, {200, 1, 0}, {299, 1, 99}};
    // Worked example: at 99.9 the marker is 0 (before the first marker) and the offset is 99.9 -
    // 100 = -0.1. At 299 the marker is 1 and the offset is 299 - 200 = 99.
    for (const Case& c : positions) { // frames before the first marker belong to marker 0
        player->setFrame(c.frame);
        EXPECT_EQ(u32At("mMarkerNo"), c.marker) << c.frame;
        EXPECT_NEAR(f32At("mMarkerFrame"), c.offset, 1e-4) << c.frame;
    }

    // Setting the marker number moves the frame onto that marker; the value 7 is above the last
    // index, 1.
    ASSERT_TRUE(markerNo->set(u32(7))); // beyond the last marker: the last one
    EXPECT_EQ(player->frame(), 200.0f);
    ASSERT_TRUE(markerNo->set(u32(0)));
    EXPECT_EQ(player->frame(), 100.0f);
    // Relative to marker 0 at 100, an offset of 250 would reach 350. It is cut to 200 - 1 = 199,
    // and a negative offset is cut back to the marker itself.
    ASSERT_TRUE(markerFrame->set(f32(250))); // clamped to one frame before the next marker
    EXPECT_EQ(player->frame(), 199.0f);
    ASSERT_TRUE(markerFrame->set(f32(-5)));
    EXPECT_EQ(player->frame(), 100.0f);
    ASSERT_TRUE(markerNo->set(u32(1)));
    // Marker 1 has no next marker, so the limit is the length minus one: 300 - 1 = 299.
    ASSERT_TRUE(markerFrame->set(f32(1000))); // the last marker runs to the end
    EXPECT_EQ(player->frame(), 299.0f);

    // Marker adjust: 99.6 evaluates as 99, since 100 is a marker; 98.6 is left alone.
    tTimelineProbe* p = nullptr;
    // The linear key from 0 to 300 over 300 frames makes mReal equal to the frame that was
    // evaluated, so the stored value shows which frame was used.
    for (auto [frame, adjust, expected] : {std::tuple{99.6f, true, 99.0f}, {98.6f, true, 98.6f}, {99.6f, false, 99.6f}}) {
        player->mMarkerAdjust = adjust;
        at(frame);
        p = probe();
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->mReal, expected, 1e-3) << frame << (adjust ? " adjusted" : "");
    }
}

TEST_F(Timeline, FloorFramesEvaluateWholeFrames)
{
    // mFloorFrame comes from the timeline. The check after the first update shows the player
    // copied it.
    source->mFloorFrame = true;
    member("real", "mReal", {{0, "linear", "0"}, {100, "step", "100"}});
    member("event", "Note", {{13, "trigger", "13"}}, "event32");
    start();
    at(12.2f);
    EXPECT_TRUE(player->mFloorFrame);
    tTimelineProbe* p = probe();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mReal, 12.0f);
    at(12.9f);
    EXPECT_EQ(p->mReal, 12.0f);
    EXPECT_TRUE(gEvents.empty());
    // At 12.9 the floored frame is still 12, so the trigger at 13 waits. The sweep up to 13.1
    // floors to 13 and reaches it.
    play(0.2f); // 12.9 to 13.1: the trigger fires at the floor of 13.1
    play(0.5f);
    EXPECT_EQ(p->mReal, 13.0f);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"note 13"}));
}

TEST_F(Timeline, UnitTracksKeepTheirUnitsAliveOnTheirLines)
{
    // A class that does not exist still takes a place in the unit list: unitCount is 2 and the
    // unit at index 1 stays null.
    SchedulerSourceTrack* missing = source->addTrack("unit", "Missing");
    missing->mClass = "uNoSuchClassHere"; // a class this program lacks: its track is skipped
    missing->mLine = 4;
    member("integer", "mInt", {{0, "linear", "0"}, {100, "step", "100"}});
    start();
    at(0);
    ASSERT_EQ(player->unitCount(), 2u);
    // Unit-list order follows track order: "Probe" first, then "Missing".
    EXPECT_EQ(player->unitAt(1), nullptr);
    tTimelineProbe* first = probe();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->moveLine(), 1u);
    EXPECT_EQ(first->mInt, 0);

    // Moved to another line: put back on its own.
    units.removeUnit(first);
    units.addUnit(first, 9);
    at(1);
    EXPECT_EQ(first->moveLine(), 1u);
    EXPECT_EQ(first->mInt, 1);

    // Killed: a new one is made at the next update and gets the values.
    cUnitHandle old = first->handle();
    // A killed unit counts as gone for the track, so the next update makes a replacement and
    // stores the frame-2 value into it.
    first->kill();
    at(2);
    tTimelineProbe* second = probe();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->mInt, 2);
    EXPECT_EQ(units.mMoveLine[1].unitCount(), 2u); // the killed one leaves through its line
    frame();
    frame();
    EXPECT_EQ(old.get(), nullptr);
    EXPECT_EQ(units.mMoveLine[1].unitCount(), 1u);

    // The published unit list.
    RkPropertyList list;
    player->addProperties(list);
    RkProperty* unitList = list.findEntry("mpUnitList");
    ASSERT_NE(unitList, nullptr);
    EXPECT_EQ(unitList->count(), 2u);
    RkObject* element = nullptr;
    unitList->p4 = 0;
    ASSERT_TRUE(unitList->get(element));
    EXPECT_EQ(element, second);
    // No unit track is named "FreeCamera", so the lookup finds nothing.
    EXPECT_EQ(player->findFreeCameraTrack(), -1);

    // Killing the player kills its units; with Fix set it kills neither.
    player->setFix(true);
    player->kill();
    EXPECT_TRUE(second->isAlive());
    player->setFix(false);
    player->kill();
    EXPECT_FALSE(second->isAlive());
}

TEST_F(Timeline, AnAdoptedUnitIsDrivenInsteadOfOneOfItsOwn)
{
    member("integer", "mInt", {{0, "linear", "0"}, {100, "step", "100"}});
    start();
    auto* other = new tOtherUnit();
    auto* mine = new tTimelineProbe();
    ASSERT_TRUE(units.addUnit(other, 1));
    ASSERT_TRUE(units.addUnit(mine, 1));
    // Track 0 has class tTimelineProbe, and a tOtherUnit neither is one nor derives from one.
    EXPECT_FALSE(player->adoptUnit(0, other)) << "not of the track's class";
    // This timeline has a single unit track, so index 1 is out of range.
    EXPECT_FALSE(player->adoptUnit(1, mine)) << "no such track";
    ASSERT_TRUE(player->adoptUnit(0, mine));
    at(7);
    EXPECT_EQ(probe(), mine);
    EXPECT_EQ(mine->mInt, 7);
    EXPECT_EQ(units.mMoveLine[1].unitCount(), 2u) << "no probe of the timeline's own";

    // Adopted after the timeline made its own: that one goes.
    restart(); // the old player ends the units it drove
    member("integer", "mInt", {{0, "linear", "0"}, {100, "step", "100"}});
    start();
    at(1);
    tTimelineProbe* made = probe();
    ASSERT_NE(made, nullptr);
    auto* later = new tTimelineProbe();
    ASSERT_TRUE(units.addUnit(later, 1));
    ASSERT_TRUE(player->adoptUnit(0, later));
    // Adopting replaces the unit the track had made, and that unit is killed at once rather than
    // at the next update.
    EXPECT_FALSE(made->isAlive());
    at(9);
    EXPECT_EQ(later->mInt, 9);
}

TEST_F(Timeline, ReplacingTheTimelineEndsTheOldTimelinesUnits)
{
    start("event\\first");
    at(0);
    // The handle outlives the unit, so the check below can ask whether the old probe still lives
    // after the timeline changes.
    cUnitHandle old = probe()->handle();
    auto source2 = std::make_unique<SchedulerSource>();
    source2->mLength = 50;
    SchedulerSourceTrack* other = source2->addTrack("unit", "Other");
    other->mClass = "tOtherUnit";
    other->mLine = 2;
    rScheduler* second = install(*source2, "event\\second");
    ASSERT_NE(second, nullptr);
    player->setScheduler(second);
    resources.release(second);
    EXPECT_EQ(player->frame(), 0.0f);
    // setScheduler kills the units of the old tracks straight away, before any update runs.
    EXPECT_FALSE(old.getAlive()) << "the old timeline's unit would run on with nobody to end it";
    at(0);
    EXPECT_NE(player->unitAt(0), nullptr);
    EXPECT_TRUE(rkCast<tOtherUnit>(player->unitAt(0)));

    // Setting the same timeline again rewinds and starts its units afresh.
    cUnitHandle before = player->unitAt(0)->handle();
    player->setFrame(20);
    // Passing the timeline already held still rewinds the frame and kills its units. The reference
    // count stays at one, so the old reference is released and a new one taken.
    player->setScheduler(player->scheduler());
    EXPECT_EQ(player->frame(), 0.0f);
    EXPECT_FALSE(before.getAlive());
    EXPECT_EQ(player->scheduler()->refCount(), 1);
}

TEST_F(Timeline, ATimelineSetFromItsOwnEventTakesOverAfterTheUpdate)
{
    member("event", "Hit", {{0, "trigger", ""}});
    member("integer", "mInt", {{0, "step", "5"}});
    start("event\\first");
    auto source2 = std::make_unique<SchedulerSource>();
    source2->mLength = 10;
    rScheduler* second = install(*source2, "event\\second");
    ASSERT_NE(second, nullptr);
    // The Hit key at 0 fires during the first update's apply, and at that moment the player's own
    // track states are being walked.
    gOnHit = [&] { player->setScheduler(second); };
    at(0);
    gOnHit = nullptr;
    EXPECT_EQ(gEvents, std::vector<std::string>{"hit"});
    EXPECT_EQ(player->scheduler(), second);
    EXPECT_EQ(player->frame(), 0.0f);
    // The second source has no tracks, so once the pending timeline takes over there is no unit
    // track.
    EXPECT_EQ(player->unitCount(), 0u);
    // One reference is the player's and one comes from install(); the test releases the second
    // right after.
    EXPECT_EQ(second->refCount(), 2);
    resources.release(second);
}

TEST_F(Timeline, UnitsKilledWhileTheTimelinePlaysAreMadeAgain)
{
    for (int i = 0; i < 4; ++i) {
        std::string name = "Extra" + std::to_string(i);
        SchedulerSourceTrack* t = source->addTrack("unit", name.c_str());
        t->mClass = "tTimelineProbe";
        t->mLine = u32(i);
    }
    member("trackref", "mpOther", {{0, "step", "Extra2"}});
    member("real", "mReal", {{0, "linear", "0"}, {299, "step", "299"}});
    start();
    // From here on the unit system owns the player and deletes it, so the fixture must not.
    auto* playing = player.release(); // on a line from now on: the line deletes it
    units.addUnit(playing, 0);
    playing->mPause = false;
    // A fixed seed makes the order of kills the same on every run.
    std::mt19937 random(17);
    for (int n = 0; n < 200; ++n) {
        frame();
        // Kills happen between updates, so each next frame has to make a replacement for every
        // track that lost its unit.
        for (u32 i = 0; i < playing->unitCount(); ++i)
            if (cUnit* unit = playing->unitAt(i); unit && random() % 5 == 0)
                unit->kill();
        // Whether mpOther is resolved before or after Extra2 is made again, it must never hold a
        // unit of another class.
        if (auto* p = rkCast<tTimelineProbe>(playing->unitAt(0))) {
            EXPECT_TRUE(p->mpOther == nullptr || rkCast<tTimelineProbe>(p->mpOther));
        }
    }
    frame();
    for (u32 i = 0; i < playing->unitCount(); ++i)
        EXPECT_NE(playing->unitAt(i), nullptr);
    // Index 3 in the unit list is "Extra1", the unit of the third unit track.
    cUnitHandle made = playing->unitAt(3)->handle();
    playing->kill(); // its units go with it
    for (int n = 0; n < 3; ++n)
        frame();
    EXPECT_EQ(made.get(), nullptr);
    for (const sUnit::MoveLine& line : units.mMoveLine)
        EXPECT_EQ(line.unitCount(), 0u);
}

TEST_F(Timeline, PlayersOnAParallelLineMakeTheirUnitsFromJobThreads)
{
    constexpr u32 kPlayerLine = 8;
    // Three job threads with static scheduling make the six players' updates run across several
    // threads in a fixed pattern.
    main->mJobThreadNum = 3;
    main->mStaticJobScheduling = true; // job j runs on thread j % 3
    // On a parallel line the players update from job threads, so making their probes and storing
    // into them happens off the main thread.
    units.mMoveLine[kPlayerLine].mParallel = true;
    member("integer", "mInt", {{0, "linear", "0"}, {100, "step", "100"}});
    rScheduler* timeline = install(*source);
    ASSERT_NE(timeline, nullptr);
    std::vector<uScheduler*> players;
    for (int i = 0; i < 6; ++i) {
        auto* p = new uScheduler;
        p->setScheduler(timeline);
        p->mPause = false;
        units.addUnit(p, kPlayerLine);
        players.push_back(p);
    }
    resources.release(timeline);
    for (int n = 0; n < 30; ++n) {
        frame();
        // Every seventh frame, starting with n = 3, all six probes are killed, and each player has
        // to make its probe again on its own thread.
        if (n % 7 == 3)
            for (uScheduler* p : players)
                if (cUnit* unit = p->unitAt(0))
                    unit->kill();
    }
    frame();
    for (uScheduler* p : players) {
        auto* probe = rkCast<tTimelineProbe>(p->unitAt(0));
        ASSERT_NE(probe, nullptr);
        // The value in a probe lags the frame its player shows now, because the player stores the
        // value and then advances. The tolerance of 1 allows for that.
        EXPECT_NEAR(probe->mInt, s32(p->frame()) - 1, 1);
    }
    // Killing the line kills the players, and each of them kills its probe.
    units.killLine(kPlayerLine);
    for (int n = 0; n < 3; ++n)
        frame();
    for (const sUnit::MoveLine& line : units.mMoveLine)
        EXPECT_EQ(line.unitCount(), 0u);
}

TEST_F(Timeline, ObjectTracksFindSystemsAndSubObjectsThroughMembers)
{
    // An object track finds an existing system object by class instead of making a unit. The
    // tracks below use its name "Resources" as their owner.
    SchedulerSourceTrack* system = source->addTrack("object", "Resources");
    system->mClass = "sResource";
    // A sub-object track stands for the object held in the owner's member "mRemoteInfo". Tracks
    // reach it through its label "Remote".
    SchedulerSourceTrack* remote = source->addTrack("subobject", "mRemoteInfo");
    remote->mLabel = "Remote";
    remote->mOwner = "Resources";
    remote->mType = "class";
    // The key values 0 to 10 over 10 frames store the frame number, here into a u32 member picked
    // by its type text.
    SchedulerSourceTrack* priority = source->addTrack("integer", "mAsyncPriority");
    priority->mOwner = "Resources";
    priority->mType = "u32";
    priority->addKey(0, "linear", "0");
    priority->addKey(10, "step", "10");
    SchedulerSourceTrack* name = source->addTrack("string", "mPCName");
    name->mOwner = "Remote";
    name->addKey(0, "step", "render-box");
    // The owner has no member of this name. The check at frame 4 shows the other tracks still
    // apply and the guards still hold.
    SchedulerSourceTrack* nowhere = source->addTrack("real", "mNoSuchMember");
    nowhere->mOwner = "Resources";
    nowhere->addKey(0, "step", "1");
    // The sub-object is not a unit, so the probe's unit-reference member stays null.
    member("trackref", "mpOther", {{0, "step", "Remote"}}); // not a unit: the probe refuses it
    start();
    at(4);
    EXPECT_EQ(resources.mAsyncPriority, 4u);
    EXPECT_EQ(resources.mRemoteInfo.mPCName, "render-box");
    EXPECT_EQ(probe()->mpOther, nullptr);
    at(6);
    EXPECT_EQ(resources.mAsyncPriority, 6u);
}

TEST_F(Timeline, PublishesItsMembers)
{
    start();
    RkPropertyList list;
    player->addProperties(list);
    struct Case {
        const char* name;
        u16 type;
        u16 attr;
    } cases[] = {
        {"mpScheduler", rkResourcePropertyType(), 0}, {"Frame", RK_PT_U32, 0},       {"FrameF", RK_PT_F32, 0},
        {"mSpeed", RK_PT_F32, 0},                      {"mPause", RK_PT_BOOL, 0},     {"mLoop", RK_PT_BOOL, 0},
        {"mFloorFrame", RK_PT_BOOL, RK_PA_READONLY},   {"mMarkerNo", RK_PT_U32, 0},   {"mMarkerFrame", RK_PT_F32, 0},
        {"mMarkerAdjust", RK_PT_BOOL, 0},              {"mpUnitList", RK_PT_CLASSREF, RK_PA_READONLY | RK_PA_REFERENCE},
    };
    for (const Case& c : cases) {
        RkProperty* e = list.findEntry(c.name);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->type, c.type) << c.name;
        // Only the listed attribute bits must be set; other bits on an entry may be set as well.
        EXPECT_EQ(e->attr & c.attr, c.attr) << c.name;
    }
    EXPECT_TRUE(player->mPause);
    EXPECT_TRUE(player->mLoop);
    EXPECT_TRUE(player->mMarkerAdjust);
    EXPECT_EQ(player->mSpeed, 1.0f);
    u32 marker = 0;
    EXPECT_TRUE(list.findEntry("mMarkerNo")->get(marker));
    // This timeline has no markers, so the marker number reads as kNoMarker.
    EXPECT_EQ(marker, uScheduler::kNoMarker);

    ASSERT_TRUE(list.findEntry("FrameF")->set(f32(-7.5f)));
    u32 whole = 1;
    EXPECT_TRUE(list.findEntry("Frame")->get(whole));
    // "Frame" is the whole-number view of the frame that "FrameF" sets. A negative frame reads as
    // 0 there.
    EXPECT_EQ(whole, 0u); // a frame below 0 reads as 0, never as an undefined conversion
    ASSERT_TRUE(list.findEntry("Frame")->set(u32(12)));
    EXPECT_EQ(player->frame(), 12.0f);

    // Through the resource entry: the text form names the timeline by class and path.
    cResource* none = nullptr;
    // Setting a null timeline through the resource entry drops the tracks, so the unit list is
    // empty afterwards.
    ASSERT_TRUE(list.findEntry("mpScheduler")->set(none));
    EXPECT_EQ(player->scheduler(), nullptr);
    EXPECT_EQ(player->unitCount(), 0u);

    const RkClassInfo* edit = RkClassInfo::findClassByName("uSchedulerEdit");
    ASSERT_NE(edit, nullptr);
    // The editing class is registered hidden, yet it is still a uScheduler, so code that asks for
    // a uScheduler also accepts it.
    EXPECT_TRUE(edit->isHidden());
    EXPECT_TRUE(edit->isKindOf(&uScheduler::sClassInfo));
}

} // namespace
