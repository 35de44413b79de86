/*
 * Tests loading of rScheduler files written by the content writer from a SchedulerSource, both
 * through the resource system and straight from memory. One timeline is checked field by field,
 * then damaged in chosen fields, cut at every length and hit with random bit flips. Each damaged
 * file must either fail with a message and an empty timeline, or load and then play without harm.
 * Further tests cover two timelines that hold each other as resources, and a load with no resource
 * system. tLoadProbe is the unit whose members the tracks drive.
 */
#include "scene/scheduler_resource.h"

#include <cstring>
#include <random>

#include "foundation/math_vector.h"
#include "foundation/memory_stream.h"
#include "resource/config_resource.h"
#include "scene/scheduler_testing.h"
#include "scene/scheduler_unit.h"
#include "tools/config_table_writer.h"

namespace {

// Probe unit with one member for each of the integer, float4, trackref and string tracks; it has
// no mpTable, which the resource track names.
class tLoadProbe : public cUnit {
    RK_CLASS(tLoadProbe)
public:
    // The names registered here must match the member track names, or resolveMember disables those
    // tracks.
    void addProperties(RkPropertyList& list) override
    {
        list.add("mValue", RK_PT_S32, &mValue, this);
        list.add("mVec", RK_PT_VECTOR4, &mVec, this);
        list.addRef("mpOther", &mpOther, this);
        list.add("mText", RK_PT_STRING, &mText, this);
    }
    s32 mValue = 0;
    RkVec4 mVec;
    cUnit* mpOther = nullptr;
    RkString mText;
};

} // namespace

RK_REGISTER_CLASS(tLoadProbe, cUnit)

namespace {

// Reads and writes native-order 32-bit words through memcpy, so any offset works whatever its
// alignment.
u32 u32At(const std::vector<u8>& b, size_t at)
{
    u32 v;
    std::memcpy(&v, &b[at], 4);
    return v;
}
void put32(std::vector<u8>& b, size_t at, u32 v) { std::memcpy(&b[at], &v, 4); }

// Where a field of track i lies.
size_t field(u32 track, u32 offset) { return sdl::kHeaderSize + track * sdl::kTrackSize + offset; }

struct TimelineFiles : TimelineFixture {
    // Track 1 "Probe" (unit), 2 mValue (integer), 3 mpOther (trackref), 4 mText (string),
    // 5 mVec (float4), 6 "Table" resource into a member the probe lacks; then the marker track.
    std::unique_ptr<SchedulerSource> source(bool withResource)
    {
        auto s = std::make_unique<SchedulerSource>();
        // 120 frames, with markers at 30 and 60 that become the last track.
        s->mLength = 120;
        s->mMarkers = {30, 60};
        SchedulerSourceTrack* probe = s->addTrack("unit", "Probe");
        probe->mClass = "tLoadProbe";
        probe->mLine = 2;
        auto member = [&](const char* kind, const char* name) {
            SchedulerSourceTrack* t = s->addTrack(kind, name);
            t->mOwner = "Probe";
            return t;
        };
        SchedulerSourceTrack* value = member("integer", "mValue");
        value->addKey(0, "linear", "0");
        value->addKey(100, "step", "100");
        // Refers to the Probe track, so the stored value is track index 1.
        member("trackref", "mpOther")->addKey(0, "step", "Probe");
        member("string", "mText")->addKey(10, "trigger", "hello");
        SchedulerSourceTrack* vec = member("float4", "mVec");
        vec->addKey(0, "spline", "0 0 0 0");
        vec->addKey(50, "spline", "1 2 3 4");
        // Left out where a damaged path could name a missing file.
        if (withResource)
            member("resource", "mpTable")->addKey(0, "step", "rConfig config\\table");
        return s;
    }

    // Writes a built config table at config\table for the resource track to load.
    TimelineFiles()
    {
        std::vector<u8> table;
        std::string error;
        EXPECT_TRUE(buildConfigTable("[A]\nk = 1\n", table, error)) << error;
        root.write(nativeFile("config\\table", "cfg"), std::string(table.begin(), table.end()));
    }

    // Loads bytes straight into a timeline, as the resource system would.
    static bool loads(const std::vector<u8>& bytes, std::string* error = nullptr)
    {
        // Loads outside the resource system, so no other resources are involved.
        rScheduler timeline;
        RkMemoryStream in(bytes.data(), bytes.size());
        bool loaded = timeline.load(in);
        if (error)
            *error = timeline.lastError();
        // Success must match an empty error message.
        EXPECT_EQ(loaded, timeline.lastError().empty());
        if (!loaded) {
            EXPECT_EQ(timeline.trackCount(), 0u); // nothing half-loaded stays behind
        }
        return loaded;
    }
};

// Eight tracks: the root, the six built here and the marker track.
TEST_F(TimelineFiles, WriterOutputLoadsWithEveryField)
{
    auto s = source(true);
    rScheduler* timeline = install(*s);
    ASSERT_NE(timeline, nullptr);
    EXPECT_EQ(timeline->length(), 120u);
    EXPECT_FALSE(timeline->floorFrame());
    ASSERT_EQ(timeline->trackCount(), 8u); // root, six tracks, markers
    EXPECT_EQ(timeline->track(0).kind, sdl::KIND_NAMED);
    const rScheduler::Track& probe = timeline->track(1);
    EXPECT_EQ(probe.kind, sdl::KIND_UNIT);
    EXPECT_EQ(probe.line, 2u);
    EXPECT_EQ(probe.cls, &tLoadProbe::sClassInfo);
    EXPECT_STREQ(probe.name, "Probe");
    const rScheduler::Track& value = timeline->track(2);
    EXPECT_EQ(value.owner, 1u);
    EXPECT_EQ(value.type, RK_PT_S32);
    ASSERT_EQ(value.keyCount, 2u);
    EXPECT_EQ(timeline->keyFrame(value, 1), 100u);
    EXPECT_EQ(timeline->keyMode(value, 0), sdl::MODE_LINEAR);
    EXPECT_EQ(timeline->integer(value, 1), 100);
    EXPECT_EQ(timeline->integer(timeline->track(3), 0), 1);
    EXPECT_STREQ(timeline->text(timeline->track(4), 0), "hello");
    EXPECT_EQ(timeline->reals(timeline->track(5), 1)[3], 4.0f);
    cResource* table = timeline->resource(timeline->track(6), 0);
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->isKindOf<rConfig>());
    // The timeline's reference is the table's only one.
    EXPECT_EQ(table->refCount(), 1);
    ASSERT_EQ(timeline->markerCount(), 2u);
    EXPECT_EQ(timeline->markerFrame(1), 60u);
    // Releasing the timeline unloads it, and its reference to the table goes with it, so the table
    // leaves the resource system.
    resources.release(timeline); // gives the table back too
    EXPECT_EQ(resources.findResource(sResource::makeKey(&rConfig::sClassInfo, "config\\table")), nullptr);
}

TEST_F(TimelineFiles, DamagedFieldsFailTheLoadWithAMessage)
{
    auto s = source(true);
    const std::vector<u8> good = build(*s);
    ASSERT_TRUE(loads(good));
    // Follows the resource track's first value offset into the pool to find its record.
    const u32 pool = u32At(good, 16);
    const u32 resourceRecord = pool + u32At(good, u32At(good, field(6, 20)));
    const u32 textValue = u32At(good, field(4, 20));
    const u32 keyTable = u32At(good, field(2, 16));
    // Each entry writes value at offset at, as one byte when byte is set and as a word otherwise,
    // and expects message in the error.
    struct Damage {
        const char* what;
        size_t at;
        u32 value;
        bool byte;
        const char* message;
    } damages[] = {
        {"magic", 0, 'X', true, "not a timeline"},
        {"version", 4, 16, true, "version 16"},
        {"track count", 6, 0xFFFF, false, "runs past the end"},
        {"string pool", 16, 0x7FFFFFFF, false, "string pool"},
        {"marker track", 12, 8, false, "marker track 8"},
        {"kind 0", field(1, 0), 0, true, "unknown kind"},
        {"kind 15", field(2, 0), 15, true, "unknown kind"},
        {"move line", field(1, 4), 32, false, "move line 32"},
        {"unit class of a resource", field(1, 12), rConfig::sClassInfo.id(), false, "not a unit class"},
        {"abstract unit class", field(1, 12), cUnit::sClassInfo.id(), false, "not a unit class"},
        {"name", field(1, 8), 0xFFFFFF00u, false, "name"},
        {"owner is itself", field(2, 4), 2, false, "owner track 2"},
        {"owner beyond the table", field(3, 4), 0xFFFFFFFFu, false, "owner track"},
        {"key table", field(2, 16), 0xFFFFFFF0u, false, "key table"},
        {"value table", field(5, 20), u32(good.size() - 8), false, "value table"},
        {"key count", field(2, 2), 0xFFFF, false, "table runs past"},
        {"keys out of order", keyTable, sdl::makeKey(200, sdl::MODE_STEP), false, "comes before"},
        {"track reference", u32At(good, field(3, 20)), 8, false, "track 8"},
        {"text", textValue, 0xFFFFFF00u, false, "outside the string pool"},
        {"resource record", u32At(good, field(6, 20)), 0xFFFFFFF0u, false, "outside the string pool"},
        {"resource class", resourceRecord, tLoadProbe::sClassInfo.id(), false, "not a resource class"},
        {"resource path", resourceRecord + 4, u32('.') | u32('.') << 8 | u32('\\') << 16 | u32('x') << 24, false, "climbs"},
    };
    for (const Damage& d : damages) {
        std::vector<u8> bytes = good;
        if (d.byte)
            bytes[d.at] = u8(d.value);
        else if (d.at == 6 || d.at == field(2, 2))
            std::memcpy(&bytes[d.at], &d.value, 2);
        else
            put32(bytes, d.at, d.value);
        std::string error;
        EXPECT_FALSE(loads(bytes, &error)) << d.what;
        EXPECT_NE(error.find(d.message), std::string::npos) << d.what << ": " << error;
    }
    // A class this program lacks is no damage: its track is skipped when played.
    std::vector<u8> unknown = good;
    // An id no registered class has; the load keeps the track with a null class.
    put32(unknown, field(1, 12), 0x12345678);
    EXPECT_TRUE(loads(unknown));
}

// Every prefix shorter than the file must fail, from the empty file (no header) up to one byte
// short.
TEST_F(TimelineFiles, EveryTruncationFails)
{
    auto s = source(true);
    const std::vector<u8> good = build(*s);
    for (size_t size = 0; size < good.size(); ++size)
        EXPECT_FALSE(loads(std::vector<u8>(good.begin(), good.begin() + ptrdiff_t(size)))) << "cut to " << size;
}

// Random damage anywhere: each file loads or fails cleanly, and whatever loads plays without
// touching memory it should not.
TEST_F(TimelineFiles, RandomDamageFailsCleanlyOrPlaysSafely)
{
    auto s = source(false); // a damaged resource path could name a missing file, which stops the program
    const std::vector<u8> good = build(*s);
    // A fixed seed repeats the same damage on each run.
    std::mt19937 random(29);
    int loaded = 0;
    for (int n = 0; n < 1500; ++n) {
        std::vector<u8> bytes = good;
        // One to four single-bit flips per file.
        for (int flips = 1 + int(random() % 4); flips > 0; --flips)
            bytes[random() % bytes.size()] ^= u8(1u << (random() % 8));
        installBytes(bytes, "event\\damaged");
        rScheduler* timeline = load("event\\damaged");
        if (!timeline)
            continue;
        ++loaded;
        uScheduler player;
        // The player takes its own reference, so the timeline stays loaded after the test's
        // reference is released.
        player.setScheduler(timeline);
        resources.release(timeline);
        player.mPause = false;
        // Steps from zero up to 1e9 frames push the frame past the length, where move clamps or
        // wraps it.
        for (f32 step : {0.0f, 1.0f, 16.0f, 7.5f, 40.0f, 1e9f})
            for (int i = 0; i < 3; ++i) {
                player.mDeltaTime = step;
                player.move();
            }
        player.kill();
        units.cleanup();
    }
    // At least some damaged files must load, or the playing half tests nothing.
    EXPECT_GT(loaded, 0);
}

// a holds b and b holds a through a resource track on the probe.
TEST_F(TimelineFiles, ATimelineHoldingItselfFailsOnlyItsInnerLoad)
{
    auto a = source(false);
    SchedulerSourceTrack* self = a->addTrack("resource", "mpScheduler");
    self->mOwner = "Probe";
    self->addKey(0, "step", "rScheduler event\\b");
    auto b = source(false);
    SchedulerSourceTrack* back = b->addTrack("resource", "mpScheduler");
    back->mOwner = "Probe";
    back->addKey(0, "step", "rScheduler event\\a");
    // b is only written; loading a loads b through its resource value.
    installBytes(build(*b), "event\\b");
    rScheduler* outer = install(*a, "event\\a");
    ASSERT_NE(outer, nullptr);
    // The added track sits just before the marker track, which comes last.
    const rScheduler::Track& held = outer->track(outer->trackCount() - 2);
    auto* inner = rkCast<rScheduler>(outer->resource(held, 0));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->resource(inner->track(inner->trackCount() - 2), 0), nullptr); // a would hold itself
    resources.release(outer);
}

TEST(TimelineWithoutResources, ResourceValuesStayNull)
{
    SchedulerSource s;
    s.mLength = 10;
    SchedulerSourceTrack* unit = s.addTrack("unit", "U");
    unit->mClass = "tLoadProbe";
    SchedulerSourceTrack* t = s.addTrack("resource", "mpTable");
    t->mOwner = "U";
    t->addKey(0, "step", "rConfig config\\table");
    std::vector<u8> bytes;
    std::string error;
    ASSERT_TRUE(writeScheduler(s, bytes, error)) << error;
    // No engine runs in this test, so there is no resource system to ask.
    ASSERT_EQ(sResource::sInstance, nullptr);
    rScheduler timeline;
    RkMemoryStream in(bytes.data(), bytes.size());
    ASSERT_TRUE(timeline.load(in)) << timeline.lastError();
    EXPECT_EQ(timeline.resource(timeline.track(2), 0), nullptr);
}

} // namespace
