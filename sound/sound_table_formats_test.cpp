// The binary forms of the sound tables: each round trips through its encoder and loader with the
// fields where the file layout puts them, and a damaged file of any kind is refused with a reason.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "foundation/byte_order.h"
#include "sound/sound_table_testing.h"

using namespace soundtest;

namespace {

// Helpers that read and write words at a byte offset of an encoded file, so tests can inspect
// fields or damage one in place.
void put32(std::vector<u8>& b, size_t at, u32 v) { rkStoreU32(b.data() + at, v); }
u32 get32(const std::vector<u8>& b, size_t at) { return rkLoadU32(b.data() + at); }
u16 get16(const std::vector<u8>& b, size_t at) { return rkLoadU16(b.data() + at); }

// Parses `bytes` as one of the formats; the reason when it is refused.
using Parse = std::function<bool(const std::vector<u8>&, std::string&)>;

// Each Parse wraps a parser with a throwaway image, so the damage table can run every format
// through the same call and read only the result and the reason.
const Parse kRequest = [](const std::vector<u8>& b, std::string& e) {
    SoundRequestImage i;
    return parseSoundRequestFile(RkBinaryView(b), i, e);
};
const Parse kStream = [](const std::vector<u8>& b, std::string& e) {
    SoundStreamRequestImage i;
    return parseSoundStreamRequestFile(RkBinaryView(b), i, e);
};
const Parse kPackage = [](const std::vector<u8>& b, std::string& e) {
    SoundPackageLayout l;
    return parseSoundPackageFile(RkBinaryView(b), l, e);
};
const Parse kRandom = [](const std::vector<u8>& b, std::string& e) {
    std::vector<SoundRandomEntry> r;
    return parseSoundRandomFile(RkBinaryView(b), r, e);
};
const Parse kCurves = [](const std::vector<u8>& b, std::string& e) {
    SoundCurveSetImage i;
    return parseSoundCurveSetFile(RkBinaryView(b), i, e);
};
const Parse kDirections = [](const std::vector<u8>& b, std::string& e) {
    SoundDirectionalSetImage i;
    return parseSoundDirectionalSetFile(RkBinaryView(b), i, e);
};

} // namespace

TEST(SoundTableFiles, RequestTablesRoundTripWithTheirFieldsInPlace)
{
    const SoundRequestImage image = requestImage();
    const std::vector<u8> bytes = encodeSoundRequestFile(image);
    ASSERT_EQ(get32(bytes, 0), 0x51455253u);
    // The version word reads 15; the damage cases below refuse version 14.
    EXPECT_EQ(get32(bytes, 4), 15u);
    // Entries start after the 52-byte header and are 156 bytes each, so entry 1 begins at 52 +
    // 156.
    const size_t second = 52 + 156; // entry 1
    EXPECT_EQ(get16(bytes, second + 0), 11);
    EXPECT_EQ(bytes[second + 34], 101);                  // mVol
    EXPECT_EQ(s32(get32(bytes, second + 40)), -200);      // mPitchShift
    EXPECT_EQ(s32(get32(bytes, second + 140)), 1);        // package index
    EXPECT_EQ(s32(get32(bytes, second + 144)), 1);        // speaker-set index
    // Words the encoder reserves for run time must come out as zero, whatever the image held.
    EXPECT_EQ(get32(bytes, second + 148), 0u);            // run-time words stay zero
    // Header word 36 holds the speaker table offset, which the encoder pads to a multiple of 16.
    EXPECT_EQ(get32(bytes, 36) % 16, 0u) << "the speaker tables start on 16 bytes";

    SoundRequestImage back;
    std::string error;
    ASSERT_TRUE(parseSoundRequestFile(RkBinaryView(bytes), back, error)) << error;
    EXPECT_EQ(back.packages, image.packages);
    EXPECT_EQ(back.randomTable, image.randomTable);
    EXPECT_EQ(back.entries[2].pan, -1);
    EXPECT_EQ(back.entries[1].freeArea[7], 6999);
    EXPECT_FLOAT_EQ(back.entries[0].dopplerScaler, 0.75f);
    EXPECT_EQ(back.speakers.speakers[1].curve, 1u);
    // Encoding the parsed image must give back the same bytes, so no field is lost or moved on the
    // way through.
    EXPECT_EQ(encodeSoundRequestFile(back), bytes);
}

TEST(SoundTableFiles, EveryOtherFormRoundTrips)
{
    std::string error;
    {
        const std::vector<u8> bytes = encodeSoundStreamRequestFile(streamImage());
        EXPECT_EQ(get32(bytes, 0), 0x51525453u);
        // Header word 36 of a stream table holds the entry offset. Entries are 164 bytes, so entry
        // 1 starts 164 bytes in.
        const size_t entries = get32(bytes, 36);
        EXPECT_EQ(get32(bytes, entries + 164 + 104), 1501u); // mTime of entry 1
        EXPECT_EQ(s32(get32(bytes, entries + 164 + 148)), 1);  // its stream file
        SoundStreamRequestImage back;
        ASSERT_TRUE(parseSoundStreamRequestFile(RkBinaryView(bytes), back, error)) << error;
        EXPECT_EQ(back.files[1].loopEnd, -1);
        EXPECT_EQ(back.entries[1].vol, 119);
        EXPECT_EQ(encodeSoundStreamRequestFile(back), bytes);
    }
    {
        const std::vector<u8> bytes = packageFile(3);
        SoundPackageLayout layout;
        ASSERT_TRUE(parseSoundPackageFile(RkBinaryView(bytes), layout, error)) << error;
        ASSERT_EQ(layout.sources.size(), 3u);
        EXPECT_EQ(layout.programs[2].firstSplit, 2u);
        // Source data is packed back to back: each source begins where the one before ends, and
        // header word 28 points at the first.
        EXPECT_EQ(layout.sources[1].dataAt, layout.sources[0].dataAt + layout.sources[0].dataSize);
        EXPECT_EQ(get32(bytes, 28), layout.sources[0].dataAt) << "the data area starts with source 0";
    }
    {
        const std::vector<u8> bytes = encodeSoundRandomFile(randomEntries());
        // A 16-byte header, then 140 bytes per entry, with no padding.
        EXPECT_EQ(bytes.size(), 16u + 2 * 140);
        EXPECT_EQ(bytes[16 + 140 + 132], 1); // simple mode of entry 1
        std::vector<SoundRandomEntry> back;
        ASSERT_TRUE(parseSoundRandomFile(RkBinaryView(bytes), back, error)) << error;
        EXPECT_EQ(back[1].lastPick, 12u);
        EXPECT_EQ(encodeSoundRandomFile(back), bytes);
    }
    {
        const std::vector<u8> bytes = encodeSoundCurveSetFile(curveSet());
        SoundCurveSetImage back;
        ASSERT_TRUE(parseSoundCurveSetFile(RkBinaryView(bytes), back, error)) << error;
        EXPECT_EQ(back.rows[1].lowFrequency, 0);
        EXPECT_EQ(encodeSoundCurveSetFile(back), bytes);
    }
    {
        const std::vector<u8> bytes = encodeSoundDirectionalSetFile(directionalSet());
        // Pairs are 8 bytes after a 16-byte header. The second word of pair 2 holds all ones when
        // the pair has no curve.
        EXPECT_EQ(get32(bytes, 16 + 2 * 8 + 4), 0xFFFFFFFFu) << "a pair without a curve";
        SoundDirectionalSetImage back;
        ASSERT_TRUE(parseSoundDirectionalSetFile(RkBinaryView(bytes), back, error)) << error;
        EXPECT_EQ(back.pairs[1].curve, 1);
        EXPECT_EQ(encodeSoundDirectionalSetFile(back), bytes);
    }
}

TEST(SoundTableFiles, DamagedFilesAreRefusedWithAReason)
{
    const std::vector<u8> request = encodeSoundRequestFile(requestImage());
    const std::vector<u8> stream = encodeSoundStreamRequestFile(streamImage());
    const std::vector<u8> package = packageFile(2);
    const std::vector<u8> random = encodeSoundRandomFile(randomEntries());
    const std::vector<u8> curves = encodeSoundCurveSetFile(curveSet());
    const std::vector<u8> directions = encodeSoundDirectionalSetFile(directionalSet());
    // The speaker and directional-curve offsets are read from the undamaged request file once, for
    // the damage lambdas that aim at them.
    const size_t speakers = get32(request, 40), dirCurves = get32(request, 44);
    struct Case {
        const char* name;
        const Parse* parse;
        const std::vector<u8>* file;
        std::function<void(std::vector<u8>&)> damage;
        const char* reason;
    };
    // Each case copies a good file, changes one field, and names a substring the refusal's reason
    // must contain. 0x7FC00000 and 0x7F800000 are the IEEE bit patterns of a NaN and of infinity,
    // and both are refused as "not a number". The offsets written as the file size, or past it,
    // point outside the file.
    const Case cases[] = {
        {"request: short", &kRequest, &request, [](auto& b) { b.resize(40); }, "shorter"},
        {"request: magic", &kRequest, &request, [](auto& b) { b[0] = 'X'; }, "SREQ"},
        {"request: version", &kRequest, &request, [](auto& b) { put32(b, 4, 14); }, "version 14"},
        {"request: entry count", &kRequest, &request, [](auto& b) { put32(b, 8, 0x01000000); }, "entries do not fit"},
        {"request: package index", &kRequest, &request, [](auto& b) { put32(b, 52 + 140, 40); }, "package"},
        {"request: largest package index", &kRequest, &request, [](auto& b) { put32(b, 52 + 140, 0x7FFFFFFF); }, "package"},
        {"request: package name", &kRequest, &request, [&](auto& b) { put32(b, get32(b, 28), u32(b.size())); }, "package"},
        {"request: random path", &kRequest, &request, [](auto& b) { put32(b, 32, 0x7FFFFFF0); }, "random table"},
        {"request: speaker set index", &kRequest, &request, [](auto& b) { put32(b, 52 + 156 + 144, 2); }, "speaker set 2"},
        {"request: speaker set count", &kRequest, &request, [](auto& b) { put32(b, 12, 1000); }, "speaker sets"},
        {"request: set's speakers", &kRequest, &request, [&](auto& b) { put32(b, get32(b, 36) + 12 + 8, 3); }, "speaker set 1"},
        {"request: speaker's curve", &kRequest, &request, [&](auto& b) { put32(b, speakers + 24, 2); }, "directional curve 2"},
        {"request: curve's points", &kRequest, &request, [&](auto& b) { put32(b, dirCurves, 3); }, "points"},
        {"request: speaker position", &kRequest, &request, [&](auto& b) { put32(b, speakers, 0x7FC00000); }, "not a number"},
        {"stream: record path", &kStream, &stream, [](auto& b) { put32(b, get32(b, 32), u32(b.size()) + 4); }, "stream file"},
        {"stream: entries", &kStream, &stream, [](auto& b) { put32(b, 36, u32(b.size()) - 10); }, "entries"},
        {"stream: file index", &kStream, &stream, [](auto& b) { put32(b, get32(b, 36) + 148, 2); }, "stream file 2"},
        {"stream: channels", &kStream, &stream, [](auto& b) { put32(b, get32(b, 32) + 12, 3); }, "3 channels"},
        {"stream: absolute path", &kStream, &stream,
         [](auto& b) { b[get32(b, get32(b, 32))] = '/'; }, "not a resource path"},
        {"package: source length", &kPackage, &package, [](auto& b) { put32(b, 32 + 8, get32(b, 32 + 8) + 100000); }, "do not fit"},
        {"package: source header", &kPackage, &package, [](auto& b) { put32(b, 32 + 16, 5); }, "channels"},
        {"package: split's source", &kPackage, &package, [](auto& b) { put32(b, get32(b, 24) + 40, 2); }, "source 2"},
        {"package: program's splits", &kPackage, &package, [](auto& b) { put32(b, get32(b, 20) + 20 + 4, 2); }, "run past"},
        {"package: programs", &kPackage, &package, [](auto& b) { put32(b, 12, 0x10000000); }, "do not fit"},
        {"random: percentages of 0", &kRandom, &random,
         [](auto& b) { put32(b, 16 + 140 + 8 + 3 * 8, 0); }, "add up to 0"},
        {"random: count", &kRandom, &random, [](auto& b) { put32(b, 8, 3); }, "do not fit"},
        {"curves: row's curve", &kCurves, &curves, [](auto& b) { put32(b, 16 + 2, 3); }, "names curve 3"},
        {"curves: curve offset", &kCurves, &curves, [](auto& b) { put32(b, 16 + 3 * 8, u32(b.size()) - 8); }, "does not fit"},
        {"curves: points", &kCurves, &curves, [](auto& b) { put32(b, get32(b, 16 + 3 * 8), 50); }, "does not fit"},
        {"curves: distance", &kCurves, &curves, [](auto& b) { put32(b, get32(b, 16 + 3 * 8) + 4, 0x7F800000); }, "not a number"},
        {"directions: pair offset", &kDirections, &directions, [](auto& b) { put32(b, 16 + 4, 17); }, "not one of"},
        {"directions: points", &kDirections, &directions, [](auto& b) { put32(b, 16 + 3 * 8, 40); }, "do not fit"},
    };
    // The damage works on a copy, so every case starts from an undamaged file whatever the cases
    // before it did.
    for (const Case& c : cases) {
        std::vector<u8> bytes = *c.file;
        c.damage(bytes);
        std::string error;
        EXPECT_FALSE((*c.parse)(bytes, error)) << c.name;
        // The reason is checked as well as the refusal, so a file refused for some other, earlier
        // fault does not pass the case.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}
