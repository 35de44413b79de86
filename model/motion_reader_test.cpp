// Damaged motion files fail their load with a message and keep nothing; sound ones load.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/byte_order.h"
#include "model/motion_testing.h"

namespace {

// The damage table relies on this count in its messages: writing 20 as the loop frame expects
// "loop frame 20", and 20 + 1 frames expects "frames of 21".
constexpr u32 kFrames = 20;

// One looping motion: a rotation every frame, a sequence track of two entries.
MotionSource sampleMotion()
{
    MotionSource m;
    m.frameCount = kFrames;
    m.loopFrame = 0;
    m.tracks.push_back(motionTrack(lmt::CH_ROTATION, 1, kFrames, [](f32 f) {
        return quatValue(rkQuatAxisAngle({0, 1, 0}, std::sin(f * 7.1f) * 3));
    }));
    m.sequences[0] = {{1, 5}, {2, 15}};
    return m;
}

// Only place 0 holds the sample motion, so any further places are written as empty, and the later
// test expects motion(1) to be null. EXPECT_TRUE is used because ASSERT macros cannot return from
// a function that returns a value.
std::vector<u8> sampleList(u32 entries = 1)
{
    std::vector<std::optional<MotionSource>> motions(entries);
    motions[0] = sampleMotion();
    std::vector<u8> bytes;
    std::string error;
    EXPECT_TRUE(writeMotionList(motions, {}, bytes, error)) << error;
    return bytes;
}

u32 get(const std::vector<u8>& b, u32 at) { return rkLoadU32(&b[at]); }
void put(std::vector<u8>& b, u32 at, u32 v) { rkStoreU32(&b[at], v); }
// The list's offset table begins at byte 8, so this is the offset of motion 0's record.
u32 record(const std::vector<u8>& b) { return get(b, 8); }
// The byte address of word `w` in motion 0's record.
u32 word(const std::vector<u8>& b, u32 w) { return record(b) + 4 * w; }
// The byte address of motion 0's first track entry.
u32 firstTrack(const std::vector<u8>& b) { return get(b, word(b, lmt::R_TRACKS)); }
u32 sequenceWord(const std::vector<u8>& b, u32 w) { return word(b, lmt::R_SEQUENCE + w); }

// `apply` damages one part of a sound list, and `message` is a substring that lastError() must
// contain afterwards.
struct Damage {
    const char* name;
    void (*apply)(std::vector<u8>&);
    const char* message;
};

// Each entry breaks one check. The key-data cases edit the first track: its word at +8 is the key
// data size and its word at +12 is the key data offset.
const Damage kDamage[] = {
    {"magic", [](std::vector<u8>& b) { b[0] = 'X'; }, "not a motion list"},
    {"version", [](std::vector<u8>& b) { b[4] = 50; }, "version 50"},
    {"truncated table", [](std::vector<u8>& b) { b.resize(9); }, "table of 1 motions"},
    {"record outside", [](std::vector<u8>& b) { put(b, 8, u32(b.size()) - 16); }, "record lies outside"},
    {"loop frame at the count", [](std::vector<u8>& b) { put(b, word(b, lmt::R_LOOP), kFrames); }, "loop frame 20"},
    {"loop frame past the count", [](std::vector<u8>& b) { put(b, word(b, lmt::R_LOOP), 1000); }, "loop frame 1000"},
    {"no frames", [](std::vector<u8>& b) { put(b, word(b, lmt::R_FRAMES), 0); }, "no frames"},
    {"frames beyond the data", [](std::vector<u8>& b) { put(b, word(b, lmt::R_FRAMES), kFrames + 1); },
     "frames of 21"},
    {"short key data", [](std::vector<u8>& b) { put(b, firstTrack(b) + 8, get(b, firstTrack(b) + 8) - 4); },
     "frames of 20"},
    {"key data past the end", [](std::vector<u8>& b) { put(b, firstTrack(b) + 12, u32(b.size()) - 8); },
     "runs past the end"},
    {"track table past the end", [](std::vector<u8>& b) { put(b, word(b, lmt::R_TRACK_COUNT), 0x10000000); },
     "tracks runs past"},
    {"sequence entries past the end",
     [](std::vector<u8>& b) { put(b, sequenceWord(b, lmt::kSequenceCountWord), 0x20000000); }, "entries run past"},
    {"end value not a number",
     [](std::vector<u8>& b) {
         const f32 nan = std::numeric_limits<f32>::quiet_NaN();
         std::memcpy(&b[firstTrack(b) + 16], &nan, 4);
     },
     "not a finite number"},
    {"root not a number",
     [](std::vector<u8>& b) {
         const f32 inf = std::numeric_limits<f32>::infinity();
         std::memcpy(&b[word(b, lmt::R_ROOT_TRANS)], &inf, 4);
     },
     "root movement"},
    // Finite but so large that a difference of two overflows while playing.
    {"end value near the float range",
     [](std::vector<u8>& b) {
         const f32 huge = -3e38f;
         std::memcpy(&b[firstTrack(b) + 16], &huge, 4);
     },
     "not a finite number within"},
    {"root near the float range",
     [](std::vector<u8>& b) {
         const f32 huge = 1.6e37f;
         std::memcpy(&b[word(b, lmt::R_ROOT_TRANS)], &huge, 4);
     },
     "root movement is not a finite number within"},
};

// A good list is loaded into the same object first, so the zero motionCount afterwards shows that
// a failed load also drops motions held from before.
TEST(MotionReader, DamagedListsFailWithAMessageAndKeepNothing)
{
    for (const Damage& d : kDamage) {
        SCOPED_TRACE(d.name);
        std::vector<u8> bytes = sampleList();
        d.apply(bytes);
        // Built without a path, so loadBytes() reports only through lastError() and not to
        // standard error.
        rMotionList list;
        const std::vector<u8> good = sampleList();
        ASSERT_TRUE(list.loadBytes(good.data(), good.size())) << list.lastError();
        EXPECT_FALSE(list.loadBytes(bytes.data(), bytes.size()));
        EXPECT_NE(list.lastError().find(d.message), std::string::npos) << list.lastError();
        EXPECT_EQ(list.motionCount(), 0u);
    }
}

// Every table entry names the same record. The file stays small, but each repeat pays for the
// record and its keys again, until the budget is spent.
TEST(MotionReader, MotionsSharingOneRecordCannotDecodeBeyondTheFile)
{
    // 400 numbers, all naming the one record: each copy would decode its frames again.
    std::vector<u8> bytes = sampleList(400);
    const u32 at = record(bytes);
    for (u32 i = 0; i < 400; ++i)
        put(bytes, 8 + 4 * i, at);
    rMotionList list;
    EXPECT_FALSE(list.loadBytes(bytes.data(), bytes.size()));
    EXPECT_NE(list.lastError().find("more than the file holds"), std::string::npos) << list.lastError();
}

TEST(MotionReader, AZeroRootRotationReadsAsTheIdentity)
{
    // Three places with only the first filled, so a null neighbour and the sequence entries are
    // checked alongside the zeroed rotation.
    std::vector<u8> bytes = sampleList(3);
    for (u32 c = 0; c < 4; ++c)
        put(bytes, word(bytes, lmt::R_ROOT_QUAT + c), 0);
    rMotionList list;
    ASSERT_TRUE(list.loadBytes(bytes.data(), bytes.size())) << list.lastError();
    ASSERT_EQ(list.motionCount(), 3u);
    EXPECT_EQ(list.motion(0)->rootQuat, RkQuat::identity());
    EXPECT_EQ(list.motion(1), nullptr);
    EXPECT_EQ(list.motion(0)->sequences[0].size(), 2u);
}

TEST(MotionReader, MotionFilesRoundTripAndRefuseCountsBeyondTheirData)
{
    MotionSource m = sampleMotion();
    m.rootTrans = {0, 0, 1.5f};
    // The root translation moves 0.075 per frame, so at frame 20 (the end value) z is 20 x 0.075 =
    // 1.5, matching rootTrans.z.
    m.tracks.push_back(motionTrack(lmt::CH_ROOT_TRANSLATION, 0, kFrames, [](f32 f) { return RkVec4(0, 0, f * 0.075f, 0); }));
    std::vector<u8> bytes;
    std::string error;
    ASSERT_TRUE(writeMotionFile(m, {}, bytes, error)) << error;
    rMotion motion;
    ASSERT_TRUE(motion.loadBytes(bytes.data(), bytes.size())) << motion.lastError();
    const MotionData* data = motion.motion(0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->frameCount, kFrames);
    EXPECT_EQ(data->loopFrame, 0);
    EXPECT_EQ(data->rootTrans.z, 1.5f);
    ASSERT_EQ(data->tracks.size(), 2u);
    EXPECT_EQ(data->tracks[1].channel, lmt::CH_ROOT_TRANSLATION);
    EXPECT_NEAR(data->tracks[1].end.z, 1.5f, 1e-6f);

    // The first entry claims more keys than its data holds.
    put(bytes, lmt::kMotHeaderSize + 4, 1000);
    EXPECT_FALSE(motion.loadBytes(bytes.data(), bytes.size()));
    EXPECT_NE(motion.lastError().find("counts 1000 keys"), std::string::npos) << motion.lastError();
    // With the magic changed, the read fails before anything else is looked at, so the message is
    // exactly the magic one.
    bytes[0] = 'L';
    EXPECT_FALSE(motion.loadBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(motion.lastError(), "not a motion file");
}

} // namespace
