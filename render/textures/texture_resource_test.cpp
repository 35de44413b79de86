// The "TEX" loader on the null device: what a load makes, the detail skip, and damaged files.
// Device textures a failed load made and dropped would show as leaks.
#include "render/textures/texture_resource.h"

#include <cstring>
#include <filesystem>

#include "foundation/temp_folder_testing.h"
#include "render/textures/texture_testing.h"
#include "resource/resource_system.h"

namespace {

using namespace textest;
using TextureLoadTest = NullTextureTest;

// Writes `value` little-endian over the four bytes from `at`, the way the loader reads it, so
// 12345 becomes 39 30 00 00 in hex.
void putU32(std::vector<u8>& bytes, size_t at, u32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = u8(value >> (8 * i));
}

TEST(TextureDetailSkip, DropsUpToTwoLevelsAndKeepsAtLeastEight)
{
    // Each row gives levels, detail, bias and the expected skip. The rows fit detail + 2 − bias,
    // held between 0 and 2 and cut so that at least 8 levels stay. For example, 12 levels at
    // detail 2 and bias 3 give 1, and 9 levels at detail 2 can lose only 1.
    struct Case {
        u32 levels, detail, bias, skip;
    } cases[] = {
        {10, 2, 2, 2}, // LOW at the default bias: 512 x 512 becomes 128 x 128
        {10, 1, 2, 1}, // MEDIUM
        {10, 0, 2, 0}, // HIGH
        {9, 2, 2, 1},  // never fewer than 8 levels
        {8, 2, 2, 0},  // 8 or fewer levels are never reduced
        {3, 2, 0, 0},
        {12, 2, 0, 2}, // the skip stops at two
        {12, 2, 3, 1}, // a higher bias keeps more
        {12, 2, 4, 0},
        {12, 0, 4, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rdDetailSkip(c.levels, c.detail, c.bias), c.skip) << c.levels << " " << c.detail << " " << c.bias;
}

TEST_F(TextureLoadTest, DetailChoiceDropsTopLevels)
{
    // Rows give the detail, then the file's square size and level count, then the size and level
    // count the device texture should get. At detail 2, a 512 file of 10 levels loses 2 (512 → 256
    // → 128) and keeps 8. A 128 file of 8 levels is already at the floor and keeps all of them.
    struct Case {
        u32 detail;
        u32 size, levels; // of the file
        u32 madeSize, madeLevels;
    } cases[] = {
        {2, 512, 10, 128, 8},
        {1, 512, 10, 256, 9},
        {0, 512, 10, 512, 10},
        {2, 128, 8, 128, 8},
    };
    for (const Case& c : cases) {
        // Each row sets the detail before its own load, so that load sees the row's choice.
        host->setTextureDetail(c.detail);
        TextureImage image = patterned(tex::KIND_2D, RdFormat::A8, c.size, c.size, 1, c.levels);
        rTexture texture;
        ASSERT_TRUE(load(texture, written(image))) << texture.lastError();
        EXPECT_EQ(texture.width(), c.madeSize);
        EXPECT_EQ(texture.height(), c.madeSize);
        EXPECT_EQ(texture.levelCount(), c.madeLevels);
        EXPECT_EQ(texture.skippedLevels(), c.levels - c.madeLevels);
        // The texel size stays that of the file's top level: 1/512 even when only 128 x 128 is
        // made.
        EXPECT_FLOAT_EQ(texture.texelSize()[0], 1.0f / f32(c.size)); // of the file's top level
        // The kept levels are the file's lower ones.
        const u32 skip = c.levels - c.madeLevels;
        // The pattern adds 31 per level to every byte, so device level 0 matches only file level
        // `skip`. A load that kept the top levels instead would differ here.
        const RdLevelLayout layout = texture.deviceTexture()->levelLayout(0);
        EXPECT_EQ(std::memcmp(texture.deviceTexture()->levelContents(0), image.data[skip].data(), size_t(layout.size)), 0);
    }
}

TEST_F(TextureLoadTest, ResourceQualityBiasesTheDetailSkip)
{
    // The file goes through the resource system from a temporary native folder, so the request's
    // quality reaches the load. The plain request uses quality 2, no bias, and drops 2 of 10
    // levels down to 128. REQ_QUALITY4 brings the skip to 0 and keeps 512.
    TestTempFolder root;
    std::filesystem::create_directories(root / "nativePC");
    const std::vector<u8> file = written(patterned(tex::KIND_2D, RdFormat::L8, 512, 512, 1, 10));
    root.write("nativePC/big.tex", std::string(file.begin(), file.end()));
    sResource system(root.path().c_str());
    host->setTextureDetail(2);
    auto* plain = system.get<rTexture>("big");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->width(), 128u); // quality 2 is no bias
    system.release(plain);
    auto* favoured = system.get<rTexture>("big", sResource::REQ_LOAD | sResource::REQ_QUALITY4);
    ASSERT_NE(favoured, nullptr);
    EXPECT_EQ(favoured->width(), 512u);
    system.release(favoured);
}

TEST_F(TextureLoadTest, EncodingTwoMeansNothingWithAUnitRange)
{
    // Encode 2 with range (1, 0.5, 0.5, 1) should load as encode 0. The same encode keeps 2 when
    // the range differs from (1, 1, 1, 1) in the first or last value, and encode 3 stays 3 even at
    // (1, 1, 1, 1). In every row the range reads back unchanged.
    struct Case {
        u8 encode;
        f32 range[4];
        u8 loaded;
    } cases[] = {
        {2, {1, 0.5f, 0.5f, 1}, 0},
        {2, {2, 1, 1, 1}, 2},
        {2, {1, 1, 1, 0.5f}, 2},
        {3, {1, 1, 1, 1}, 3},
    };
    for (const Case& c : cases) {
        TextureImage image = patterned(tex::KIND_2D, RdFormat::A8R8G8B8, 4, 4, 1, 1);
        image.encode = c.encode;
        std::memcpy(image.range, c.range, sizeof image.range);
        rTexture texture;
        ASSERT_TRUE(load(texture, written(image))) << texture.lastError();
        EXPECT_EQ(texture.encode(), c.loaded);
        EXPECT_EQ(std::memcmp(texture.range(), c.range, sizeof c.range), 0);
    }
}

TEST_F(TextureLoadTest, UnloadGivesTheDeviceTextureBackThroughTheHost)
{
    // This host counts its releases while still releasing the reference it is handed.
    struct CountingHost : FixedTextureHost {
        using FixedTextureHost::FixedTextureHost;
        void releaseTexture(RdTexture* texture) override
        {
            ++released;
            texture->release();
        }
        int released = 0;
    } counting(device.get());
    TextureHost::install(&counting);
    rTexture texture;
    ASSERT_TRUE(load(texture, written(patterned(tex::KIND_CUBE, RdFormat::A8R8G8B8, 8, 8))));
    RdTexture* made = texture.deviceTexture();
    // An extra reference keeps the device texture alive past unload, so its count can still be
    // checked.
    made->addRef();
    texture.unload();
    EXPECT_EQ(counting.released, 1);
    EXPECT_EQ(texture.deviceTexture(), nullptr);
    EXPECT_EQ(made->refCount(), 1); // only the test's own
    made->release();
    // `counting` ends with this test body, so the fixture's host is put back before it is
    // destroyed.
    TextureHost::install(host.get());
}

TEST_F(TextureLoadTest, LoadFailsWithoutADevice)
{
    // With no host installed there is no device to make the texture on.
    TextureHost::install(nullptr);
    rTexture texture;
    EXPECT_FALSE(load(texture, written(patterned(tex::KIND_2D, RdFormat::A8, 4, 4))));
    EXPECT_NE(texture.lastError().find("no graphics device"), std::string::npos);
}

TEST_F(TextureLoadTest, RefusedDeviceTextureFailsTheLoad)
{
    // The null device is told to refuse a create with OutOfVideoMemory. The message should carry
    // that result's Direct3D name.
    device->failCreate(1, RdResult::OutOfVideoMemory);
    rTexture texture;
    EXPECT_FALSE(load(texture, written(patterned(tex::KIND_2D, RdFormat::A8, 4, 4))));
    EXPECT_NE(texture.lastError().find("D3DERR_OUTOFVIDEOMEMORY"), std::string::npos) << texture.lastError();
}

// A good 2D file (8 x 8 A8R8G8B8, 4 levels) changed in one place at a time.
TEST_F(TextureLoadTest, MalformedFilesFailWithAClearMessageAndLeaveNothing)
{
    // The good file is 8 x 8 with a full chain of 4 levels (8, 4, 2, 1). The 4 x 4 cube has 3
    // levels per face.
    const std::vector<u8> good = written(patterned(tex::KIND_2D, RdFormat::A8R8G8B8, 8, 8));
    const std::vector<u8> cube = written(patterned(tex::KIND_CUBE, RdFormat::A8R8G8B8, 4, 4));
    const std::vector<u8> volume = written(patterned(tex::KIND_VOLUME, RdFormat::A8, 4, 4, 4));
    // Level offsets follow the header, one 4-byte entry per level: table + 4 is level 1 and table
    // + 12 is level 3. In the cube they follow the lighting block, face by face, so entry 14 is
    // face 4, level 2 (4 × 3 + 2).
    const size_t table = tex::kHeaderSize;
    using Change = void (*)(std::vector<u8>&);
    struct Case {
        const char* what;
        const std::vector<u8>* base;
        Change change;
        const char* message;
    } cases[] = {
        {"magic", &good, [](std::vector<u8>& b) { b[0] = 'X'; }, "not a TEX file"},
        {"version", &good, [](std::vector<u8>& b) { b[4] = 111; }, "version 111"},
        {"kind 0", &good, [](std::vector<u8>& b) { b[6] = 0x00; }, "kind 0"},
        {"kind 5", &good, [](std::vector<u8>& b) { b[6] = 0x05; }, "kind 5"},
        {"1D of height 8", &good, [](std::vector<u8>& b) { b[6] = 0x01; }, "1 texel high"},
        {"2D with 6 faces", &good, [](std::vector<u8>& b) { b[9] = 6; }, "1 face, not 6"},
        {"cube with 1 face", &cube, [](std::vector<u8>& b) { b[9] = 1; }, "6 faces, not 1"},
        {"cube not square", &cube, [](std::vector<u8>& b) { b[14] = 2; }, "square"},
        {"width 0", &good, [](std::vector<u8>& b) { b[12] = 0; }, "empty"},
        {"height 0", &good, [](std::vector<u8>& b) { b[14] = 0; }, "empty"},
        {"2D 3 deep", &good, [](std::vector<u8>& b) { b[16] = 3; }, "cannot be 3 deep"},
        {"volume 0 deep", &volume, [](std::vector<u8>& b) { b[16] = 0; }, "cannot be 0 deep"},
        {"no levels", &good, [](std::vector<u8>& b) { b[8] = 0; }, "no levels"},
        {"more levels than a chain", &good, [](std::vector<u8>& b) { b[8] = 5; }, "more than the 4"},
        {"unknown format", &good, [](std::vector<u8>& b) { putU32(b, 20, 12345); }, "format 12345"},
        {"R8G8B8", &good, [](std::vector<u8>& b) { putU32(b, 20, 20); }, "format R8G8B8"},
        {"depth format", &good, [](std::vector<u8>& b) { putU32(b, 20, u32(RdFormat::D16)); }, "D16 holds no colour"},
        {"index format", &good, [](std::vector<u8>& b) { putU32(b, 20, u32(RdFormat::Index16)); }, "no colour"},
        {"DXT volume", &volume, [](std::vector<u8>& b) { putU32(b, 20, u32(RdFormat::DXT1)); }, "block-compressed"},
        {"offset past the end", &good, [](std::vector<u8>& b) { putU32(b, table + 4, u32(b.size())); },
         "level 1 of face 0"},
        {"offset into the table", &good, [](std::vector<u8>& b) { putU32(b, table, 0); }, "level 0 of face 0"},
        {"huge offset", &good, [](std::vector<u8>& b) { putU32(b, table + 12, 0xFFFFFFFFu); }, "level 3"},
        {"cube face offset", &cube, [](std::vector<u8>& b) { putU32(b, table + tex::kLightingSize + 4 * 14, 0x7FFFFFFF); },
         "face 4"},
        {"last level cut short", &good, [](std::vector<u8>& b) { b.pop_back(); }, "does not lie inside"},
        {"table cut short", &good, [](std::vector<u8>& b) { b.resize(tex::kHeaderSize + 6); }, "offset table"},
        {"cube lighting cut short", &cube, [](std::vector<u8>& b) { b.resize(tex::kHeaderSize + 50); }, "offset table"},
        {"header cut short", &good, [](std::vector<u8>& b) { b.resize(39); }, "too short"},
        {"empty", &good, [](std::vector<u8>& b) { b.clear(); }, "too short"},
    };
    for (const Case& c : cases) {
        // Each row starts from a fresh copy of its base, so only that row's one change is tried.
        std::vector<u8> bytes = *c.base;
        c.change(bytes);
        rTexture texture;
        EXPECT_FALSE(load(texture, bytes)) << c.what;
        EXPECT_NE(texture.lastError().find(c.message), std::string::npos) << c.what << ": " << texture.lastError();
        EXPECT_EQ(texture.deviceTexture(), nullptr) << c.what;
    }
}

TEST_F(TextureLoadTest, ReloadReplacesTheEarlierTexture)
{
    // A second load gives the first device texture back, which leaves the test's extra reference
    // as the only one. A failed load afterwards clears the kind and the device texture instead of
    // keeping the volume.
    rTexture texture;
    ASSERT_TRUE(load(texture, written(patterned(tex::KIND_2D, RdFormat::A8, 16, 16))));
    RdTexture* first = texture.deviceTexture();
    first->addRef();
    ASSERT_TRUE(load(texture, written(patterned(tex::KIND_VOLUME, RdFormat::L8, 4, 4, 2))));
    EXPECT_EQ(texture.kind(), tex::KIND_VOLUME);
    EXPECT_EQ(first->refCount(), 1);
    first->release();
    std::vector<u8> broken = written(patterned(tex::KIND_2D, RdFormat::A8, 4, 4));
    broken[0] = 0;
    EXPECT_FALSE(load(texture, broken));
    EXPECT_EQ(texture.kind(), 0);
    EXPECT_EQ(texture.deviceTexture(), nullptr);
}

} // namespace
