// The camera-list text: what it builds, read back by the engine's loader, and the mistakes it
// refuses with the line at fault.
#include <gtest/gtest.h>

#include "foundation/memory_stream.h"
#include "render/camera_list.h"
#include "tools/camera_list_writer.h"

namespace {

// Opening has keys at 0, 10 and 20, so it bakes 21 frames. Frame 5 is halfway from x 0 to x 10
// under the default linear ease. Frame 15 holds x 10 because key 10 eases with step. Target and
// fov at frame 20 are carried forward from key 0.
TEST(CameraListWriter, KeysBakeIntoCutsTheLoaderReads)
{
    const std::string text = R"(# two cuts and an empty one
cut Opening
key 0   position 0 1 10  target 0 1 0  fov 50  # the first key needs both points
key 10  position 10 1 10 ease step               # takes target, roll and fov from the key before
key 20  position 20 1 10
empty
cut Side horizontal
key 0 position -3 1 0 target 0 1 0
)";
    std::vector<u8> bytes;
    std::string error;
    ASSERT_TRUE(buildCameraList(text, bytes, error)) << error;
    rCameraList list;
    RkMemoryStream in(bytes.data(), bytes.size());
    ASSERT_TRUE(list.load(in)) << list.lastError();
    ASSERT_EQ(list.cutCount(), 3u);
    const rCameraList::Cut& opening = *list.cut(0);
    ASSERT_EQ(opening.frames.size(), 21u);
    EXPECT_FLOAT_EQ(opening.frames[5].position.x, 5.0f);  // linear from the first key
    EXPECT_FLOAT_EQ(opening.frames[15].position.x, 10.0f); // held by the step
    EXPECT_FLOAT_EQ(opening.frames[20].position.x, 20.0f);
    EXPECT_EQ(opening.frames[20].target, (RkVec3{0, 1, 0}));
    EXPECT_EQ(opening.frames[20].fov, 50.0f);
    // The "empty" statement becomes cut 1 with no frames.
    EXPECT_TRUE(list.cut(1)->frames.empty());
    EXPECT_EQ(list.cut(2)->fovType, 1u);
    EXPECT_EQ(list.cut(2)->frames.size(), 1u);
    // No key of the Side cut gives a fov, so its frame shows the default of 60.
    EXPECT_EQ(list.cut(2)->frames[0].fov, 60.0f);
}

TEST(CameraListWriter, MistakesAreRefusedWithTheirLine)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // Each message is matched as a substring. Parse errors start with "line N:", and bake errors
    // with the cut's name, its line and the key index.
    const Case cases[] = {
        {"key 0 position 0 0 1 target 0 0 0", "line 1: a key belongs to a cut"},
        {"cut A\nzoom 3", "line 2: \"zoom\" is not a statement"},
        {"cut A\nkey 0 position 0 0 1", "line 2: the first key of a cut needs a position and a target"},
        {"cut A\nkey x position 0 0 1 target 0 0 0", "line 2: a key starts with its frame"},
        {"cut A\nkey 0 position 0 0 target 0 0 0", "line 2: \"position\" takes 3 numbers"},
        {"cut A\nkey 0 position 0 0 1 target 0 0 0 fov wide", "line 2: \"fov\" takes 1 number"},
        {"cut A\nkey 0 position 0 0 1 target 0 0 0 ease bounce", "line 2: \"ease\" takes linear"},
        {"cut A\nkey 0 position 0 0 1 target 0 0 0 tilt 3", "line 2: \"tilt\" is not a key value"},
        {"cut A sideways", "line 1: write \"cut <name>\""},
        {"empty now", "line 1: \"empty\" takes nothing"},
        {"cut A\nkey 5 position 0 0 1 target 0 0 0\nkey 5", "cut A (line 1): key 1: its frame does not come after"},
        {"cut A\nkey 0 position 1 1 1 target 1 1 1", "cut A (line 1): key 0: the camera stands on its target"},
        {"cut A", "cut A (line 1): a cut needs at least one key"},
        {"cut A\nkey 0 position 0 0 1 target 0 0 0\nkey 9999999", "key 1: the cut would be longer"},
    };
    // Every case must fail and contain its expected text.
    for (const Case& c : cases) {
        std::vector<u8> bytes;
        std::string error;
        EXPECT_FALSE(buildCameraList(c.text, bytes, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\n  gave: " << error;
    }
    // 257 "empty" lines go one past the 256-cut limit, and the error is reported on the line of
    // the 257th.
    std::string many;
    for (int i = 0; i < 257; ++i)
        many += "empty\n";
    std::vector<u8> bytes;
    std::string error;
    EXPECT_FALSE(buildCameraList(many, bytes, error));
    EXPECT_NE(error.find("line 257: more than 256 cuts"), std::string::npos) << error;
}

} // namespace
