// Textures loaded from writer-made files on the OpenGL device: every colour format the driver
// takes, read back texel by texel through a shader into a float target, and the faces, slices and
// texels of cube, volume and 1D textures where the file puts them.
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string_view>

#include "foundation/memory_stream.h"
#include "render/gl/gl_scene_testing.h"
#include "render/textures/texture_host.h"
#include "render/textures/texture_resource.h"
#include "tools/dxt_test_decoder.h"
#include "tools/texture_writer.h"

namespace {

using namespace gltest;

// Reads the level given in rdPC[0].x with texelFetch, so no filtering or sampler state applies. A
// pixel centre at x + 0.5 gets texture coordinate (x + 0.5) / width, which maps back to texel x;
// the min clamps the right edge.
const char* kFetchShader = R"(
layout(binding = 0) uniform sampler2D s0;
in vec4 vColor;
in vec4 vTex;
void main()
{
    int lod = int(rdPC[0].x);
    ivec2 size = textureSize(s0, lod);
    rdColor0 = texelFetch(s0, min(ivec2(vTex.xy * vec2(size)), size - 1), lod);
}
)";

// How a shader sees one texel of a format: which bits hold which channel. Channels a format lacks
// read 1, except the colour of A8, which reads 0; 'l' (luminance) fills red, green and blue.
enum class Encoding { Unorm, Snorm, Float, Block };
// shift is a bit offset from the texel's first byte, and bits is the width of that channel.
struct Field {
    char channel;
    u8 shift, bits;
};
// Block formats leave fields empty; the DXT decoder supplies their texels.
struct Expectation {
    RdFormat format;
    Encoding encoding;
    std::vector<Field> fields;
};

// 29 entries, one for each colour format the test requires.
const Expectation kExpectations[] = {
    {RdFormat::A8R8G8B8, Encoding::Unorm, {{'b', 0, 8}, {'g', 8, 8}, {'r', 16, 8}, {'a', 24, 8}}},
    {RdFormat::X8R8G8B8, Encoding::Unorm, {{'b', 0, 8}, {'g', 8, 8}, {'r', 16, 8}}},
    {RdFormat::R5G6B5, Encoding::Unorm, {{'b', 0, 5}, {'g', 5, 6}, {'r', 11, 5}}},
    {RdFormat::X1R5G5B5, Encoding::Unorm, {{'b', 0, 5}, {'g', 5, 5}, {'r', 10, 5}}},
    {RdFormat::A1R5G5B5, Encoding::Unorm, {{'b', 0, 5}, {'g', 5, 5}, {'r', 10, 5}, {'a', 15, 1}}},
    {RdFormat::A4R4G4B4, Encoding::Unorm, {{'b', 0, 4}, {'g', 4, 4}, {'r', 8, 4}, {'a', 12, 4}}},
    {RdFormat::A8, Encoding::Unorm, {{'a', 0, 8}}},
    {RdFormat::A2B10G10R10, Encoding::Unorm, {{'r', 0, 10}, {'g', 10, 10}, {'b', 20, 10}, {'a', 30, 2}}},
    {RdFormat::A8B8G8R8, Encoding::Unorm, {{'r', 0, 8}, {'g', 8, 8}, {'b', 16, 8}, {'a', 24, 8}}},
    {RdFormat::X8B8G8R8, Encoding::Unorm, {{'r', 0, 8}, {'g', 8, 8}, {'b', 16, 8}}},
    {RdFormat::G16R16, Encoding::Unorm, {{'r', 0, 16}, {'g', 16, 16}}},
    {RdFormat::A2R10G10B10, Encoding::Unorm, {{'b', 0, 10}, {'g', 10, 10}, {'r', 20, 10}, {'a', 30, 2}}},
    {RdFormat::A16B16G16R16, Encoding::Unorm, {{'r', 0, 16}, {'g', 16, 16}, {'b', 32, 16}, {'a', 48, 16}}},
    {RdFormat::L8, Encoding::Unorm, {{'l', 0, 8}}},
    {RdFormat::A8L8, Encoding::Unorm, {{'l', 0, 8}, {'a', 8, 8}}},
    {RdFormat::V8U8, Encoding::Snorm, {{'r', 0, 8}, {'g', 8, 8}}},
    {RdFormat::Q8W8V8U8, Encoding::Snorm, {{'r', 0, 8}, {'g', 8, 8}, {'b', 16, 8}, {'a', 24, 8}}},
    {RdFormat::V16U16, Encoding::Snorm, {{'r', 0, 16}, {'g', 16, 16}}},
    {RdFormat::L16, Encoding::Unorm, {{'l', 0, 16}}},
    {RdFormat::Q16W16V16U16, Encoding::Snorm, {{'r', 0, 16}, {'g', 16, 16}, {'b', 32, 16}, {'a', 48, 16}}},
    {RdFormat::R16F, Encoding::Float, {{'r', 0, 16}}},
    {RdFormat::G16R16F, Encoding::Float, {{'r', 0, 16}, {'g', 16, 16}}},
    {RdFormat::A16B16G16R16F, Encoding::Float, {{'r', 0, 16}, {'g', 16, 16}, {'b', 32, 16}, {'a', 48, 16}}},
    {RdFormat::R32F, Encoding::Float, {{'r', 0, 32}}},
    {RdFormat::G32R32F, Encoding::Float, {{'r', 0, 32}, {'g', 32, 32}}},
    {RdFormat::A32B32G32R32F, Encoding::Float, {{'r', 0, 32}, {'g', 32, 32}, {'b', 64, 32}, {'a', 96, 32}}},
    {RdFormat::DXT1, Encoding::Block, {}},
    {RdFormat::DXT3, Encoding::Block, {}},
    {RdFormat::DXT5, Encoding::Block, {}},
};

// Returns null for a format without an entry, which the test reports as a failure.
const Expectation* expectationOf(RdFormat format)
{
    for (const Expectation& e : kExpectations)
        if (e.format == format)
            return &e;
    return nullptr;
}

// Reads bits least-significant first across bytes: for example R5G6B5 red, at shift 11 and 5 bits,
// comes from bits 3..7 of byte 1.
u64 bitsAt(const u8* texel, u32 shift, u32 bits)
{
    u64 value = 0;
    for (u32 i = 0; i < bits; ++i)
        value |= u64(texel[(shift + i) / 8] >> ((shift + i) % 8) & 1) << i;
    return value;
}

// Covers zero and normal exponents only, which are all randomLevel writes. For example exponent 15
// with mantissa 0 gives 1024 * 2^-10 = 1.
f32 halfToFloat(u32 h)
{
    const u32 sign = h >> 15, exponent = h >> 10 & 31, mantissa = h & 1023;
    const f32 magnitude = exponent == 0 ? std::ldexp(f32(mantissa), -24)
                                        : std::ldexp(f32(mantissa | 1024), int(exponent) - 25);
    return sign ? -magnitude : magnitude;
}

f32 decodeField(Encoding encoding, u64 raw, u32 bits)
{
    switch (encoding) {
    // The field's maximum reads 1: for example 31 in a 5-bit field gives 1.0.
    case Encoding::Unorm: return f32(raw) / f32((u64(1) << bits) - 1);
    case Encoding::Snorm: {
        // Two's complement sign extension, then scaling by the largest positive value. The most
        // negative value falls just below -1 and is clamped: for example 0x80 over 8 bits gives
        // -128/127, which becomes -1.
        const s64 value = (raw & (u64(1) << (bits - 1))) ? s64(raw) - (s64(1) << bits) : s64(raw);
        return std::max(f32(value) / f32((s64(1) << (bits - 1)) - 1), -1.0f);
    }
    default: {
        // Float fields are either 16-bit halves or 32-bit floats read as IEEE bits.
        if (bits == 16)
            return halfToFloat(u32(raw));
        const u32 word = u32(raw);
        f32 out;
        std::memcpy(&out, &word, 4);
        return out;
    }
    }
}

// What the shader reads at (x, y) of a level in file layout.
std::array<f32, 4> expectedTexel(const Expectation& e, const u8* level, const RdLevelLayout& layout, u32 x, u32 y)
{
    // Block texels come back as 8-bit RGBA from the test decoder and are scaled to 0..1.
    if (e.encoding == Encoding::Block) {
        const std::array<u8, 4> t = dxttest::texel(e.format, level, layout.rowPitch, x, y);
        return {t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f, t[3] / 255.0f};
    }
    std::array<f32, 4> out = {1, 1, 1, 1};
    // A8 reads its colour as 0; its alpha field then overwrites the 1 in the fourth channel.
    if (e.format == RdFormat::A8)
        out = {0, 0, 0, 1};
    const u32 texelBits = rdFormatInfo(e.format)->bitsPerPixel;
    // Every non-block format here is a whole number of bytes per texel, so the byte offset is
    // exact.
    const u8* texel = level + size_t(y) * layout.rowPitch + size_t(x) * texelBits / 8;
    for (const Field& f : e.fields) {
        const f32 value = decodeField(e.encoding, bitsAt(texel, f.shift, f.bits), f.bits);
        if (f.channel == 'l')
            out[0] = out[1] = out[2] = value;
        else
            out[std::string_view("rgba").find(f.channel)] = value;
    }
    return out;
}

// Level bytes of the format: random, but every float field a finite value.
std::vector<u8> randomLevel(const Expectation& e, const RdLevelLayout& layout, std::mt19937& random)
{
    // Padding bytes and bytes of integer formats stay random, since any bit pattern is a valid
    // value for those.
    std::vector<u8> bytes(size_t(layout.size));
    for (u8& b : bytes)
        b = u8(random());
    if (e.encoding != Encoding::Float)
        return bytes;
    const u32 texelBytes = rdFormatInfo(e.format)->bitsPerPixel / 8;
    for (u32 y = 0; y < layout.rows; ++y)
        for (u32 x = 0; x < layout.width; ++x)
            for (const Field& f : e.fields) {
                u8* at = &bytes[size_t(y) * layout.rowPitch + size_t(x) * texelBytes + f.shift / 8];
                if (f.bits == 16) {
                    // 0x83FF keeps the sign and the mantissa, and the exponent is forced into
                    // 1..29, never 0 or 31, so each half is a normal finite number.
                    const u16 half = u16((random() & 0x83FF) | (1 + random() % 29) << 10); // exponents 1..29
                    std::memcpy(at, &half, 2);
                } else {
                    // 32-bit fields get uniform values between -1000 and 1000 in place of random
                    // bits.
                    const f32 value = std::uniform_real_distribution<f32>(-1000.0f, 1000.0f)(random);
                    std::memcpy(at, &value, 4);
                }
            }
    return bytes;
}

class GlTextureTest : public Scene {
protected:
    void SetUp() override
    {
        Scene::SetUp();
        // Without a device there is nothing to install the host for; Scene::SetUp has already
        // dealt with that case.
        if (!device)
            return;
        host = std::make_unique<FixedTextureHost>(device);
        TextureHost::install(host.get());
    }

    void TearDown() override
    {
        // The textures are destroyed first, while the host they were loaded through is still
        // installed.
        textures.clear();
        TextureHost::install(nullptr);
        Scene::TearDown();
    }

    rTexture* load(const TextureImage& image)
    {
        std::vector<u8> bytes;
        std::string error;
        // The writer's output is read back through the loader, so each test covers both writing
        // and parsing. EXPECT rather than ASSERT lets a failure here still return the texture.
        EXPECT_TRUE(writeTexture(image, bytes, error)) << error;
        textures.push_back(std::make_unique<rTexture>());
        RkMemoryStream stream(bytes.data(), bytes.size());
        EXPECT_TRUE(textures.back()->load(stream)) << textures.back()->lastError();
        return textures.back().get();
    }

    // Every texel of one level as the fetch shader reads it, RGBA, top row first.
    std::vector<f32> fetchLevel(rTexture* texture, u32 level, RdShader* shader)
    {
        // The render target matches the level's size, so each texel of the level lands on one
        // pixel.
        const RdLevelLayout layout = texture->deviceTexture()->levelLayout(level);
        RdTexture* target = nullptr;
        EXPECT_EQ(device->createTexture(layout.width, layout.height, 1, RD_USAGE_RENDER_TARGET,
                                        RdFormat::A32B32G32R32F, RdPool::Default, &target),
                  RdResult::Ok);
        keep(target);
        setTarget(target->surface(0));
        // The fetch shader reads the level number from the x of pixel constant 0.
        const f32 lod[4] = {f32(level), 0, 0, 0};
        EXPECT_EQ(device->setPixelShaderConstantF(0, lod, 1), RdResult::Ok);
        EXPECT_EQ(device->setTexture(0, texture->deviceTexture()), RdResult::Ok);
        EXPECT_EQ(device->beginScene(), RdResult::Ok);
        const f32 w = f32(layout.width), h = f32(layout.height);
        // Shifting the quad's corners by -0.5 lines its edges up with pixel edges under Direct3D 9
        // pixel centres, so it covers the whole target exactly.
        draw(quad(-0.5f, -0.5f, w - 0.5f, h - 0.5f, 0.5f, 0, 0, 0, 1, 1, 0, layout.width, layout.height), shader);
        EXPECT_EQ(device->endScene(), RdResult::Ok);
        EXPECT_EQ(device->setTexture(0, nullptr), RdResult::Ok);

        RdTexture* copy = nullptr;
        EXPECT_EQ(device->createTexture(layout.width, layout.height, 1, 0, RdFormat::A32B32G32R32F,
                                        RdPool::SystemMemory, &copy),
                  RdResult::Ok);
        keep(copy);
        // The float target is copied into system memory so its contents can be read.
        EXPECT_EQ(device->getRenderTargetData(target->surface(0), copy->surface(0)), RdResult::Ok);
        std::vector<f32> out(size_t(layout.width) * layout.height * 4);
        const RdLevelLayout copied = copy->levelLayout(0);
        // The copy's rows can be padded, so each row is read at its own pitch, width * 16 bytes at
        // a time.
        for (u32 y = 0; y < layout.height; ++y)
            std::memcpy(&out[size_t(y) * layout.width * 4], copy->levelContents(0) + size_t(y) * copied.rowPitch,
                        size_t(layout.width) * 16);
        return out;
    }

    std::unique_ptr<FixedTextureHost> host;
    std::vector<std::unique_ptr<rTexture>> textures;
};

TEST_F(GlTextureTest, EveryColourFormatReadsBackAsItsFileSaysTexelByTexel)
{
    RdShader* fetch = pixelShader(kFetchShader);
    // A fixed seed makes every run use the same texel values.
    std::mt19937 random(1234);
    u32 count;
    const RdFormatInfo* table = rdFormatTable(&count);
    u32 tested = 0;
    for (u32 i = 0; i < count; ++i) {
        const RdFormatInfo& info = table[i];
        if (!(info.flags & RD_FORMAT_COLOR))
            continue;
        const Expectation* e = expectationOf(info.format);
        ASSERT_NE(e, nullptr) << "no expectation for " << info.name;
        // Every colour format in the table must have an expectation and must be supported by the
        // driver.
        ASSERT_TRUE(driver->checkDeviceFormat(0, RdResourceType::Texture, info.format)) << info.name;
        // 6 x 5: rows that need padding, DXT blocks over the edge, and a 3-level chain to 1 x 1.
        TextureImage image;
        image.format = info.format;
        image.width = 6;
        image.height = 5;
        image.levels = 3;
        for (u32 level = 0; level < image.levels; ++level)
            image.data.push_back(randomLevel(*e, rdLevelLayout(info, 6, 5, 1, level), random));
        rTexture* texture = load(image);
        ASSERT_NE(texture->deviceTexture(), nullptr) << info.name;
        // Block texels may be off by up to 3.5/255; all other formats allow 1e-3, or a relative
        // error of 1e-6 for large floats.
        const f32 tolerance = e->encoding == Encoding::Block ? 3.5f / 255.0f : 1e-3f;
        for (u32 level = 0; level < image.levels; ++level) {
            const RdLevelLayout layout = rdLevelLayout(info, 6, 5, 1, level);
            const std::vector<f32> read = fetchLevel(texture, level, fetch);
            int mismatches = 0;
            for (u32 y = 0; y < layout.height; ++y)
                for (u32 x = 0; x < layout.width; ++x) {
                    const std::array<f32, 4> expected = expectedTexel(*e, image.data[level].data(), layout, x, y);
                    for (u32 c = 0; c < 4; ++c) {
                        const f32 got = read[(size_t(y) * layout.width + x) * 4 + c];
                        const f32 allowed = std::max(tolerance, std::fabs(expected[c]) * 1e-6f);
                        // The negated comparison also counts NaN as a mismatch. Every mismatch is
                        // counted, but only the first four of each level are reported.
                        if (!(std::fabs(got - expected[c]) <= allowed) && mismatches++ < 4)
                            ADD_FAILURE() << info.name << " level " << level << " texel " << x << "," << y
                                          << " channel " << "rgba"[c] << ": expected " << expected[c] << ", read " << got;
                    }
                }
            EXPECT_EQ(mismatches, 0) << info.name << " level " << level;
        }
        ++tested;
    }
    // Equal to the number of expectations, so every entry must have been tested.
    EXPECT_EQ(tested, 29u);
}

// A texture of one level whose every texel of face or slice i is colours[i].
TextureImage solid(u8 kind, u32 width, u32 height, u32 depth, const std::vector<u32>& colors)
{
    TextureImage image;
    image.kind = kind;
    image.width = width;
    image.height = height;
    image.depth = depth;
    // The format is not set here and keeps the image's default; the loop below writes 4 bytes per
    // texel.
    const RdLevelLayout layout = rdLevelLayout(*rdFormatInfo(image.format), width, height, depth, 0);
    for (u32 face = 0; face < tex::faceCount(kind); ++face) {
        std::vector<u8> bytes(size_t(layout.size));
        for (size_t at = 0; at < bytes.size(); at += 4) {
            // slice comes from the byte's offset over the slice pitch and texel from its column
            // within a row, so each kind picks its colour by face, slice or column.
            const u32 slice = u32(at / layout.slicePitch), texel = u32(at % layout.rowPitch / 4);
            const u32 color = colors[kind == tex::KIND_CUBE ? face : kind == tex::KIND_VOLUME ? slice : texel];
            std::memcpy(&bytes[at], &color, 4);
        }
        image.data.push_back(std::move(bytes));
    }
    return image;
}

TEST_F(GlTextureTest, CubeFacesVolumeSlicesAndLineTexelsLieWhereTheFilePutsThem)
{
    // Eight colours cover the 6 cube faces, 4 volume slices and 8 1D texels.
    const std::vector<u32> colors = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF,
                                     0xFF808080, 0xFF404040};
    RdShader* cubeShader = pixelShader(kCubeShader);
    RdShader* volumeShader = pixelShader(kVolumeShader);
    RdShader* lineShader = pixelShader(kTextureShader);
    // Three bands of 8-pixel-wide cells: cube faces in rows 0..8, volume slices in rows 8..16, and
    // 1D texels in rows 16..24.
    RdTexture* target = renderTarget(64, 24);
    setTarget(target->surface(0));
    ASSERT_EQ(device->beginScene(), RdResult::Ok);

    // Cube: one quad per face, looking along +X, -X, +Y, -Y, +Z, -Z.
    rTexture* cube = load(solid(tex::KIND_CUBE, 4, 4, 1, colors));
    // The cube goes on stage 1; the volume and 1D textures use stage 0.
    ASSERT_EQ(device->setTexture(1, cube->deviceTexture()), RdResult::Ok);
    const f32 directions[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (u32 f = 0; f < 6; ++f) {
        const f32* d = directions[f];
        draw(quad(f32(f * 8), 0, f32(f * 8 + 8), 8, 0.5f, 0, d[0], d[1], d[0], d[1], d[2], 64, 24),
             cubeShader);
    }
    // Volume: one quad per slice, at the slice's centre.
    rTexture* volume = load(solid(tex::KIND_VOLUME, 2, 2, 4, colors));
    ASSERT_EQ(device->setTexture(0, volume->deviceTexture()), RdResult::Ok);
    for (u32 z = 0; z < 4; ++z) {
        // The centre of slice z along w: for example z = 1 gives 0.375.
        const f32 w = (f32(z) + 0.5f) / 4;
        draw(quad(f32(z * 8), 8, f32(z * 8 + 8), 16, 0.5f, 0, 0.5f, 0.5f, 0.5f, 0.5f, w, 64, 24),
             volumeShader);
    }
    // 1D: one quad per texel.
    rTexture* line = load(solid(tex::KIND_1D, 8, 1, 1, colors));
    ASSERT_EQ(device->setTexture(0, line->deviceTexture()), RdResult::Ok);
    for (u32 x = 0; x < 8; ++x) {
        const f32 u = (f32(x) + 0.5f) / 8;
        draw(quad(f32(x * 8), 16, f32(x * 8 + 8), 24, 0.5f, 0, u, 0.5f, u, 0.5f, 0, 64, 24), lineShader);
    }
    ASSERT_EQ(device->endScene(), RdResult::Ok);
    ASSERT_EQ(device->setTexture(0, nullptr), RdResult::Ok);
    ASSERT_EQ(device->setTexture(1, nullptr), RdResult::Ok);

    GoldenImage image = read(target->surface(0));
    // Each check reads the centre pixel of its cell, 4 pixels into the cell and halfway down its
    // band.
    for (u32 f = 0; f < 6; ++f)
        EXPECT_EQ(pixel(image, f * 8 + 4, 4), colors[f]) << "face " << f;
    for (u32 z = 0; z < 4; ++z)
        EXPECT_EQ(pixel(image, z * 8 + 4, 12), colors[z]) << "slice " << z;
    for (u32 x = 0; x < 8; ++x)
        EXPECT_EQ(pixel(image, x * 8 + 4, 20), colors[x]) << "texel " << x;
}

} // namespace

// A 44-byte file claiming one 16384 x 16384 level of 16-byte texels: 4 GiB that used to wrap to
// nothing in 32 bits, so that the copy wrote far past a texture made for no data.
TEST_F(GlTextureTest, AFileClaimingMoreTexelsThanItHoldsIsRefusedBeforeAnythingIsMade)
{
    // 16384 * 16384 texels * 16 bytes is 4294967296, one more than u32 can hold.
    tex::Header h{};
    h.magic = tex::kImageMagic;
    h.version = tex::kVersion;
    h.kind = tex::KIND_2D;
    h.levels = 1;
    h.faces = 1;
    h.width = 16384;
    h.height = 16384;
    h.depth = 1;
    h.format = u32(RdFormat::A32B32G32R32F);
    h.range[0] = h.range[1] = h.range[2] = h.range[3] = 1.0f;
    std::vector<u8> bytes(tex::kHeaderSize + 4);
    tex::writeHeader(h, bytes.data());
    // The level's offset is the only entry after the header, so the file is the 40-byte header
    // plus 4 bytes.
    const u32 offset = u32(bytes.size()); // the level starts where the file ends
    std::memcpy(&bytes[tex::kHeaderSize], &offset, 4);
    ASSERT_EQ(bytes.size(), 44u);

    rTexture texture;
    RkMemoryStream stream(bytes.data(), bytes.size());
    EXPECT_FALSE(texture.load(stream));
    // The error must name the full 64-bit size and the offset where the level would begin.
    EXPECT_NE(texture.lastError().find("4294967296 bytes at offset 44"), std::string::npos) << texture.lastError();
    // A refused load leaves no device texture behind.
    EXPECT_EQ(texture.deviceTexture(), nullptr);
}

// The device takes its limits from the driver: each kind refuses one texel past its own limit,
// and a texture the driver cannot make is a failed create, never one that samples black.
TEST_F(GlTextureTest, CreatesKeepToTheDriversLimits)
{
    const RdCaps& limits = device->limits();
    ASSERT_GE(limits.maxTextureSize, 2048u);
    ASSERT_GE(limits.maxVolumeExtent, 256u);
    ASSERT_LT(limits.maxVolumeExtent, limits.maxTextureSize); // llvmpipe: a lower limit for volumes
    RdTexture* texture = nullptr;
    EXPECT_EQ(device->createTexture(limits.maxTextureSize + 1, 4, 1, 0, RdFormat::A8R8G8B8, RdPool::Managed, &texture),
              RdResult::InvalidCall);
    EXPECT_EQ(device->createVolumeTexture(limits.maxVolumeExtent + 1, 4, 4, 1, 0, RdFormat::A8R8G8B8,
                                          RdPool::Managed, &texture),
              RdResult::InvalidCall);
    // A volume exactly at its limit must succeed, so the refusal above is at the boundary and not
    // below it.
    EXPECT_EQ(device->createVolumeTexture(limits.maxVolumeExtent, 4, 4, 1, 0, RdFormat::A8R8G8B8, RdPool::Managed,
                                          &texture),
              RdResult::Ok);
    ASSERT_NE(texture, nullptr);
    // Only the successful create returned a texture, and this releases it.
    texture->release();
    RdSurface* surface = nullptr;
    EXPECT_EQ(device->createRenderTarget(limits.maxTextureSize + 1, 4, RdFormat::A8R8G8B8, 0, 0, &surface),
              RdResult::InvalidCall);
}
