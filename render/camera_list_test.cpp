// Camera lists: the file form read back as written, every kind of damage failing its load with a
// message, keyed cuts baked into frames, and the editable form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/memory_stream.h"
#include "render/camera_cut_bake.h"
#include "render/camera_list_format.h"
#include "render/camera_list_xml.h"

namespace {

// Frame f stands at (f, 1, 5) looking at (f, 1, 0), 5 away along -z as an identity orientation
// looks, with a field of view of 40 + f degrees; frame 2 is thus (2, 1, 5) at 42 degrees, as the
// first test checks.
rCameraList::Cut straightCut(u32 frames, u32 fovType = 0)
{
    rCameraList::Cut cut;
    cut.fovType = fovType;
    for (u32 f = 0; f < frames; ++f)
        cut.frames.push_back({{f32(f), 1, 5}, {f32(f), 1, 0}, {}, 40.0f + f32(f)});
    return cut;
}

// A failed encode is recorded as a test failure, but the bytes written so far are still returned.
std::vector<u8> encoded(const rCameraList& list)
{
    RkMemoryStream out;
    EXPECT_TRUE(list.encode(out));
    return {out.data(), out.data() + out.getSize()};
}

// Two cuts, three frames and an empty one: the record at 16, the arrays from 44 (positions 44,
// targets 80, orientations 116, fields of view 164), 176 bytes in all.
std::vector<u8> sampleFile()
{
    rCameraList list;
    // The default-constructed second cut has no frames, so its table entry at byte 12 holds 0 and
    // it adds no record or arrays.
    std::vector<rCameraList::Cut> cuts{straightCut(3), {}};
    EXPECT_TRUE(list.setCuts(cuts)) << list.lastError();
    return encoded(list);
}

// Writes v little-endian, as the format stores every number; at + 4 must not exceed the size,
// since indexing is unchecked.
void put32(std::vector<u8>& b, size_t at, u32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = u8(v >> (8 * i));
}

bool loads(const std::vector<u8>& bytes, rCameraList& list)
{
    RkMemoryStream in(bytes.data(), bytes.size());
    return list.load(in);
}

TEST(CameraList, TheFileFormReadsBackAsWritten)
{
    const std::vector<u8> bytes = sampleFile();
    ASSERT_EQ(bytes.size(), 176u);
    // Magic "LCM" and its zero byte, then version 1 and a cut count of 2, each little-endian.
    EXPECT_EQ(std::memcmp(bytes.data(), "LCM\0\1\0\2\0", 8), 0);
    rCameraList list;
    ASSERT_TRUE(loads(bytes, list)) << list.lastError();
    ASSERT_EQ(list.cutCount(), 2u);
    const rCameraList::Cut* cut = list.cut(0);
    ASSERT_NE(cut, nullptr);
    ASSERT_EQ(cut->frames.size(), 3u);
    EXPECT_EQ(cut->frames[2].position, (RkVec3{2, 1, 5}));
    EXPECT_EQ(cut->frames[2].target, (RkVec3{2, 1, 0}));
    EXPECT_EQ(cut->frames[2].fov, 42.0f);
    EXPECT_EQ(cut->frames[2].orientation, RkQuat{});
    EXPECT_TRUE(list.cut(1)->frames.empty()); // written with offset 0
    // An index past the last cut gives null rather than failing.
    EXPECT_EQ(list.cut(2), nullptr);
}

TEST(CameraList, DamagedFilesFailTheirLoadWithAMessage)
{
    // A quiet NaN's bits, written over a position to test the check for finite numbers.
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    u32 nanBits;
    std::memcpy(&nanBits, &nan, 4);
    struct Case {
        const char* what;
        // The NaN bits come in as a parameter because the cases are plain function pointers, whose
        // lambdas cannot capture.
        void (*damage)(std::vector<u8>& b, u32 nanBits);
        // Part of the expected lastError, matched with find, so the full message may say more.
        const char* message;
    };
    // Offsets are into sampleFile(): the table at 8 (cut 0 at 16, cut 1 at 0), the frame count at
    // 16 and the array offsets at 28 to 40. Bytes 6 and 7 set to 1 make 257 cuts; 100 cuts need a
    // 400-byte table; a record at 160 ends at 188 and 100 positions from 44 end at 1244, all past
    // 176. 0xFFFFFFF0 + 28 and 0xFFFFFFFC + 12 would wrap to 12 and 8 in 32 bits. Byte 48 is frame
    // 0's y; 116 + 16 + 12 is frame 1's w, zeroing an identity.
    const Case cases[] = {
        {"cut short in the header", [](std::vector<u8>& b, u32) { b.resize(6); }, "not a camera list"},
        {"another magic", [](std::vector<u8>& b, u32) { b[0] = 'X'; }, "not a camera list"},
        {"another version", [](std::vector<u8>& b, u32) { b[4] = 2; }, "version 2 cannot be read"},
        {"too many cuts", [](std::vector<u8>& b, u32) { b[6] = 1, b[7] = 1; }, "257 cuts, more than 256"},
        {"a cut table past the end", [](std::vector<u8>& b, u32) { b[6] = 100; }, "table of 100 cuts runs past"},
        {"a record past the end", [](std::vector<u8>& b, u32) { put32(b, 8, 160); }, "cut 0: its record lies outside"},
        {"a record offset beyond 32 bits of file", [](std::vector<u8>& b, u32) { put32(b, 12, 0xFFFFFFF0u); },
         "cut 1: its record lies outside"},
        {"a cut with no frames", [](std::vector<u8>& b, u32) { put32(b, 16, 0); }, "cut 0: it has no frames"},
        {"more frames than the arrays hold", [](std::vector<u8>& b, u32) { put32(b, 16, 100); },
         "its array of positions runs past"},
        {"a frame count beyond any camera list", [](std::vector<u8>& b, u32) { put32(b, 16, 0xFFFFFFFFu); },
         "frames, more than"},
        {"an orientation array past the end", [](std::vector<u8>& b, u32) { put32(b, 36, 170); },
         "its array of orientations runs past"},
        {"a field-of-view array past the end", [](std::vector<u8>& b, u32) { put32(b, 40, 0xFFFFFFFCu); },
         "its array of fields of view runs past"},
        {"a position that is not a number", [](std::vector<u8>& b, u32 n) { put32(b, 48, n); },
         "cut 0, frame 0: a value is not a finite number"},
        {"an orientation of no length", [](std::vector<u8>& b, u32) { put32(b, 116 + 16 + 12, 0); },
         "cut 0, frame 1: the orientation is not a rotation"},
    };
    // Each case damages a fresh copy of the sample, and a failed load must leave no cuts.
    for (const Case& c : cases) {
        std::vector<u8> bytes = sampleFile();
        c.damage(bytes, nanBits);
        rCameraList list;
        EXPECT_FALSE(loads(bytes, list)) << c.what;
        EXPECT_NE(list.lastError().find(c.message), std::string::npos) << c.what << ": " << list.lastError();
        EXPECT_EQ(list.cutCount(), 0u) << c.what;
    }
    // A list that failed keeps nothing of a list it held before.
    rCameraList list;
    ASSERT_TRUE(loads(sampleFile(), list));
    // Six bytes stop inside the header.
    EXPECT_FALSE(loads({'L', 'C', 'M', 0, 1, 0}, list));
    EXPECT_EQ(list.cutCount(), 0u);
}

TEST(CameraList, KeyedCutsBakeOneFrameAPerKeyEasing)
{
    // Keys at frames 0 and 4 bake into frames 0 to 4, the last key's frame plus one: x runs 0 to
    // 4, roll 0 to 90 degrees and field of view 40 to 60.
    std::vector<CameraCutKey> keys(2);
    keys[0] = {0, {0, 0, 10}, {0, 0, 0}, 0, 40, CameraEase::Linear};
    keys[1] = {4, {4, 0, 10}, {4, 0, 0}, 90, 60, CameraEase::Linear};
    rCameraList::Cut cut;
    std::string error;
    ASSERT_TRUE(rkBakeCameraCut(keys, 1, cut, error)) << error;
    ASSERT_EQ(cut.frames.size(), 5u);
    EXPECT_EQ(cut.fovType, 1u);
    // A quarter of the way, linear: x = 0 + 4 x 1/4 = 1; halfway, the field of view is 40 + 20 / 2
    // = 50.
    EXPECT_FLOAT_EQ(cut.frames[1].position.x, 1.0f);
    EXPECT_FLOAT_EQ(cut.frames[2].fov, 50.0f);
    // Rolled by 45 degrees halfway: up turns towards the right (+x).
    const RkVec3 up = rkRotate({0, 1, 0}, cut.frames[2].orientation);
    EXPECT_NEAR(up.x, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(up.y, std::sqrt(0.5f), 1e-5f);
    // The roll turns only about the view axis, so the camera still looks down -z.
    const RkVec3 ahead = rkRotate({0, 0, -1}, cut.frames[2].orientation);
    EXPECT_NEAR(ahead.z, -1.0f, 1e-5f);

    // The eases, halfway.
    struct Ease {
        CameraEase ease;
        f32 half;
    };
    // Each ease is set on key 0, so it shapes the segment from key 0 to key 1. At frame 2, half
    // time, In has covered a quarter of the 4 units, Out three quarters, Linear and InOut half,
    // and Step still holds key 0's value. Every ease ends on key 1's value at frame 4.
    for (Ease e : {Ease{CameraEase::Linear, 2}, Ease{CameraEase::In, 1}, Ease{CameraEase::Out, 3},
                   Ease{CameraEase::InOut, 2}, Ease{CameraEase::Step, 0}}) {
        keys[0].ease = e.ease;
        ASSERT_TRUE(rkBakeCameraCut(keys, 0, cut, error));
        EXPECT_NEAR(cut.frames[2].position.x, e.half, 1e-5f) << rkCameraEaseName(e.ease);
        EXPECT_EQ(cut.frames[4].position.x, 4.0f) << rkCameraEaseName(e.ease);
    }

    // Keys that cannot make a cut.
    struct Bad {
        const char* what;
        std::vector<CameraCutKey> keys;
        const char* message;
    };
    // Swapped keys put frame 4 before frame 0; the NaN fills the roll; a key on frame kMaxFrames
    // would make kMaxFrames + 1 frames.
    const Bad bad[] = {
        {"no key", {}, "at least one key"},
        {"frames out of order", {keys[1], keys[0]}, "key 1: its frame does not come after"},
        {"an eye on its target", {{0, {1, 1, 1}, {1, 1, 1}}}, "key 0: the camera stands on its target"},
        {"a value that is not a number", {{0, {0, 0, 1}, {0, 0, 0}, std::numeric_limits<f32>::quiet_NaN()}},
         "key 0: a value is not a finite number"},
        {"a cut too long", {{lcm::kMaxFrames, {0, 0, 1}, {0, 0, 0}}}, "longer than the longest"},
    };
    for (const Bad& b : bad) {
        EXPECT_FALSE(rkBakeCameraCut(b.keys, 0, cut, error)) << b.what;
        EXPECT_NE(error.find(b.message), std::string::npos) << b.what << ": " << error;
    }
}

TEST(CameraList, TheEditableFormSavesLoadsAndConvertsToTheFileForm)
{
    rCameraListXml list;
    // Opening keys frames 0 and 30, so it bakes 31 frames; Unused has a motion without keys and
    // bakes an empty cut; Side has one key at frame 0 and a horizontal field of view.
    rCameraListXml::CameraMotion* opening = list.addCamera("Opening");
    opening->addKey({0, {0, 1.6f, 6}, {0, 1, 0}, 0, 50, CameraEase::InOut});
    opening->addKey({30, {3, 2, 4}, {0, 1, 0}, 8, 40, CameraEase::Linear});
    list.addCamera("Unused");
    list.addCamera("Side", 1)->addKey({0, {-3, 1, 0}, {0, 1, 0}, 0, 80, CameraEase::Step});
    ASSERT_TRUE(list.rebuild()) << list.lastError();
    ASSERT_EQ(list.cutCount(), 3u);
    EXPECT_EQ(list.cut(0)->frames.size(), 31u);
    EXPECT_TRUE(list.cut(1)->frames.empty());
    EXPECT_EQ(list.cut(2)->fovType, 1u);
    // FrameNum comes from the entry's last key, 30 + 1, not from the baked cut.
    EXPECT_EQ(rkCast<rCameraListXml::CameraInfo>(list.mCameraList[0])->frameNum(), 31u);

    RkMemoryStream text;
    ASSERT_TRUE(list.save(text));
    const std::string saved(reinterpret_cast<const char*>(text.data()), text.getSize());
    EXPECT_NE(saved.find("name=\"CameraList\""), std::string::npos);
    rCameraListXml again;
    RkMemoryStream in(text.data(), text.getSize());
    // Loading the saved text bakes its cuts again.
    ASSERT_TRUE(again.load(in)) << again.lastError();
    ASSERT_EQ(again.cutCount(), 3u);

    RkMemoryStream binary;
    ASSERT_TRUE(again.convert(binary));
    rCameraList native;
    RkMemoryStream nativeIn(binary.data(), binary.getSize());
    ASSERT_TRUE(native.load(nativeIn)) << native.lastError();
    ASSERT_EQ(native.cutCount(), 3u);
    // Exact equality: saving to text, loading, baking again, encoding and decoding must keep every
    // baked value bit for bit.
    for (u32 f = 0; f < 31; ++f) {
        const rCameraList::Frame &a = list.cut(0)->frames[f], &b = native.cut(0)->frames[f];
        EXPECT_EQ(a.position, b.position);
        EXPECT_EQ(a.orientation, b.orientation);
        EXPECT_EQ(a.fov, b.fov);
    }

    // An entry that cannot be baked fails the rebuild and leaves the cuts as they were.
    rkCast<rCameraListXml::CameraKey>(opening->mKeys[1])->mEase = "bounce";
    EXPECT_FALSE(list.rebuild());
    EXPECT_NE(list.lastError().find("camera 0 (Opening): key 1: unknown ease \"bounce\""), std::string::npos)
        << list.lastError();
    // The three cuts baked before the edit remain.
    EXPECT_EQ(list.cutCount(), 3u);
    // A text that is not a camera list fails its load.
    rCameraListXml broken;
    // Well-formed, but the root's type is not this class.
    const char junk[] = "<class name=\"CameraList\" type=\"rScheduler\" id=\"0\"/>";
    RkMemoryStream junkIn(junk, sizeof junk - 1);
    EXPECT_FALSE(broken.load(junkIn));
    EXPECT_EQ(broken.cutCount(), 0u);
    // A list count far beyond the entries written is refused before anything is sized by it.
    std::string inflated = saved;
    const size_t count = inflated.find("count=\"3\"");
    ASSERT_NE(count, std::string::npos);
    // count="3" is nine characters and belongs to the mCameraList array; the replacement claims
    // 366666666 entries.
    inflated.replace(count, 9, "count=\"366666666\"");
    rCameraListXml greedy;
    RkMemoryStream greedyIn(inflated.data(), inflated.size());
    EXPECT_FALSE(greedy.load(greedyIn));
    EXPECT_NE(greedy.lastError().find("cannot hold 366666666 elements"), std::string::npos) << greedy.lastError();
    EXPECT_EQ(greedy.cutCount(), 0u);
}

} // namespace
