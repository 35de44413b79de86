/*
 * Tests the writer from both ends. The header's example text is built, loaded back through
 * rScheduler and checked field by field, then built again to compare bytes. A table of single
 * changes to a small valid source must each fail with a given fragment of the message, and broken
 * texts must fail while being read. The content builder must turn a ".sdl.xml" file into the
 * matching ".sdl" bytes and keep earlier output when a later source is broken.
 */
#include "tools/scheduler_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "foundation/memory_stream.h"
#include "foundation/property.h"
#include "foundation/temp_folder_testing.h"
#include "scene/scheduler_resource.h"
#include "tools/content_builder.h"
#include "tools/scheduler_source.h"

namespace {

// The example of the writer's header, with a resource and a marker.
const char* const kText = R"(<?xml version="1.0" encoding="utf-8"?>
<class name="Timeline" type="SchedulerSource" id="0">
	<u32 name="mLength" value="300"/>
	<bool name="mFloorFrame" value="true"/>
	<array name="mMarker" type="u32" count="2"><u32 value="100"/><u32 value="200"/></array>
	<array name="mTrack" type="classref" count="3">
		<classref type="SchedulerSourceTrack" id="1">
			<string name="mKind" value="unit"/>
			<string name="mName" value="Hero"/>
			<string name="mClass" value="uHeroOfAnotherProgram"/>
			<u32 name="mLine" value="3"/>
		</classref>
		<classref type="SchedulerSourceTrack" id="2">
			<string name="mKind" value="float4"/>
			<string name="mName" value="mPos"/>
			<string name="mOwner" value="Hero"/>
			<string name="mType" value="vector3"/>
			<array name="mKey" type="classref" count="2">
				<classref type="SchedulerSourceKey" id="3">
					<u32 name="mFrame" value="0"/>
					<string name="mMode" value="linear"/>
					<string name="mValue" value="0 0 0 0"/>
				</classref>
				<classref type="SchedulerSourceKey" id="4">
					<u32 name="mFrame" value="120"/>
					<string name="mValue" value="10, 0, -5"/>
				</classref>
			</array>
		</classref>
		<classref type="SchedulerSourceTrack" id="5">
			<string name="mKind" value="resource"/>
			<string name="mName" value="mpTexture"/>
			<string name="mOwner" value="Hero"/>
			<array name="mKey" type="classref" count="1">
				<classref type="SchedulerSourceKey" id="6">
					<u32 name="mFrame" value="7"/>
					<string name="mMode" value="2"/>
					<string name="mValue" value="rConfig menu\url\url_j"/>
				</classref>
			</array>
		</classref>
	</array>
</class>
)";

TEST(SchedulerWriter, TheTextFormBecomesATimeline)
{
    std::vector<u8> bytes;
    std::string error;
    // The error text is streamed on failure so a broken example shows why.
    ASSERT_TRUE(buildScheduler(kText, bytes, error)) << error;
    rScheduler timeline;
    RkMemoryStream in(bytes.data(), bytes.size());
    ASSERT_TRUE(timeline.load(in)) << timeline.lastError();
    EXPECT_EQ(timeline.length(), 300u);
    EXPECT_TRUE(timeline.floorFrame());
    // Five tracks: the root, the three source tracks and the marker track last.
    ASSERT_EQ(timeline.trackCount(), 5u);
    EXPECT_STREQ(timeline.track(0).name, "root");
    const rScheduler::Track& hero = timeline.track(1);
    EXPECT_EQ(hero.kind, sdl::KIND_UNIT);
    EXPECT_EQ(hero.line, 3u);
    EXPECT_EQ(hero.cls, nullptr); // not in this program: the player skips it
    const rScheduler::Track& pos = timeline.track(2);
    EXPECT_EQ(pos.kind, sdl::KIND_FLOAT4);
    // The mType "vector3" overrides the float4 default, so the stored type is RK_PT_VECTOR3.
    EXPECT_EQ(pos.type, RK_PT_VECTOR3);
    // Owner 1 is Hero's file index, one past its source position.
    EXPECT_EQ(pos.owner, 1u);
    EXPECT_STREQ(pos.name, "mPos");
    ASSERT_EQ(pos.keyCount, 2u);
    EXPECT_EQ(timeline.keyFrame(pos, 1), 120u);
    EXPECT_EQ(timeline.keyMode(pos, 0), sdl::MODE_LINEAR);
    // The second key has no mMode, so it steps.
    EXPECT_EQ(timeline.keyMode(pos, 1), sdl::MODE_STEP);
    const f32* end = timeline.reals(pos, 1);
    EXPECT_EQ(end[0], 10.0f);
    EXPECT_EQ(end[2], -5.0f);
    // The text gave only three numbers; the fourth is filled with 0.
    EXPECT_EQ(end[3], 0.0f);
    const rScheduler::Track& texture = timeline.track(3);
    // The resource track names no mType, so it takes the kind's default, RK_PT_CUSTOM.
    EXPECT_EQ(texture.type, RK_PT_CUSTOM);
    // This key's mode was written as the number "2" and is expected to load as sdl::MODE_TRIGGER.
    EXPECT_EQ(timeline.keyMode(texture, 0), sdl::MODE_TRIGGER);
    EXPECT_EQ(timeline.resource(texture, 0), nullptr); // no resource system here
    EXPECT_STREQ(timeline.track(4).name, "Marker");
    // Markers 100 and 200 become the keys of the "Marker" track.
    ASSERT_EQ(timeline.markerCount(), 2u);
    EXPECT_EQ(timeline.markerFrame(0), 100u);

    // The same text twice gives the same bytes.
    std::vector<u8> again;
    ASSERT_TRUE(buildScheduler(kText, again, error));
    // Whole byte vectors are compared, so any byte that differs between two builds fails here.
    EXPECT_EQ(again, bytes);
}

TEST(SchedulerWriter, MistakesInTheSourceAreReported)
{
    using Change = std::function<void(SchedulerSource&)>;
    // The casts assume the shape the loop builds: track 0 is the unit "Hero", track 1 the integer
    // member "mRno".
    auto track = [](SchedulerSource& s, size_t i) { return static_cast<SchedulerSourceTrack*>(s.mTracks[i]); };
    auto key = [&](SchedulerSource& s, size_t t, size_t k) { return static_cast<SchedulerSourceKey*>(track(s, t)->mKeys[k]); };
    // Several cases lean on the base keys "0" and "5": "bool text" fails on the second key since
    // "0" is a valid bool, "unknown reference" fails because no object track is called "0", and
    // the float4 and matrix cases see a single number.
    struct Case {
        const char* what;
        Change change;
        const char* message;
    } cases[] = {
        {"unknown kind", [&](SchedulerSource& s) { track(s, 1)->mKind = "colour"; }, "unknown kind \"colour\""},
        {"unknown mode", [&](SchedulerSource& s) { key(s, 1, 0)->mMode = "smooth"; }, "unknown mode"},
        {"mode beyond a byte", [&](SchedulerSource& s) { key(s, 1, 0)->mMode = "256"; }, "unknown mode"},
        {"keys out of order", [&](SchedulerSource& s) { key(s, 1, 1)->mFrame = 0; key(s, 1, 0)->mFrame = 5; }, "frame order"},
        {"frame beyond 24 bits", [&](SchedulerSource& s) { key(s, 1, 1)->mFrame = 1u << 24; }, "beyond the last frame"},
        {"length beyond 24 bits", [&](SchedulerSource& s) { s.mLength = 1u << 24; }, "beyond the last frame"},
        {"missing owner", [&](SchedulerSource& s) { track(s, 1)->mOwner = "Villain"; }, "owner \"Villain\""},
        {"owner after the track", [&](SchedulerSource& s) { std::swap(s.mTracks[0], s.mTracks[1]); }, "no object track before it"},
        {"two objects of one name", [&](SchedulerSource& s) { s.addTrack("object", "Hero")->mClass = "sResource"; }, "known as \"Hero\""},
        {"unnamed object", [&](SchedulerSource& s) { s.addTrack("object", "")->mClass = "sResource"; }, "needs a name"},
        {"unlabelled sub-object", [&](SchedulerSource& s) { s.addTrack("subobject", "mpChild")->mOwner = "Hero"; }, "needs a label"},
        {"unit class that is a resource", [&](SchedulerSource& s) { track(s, 0)->mClass = "rConfig"; }, "not a unit class"},
        {"abstract unit class", [&](SchedulerSource& s) { track(s, 0)->mClass = "cUnit"; }, "not a unit class"},
        {"unit without a class", [&](SchedulerSource& s) { track(s, 0)->mClass = ""; }, "needs a class"},
        {"move line 32", [&](SchedulerSource& s) { track(s, 0)->mLine = 32; }, "move line 32"},
        {"unknown member type", [&](SchedulerSource& s) { track(s, 1)->mType = "vector7"; }, "unknown member type"},
        {"integer text", [&](SchedulerSource& s) { key(s, 1, 0)->mValue = "12a"; }, "not a 32-bit integer"},
        {"integer range", [&](SchedulerSource& s) { key(s, 1, 0)->mValue = "2147483648"; }, "not a 32-bit integer"},
        {"float4 count", [&](SchedulerSource& s) { track(s, 1)->mKind = "float4"; }, "expected 3 to 4 numbers"},
        {"real text", [&](SchedulerSource& s) { track(s, 1)->mKind = "real"; key(s, 1, 0)->mValue = "1.5x"; }, "not a number"},
        {"matrix count", [&](SchedulerSource& s) { track(s, 1)->mKind = "matrix"; }, "expected 16 numbers"},
        {"bool text", [&](SchedulerSource& s) { track(s, 1)->mKind = "bool"; }, "not true or false"},
        {"unknown reference", [&](SchedulerSource& s) { track(s, 1)->mKind = "trackref"; }, "no object track \"0\""},
        {"resource class", [&](SchedulerSource& s) { track(s, 1)->mKind = "resource"; key(s, 1, 0)->mValue = "uScheduler a"; }, "not a resource class"},
        {"resource path", [&](SchedulerSource& s) { track(s, 1)->mKind = "resource"; key(s, 1, 0)->mValue = "rConfig ..\\x"; }, "climbs"},
        {"resource without a path", [&](SchedulerSource& s) { track(s, 1)->mKind = "resource"; key(s, 1, 0)->mValue = "rConfig"; }, "is empty"},
        {"markers out of order", [&](SchedulerSource& s) { s.mMarkers = {20, 10}; }, "marker frame 10"},
        {"a key of another class", [&](SchedulerSource& s) { track(s, 1)->mKeys.push_back(new SchedulerSourceTrack); }, "not a SchedulerSourceKey"},
        {"a track of another class", [&](SchedulerSource& s) { s.mTracks.push_back(new SchedulerSourceKey); }, "not a SchedulerSourceTrack"},
        {"a missing track", [&](SchedulerSource& s) { s.mTracks.push_back(nullptr); }, "missing"},
    };
    // Each case starts from a fresh source, first proves that it compiles, then applies its one
    // change and expects failure.
    for (const Case& c : cases) {
        SchedulerSource source;
        source.mLength = 100;
        SchedulerSourceTrack* hero = source.addTrack("unit", "Hero");
        hero->mClass = "uScheduler";
        SchedulerSourceTrack* value = source.addTrack("integer", "mRno");
        value->mOwner = "Hero";
        value->addKey(0, "step", "0");
        value->addKey(10, "linear", "5");
        std::vector<u8> bytes;
        std::string error;
        ASSERT_TRUE(writeScheduler(source, bytes, error)) << error;
        c.change(source);
        // "owner after the track" swaps the two tracks, so the member comes first and its owner's
        // index is no longer smaller.
        EXPECT_FALSE(writeScheduler(source, bytes, error)) << c.what;
        // Only a fragment of the message is matched, so the wording around it may change.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

// Each text must fail before any bytes are written; "the root as a track" reuses id 0, which
// places the root object itself in the track list.
TEST(SchedulerWriter, BrokenTextsAreReported)
{
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"empty", "", "cannot be read"},
        {"not XML", "<class name=", "not well-formed"},
        {"another root class", R"(<class name="T" type="SchedulerSourceKey" id="0"/>)", "not a SchedulerSource"},
        {"a second track list", R"(<class name="T" type="SchedulerSource" id="0">
            <array name="mTrack" type="classref" count="1"><classref type="SchedulerSourceTrack" id="1"/></array>
            <array name="mTrack" type="classref" count="1"><classref type="SchedulerSourceTrack" id="2"/></array></class>)",
         "cannot hold"},
        {"the root as a track", R"(<class name="T" type="SchedulerSource" id="0">
            <array name="mTrack" type="classref" count="2">
            <classref type="SchedulerSourceTrack" id="1"><string name="mKind" value="named"/></classref>
            <classref type="SchedulerSource" id="0"/></array></class>)",
         "not a SchedulerSourceTrack"},
    };
    for (const Case& c : cases) {
        std::vector<u8> bytes;
        std::string error;
        // The reason is printed with the case name when a text is wrongly accepted.
        EXPECT_FALSE(buildScheduler(c.text, bytes, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(SchedulerWriter, TheContentBuilderConvertsTimelineSources)
{
    TestTempFolder folder;
    // A ".sdl.xml" source under content is converted to a file without the ".xml" suffix at the
    // same place under data.
    folder.write("content/nativePC/event/demo.sdl.xml", kText);
    ContentBuildReport report = buildContent(folder / "content", folder / "data");
    ASSERT_EQ(report.error, "");
    EXPECT_EQ(report.converted, 1u);
    std::vector<u8> expected;
    std::string error;
    ASSERT_TRUE(buildScheduler(kText, expected, error));
    const std::string built = folder.read("data/nativePC/event/demo.sdl");
    // The builder's output must equal buildScheduler's bytes for the same text.
    EXPECT_EQ(std::vector<u8>(built.begin(), built.end()), expected);

    // The broken source is added beside the good one, and the report must name it.
    folder.write("content/nativePC/event/broken.sdl.xml", "<class");
    report = buildContent(folder / "content", folder / "data");
    EXPECT_NE(report.error.find("broken.sdl.xml"), std::string::npos) << report.error;
    EXPECT_TRUE(std::filesystem::exists(folder / "data/nativePC/event/demo.sdl")); // the old tree stays
}

} // namespace
