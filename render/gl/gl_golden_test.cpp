// Direct3D 9 raster rules on llvmpipe, held by golden images (render/gl/golden, regenerated with
// QT_UPDATE_GOLDEN=1) and by the exact values the rules promise.
#include <array>
#include <cmath>

#include "render/gl/gl_scene_testing.h"

namespace {

using namespace gltest;
using GoldenTest = Scene;

u32 pattern(u32 x, u32 y) { return 0xFF000000 | (x * 4) << 16 | (y * 4) << 8 | ((x ^ y) * 4); }

// Pixel centres sit on integer coordinates here, so shifting the quad by half a pixel puts each
// texel centre on a pixel centre. Bilinear filtering then samples exactly one texel and must
// reproduce pattern bit for bit.
TEST_F(GoldenTest, TexelAlignedCopyIsExactWithBilinearFiltering)
{
    RdTexture* source = colorTexture(kSize, kSize, pattern);
    RdTexture* target = renderTarget();
    setTarget(target->surface(0));
    ASSERT_EQ(device->setTexture(0, source), RdResult::Ok);
    ASSERT_EQ(device->setSamplerState(0, RdSamplerState::MinFilter, u32(RdTextureFilter::Linear)), RdResult::Ok);
    ASSERT_EQ(device->setSamplerState(0, RdSamplerState::MagFilter, u32(RdTextureFilter::Linear)), RdResult::Ok);
    ASSERT_EQ(device->beginScene(), RdResult::Ok);
    // The copy as the content writes it: the quad shifted by half a pixel, texture 0..1.
    draw(quad(-0.5f, -0.5f, kSize - 0.5f, kSize - 0.5f, 0.5f, 0xFFFFFFFF), pixelShader(kTextureShader));
    ASSERT_EQ(device->endScene(), RdResult::Ok);
    GoldenImage image = read(target->surface(0));
    // Check every pixel before the golden comparison, so a failure names the exact coordinate
    // instead of only a differing image.
    for (u32 y = 0; y < kSize; ++y)
        for (u32 x = 0; x < kSize; ++x)
            ASSERT_EQ(pixel(image, x, y), pattern(x, y)) << x << ", " << y;
    EXPECT_GOLDEN("texel_copy", image);
}

// Renders into a texture, then copies that texture onto the back buffer. The mark drawn at the top
// must still read as row 0 through both steps and through present.
TEST_F(GoldenTest, RowZeroStaysOnTopThroughTargetTextureAndBackBuffer)
{
    RdTexture* target = renderTarget();
    setTarget(target->surface(0));
    ASSERT_EQ(device->beginScene(), RdResult::Ok);
    ASSERT_EQ(device->clear(0, nullptr, RD_CLEAR_TARGET, 0xFF202020, 1.0f, 0), RdResult::Ok);
    // A red mark in the top-left corner, moved there by a row-vector translation.
    Scene::Matrix move = identity();
    // quad() emits clip-space positions at 32 pixels per unit, so -0.5 moves the mark 16 pixels
    // left and +0.5 moves it 16 pixels up (clip y grows upwards). The 24..40 square lands on
    // 8..24, which is why (8, 23) is red and (8, 24) is background.
    move[3][0] = -0.5f;
    move[3][1] = 0.5f;
    setMatrix(move);
    draw(quad(24, 24, 40, 40, 0.5f, 0xFFFF0000));
    setMatrix(identity());
    draw(quad(0, 48, 64, 64, 0.5f, 0xFF0000FF)); // a blue band along the bottom
    ASSERT_EQ(device->endScene(), RdResult::Ok);

    RdSurface* back = nullptr;
    ASSERT_EQ(device->getBackBuffer(&back), RdResult::Ok);
    setTarget(back);
    ASSERT_EQ(device->setTexture(0, target), RdResult::Ok);
    ASSERT_EQ(device->beginScene(), RdResult::Ok);
    draw(quad(-0.5f, -0.5f, kSize - 0.5f, kSize - 0.5f, 0.5f, 0xFFFFFFFF), pixelShader(kTextureShader));
    ASSERT_EQ(device->endScene(), RdResult::Ok);
    // Read before present, so the image holds the back buffer itself; the presented copy is then
    // compared against it.
    GoldenImage image = read(back);
    ASSERT_EQ(device->present(), RdResult::Ok);
    GoldenImage shown;
    // Without a window, present leaves its result in the kept image that readPresentedImage
    // returns.
    ASSERT_EQ(device->readPresentedImage(&shown.rgba, &shown.width, &shown.height), RdResult::Ok);
    back->release();

    EXPECT_EQ(pixel(image, 8, 8), 0xFFFF0000u);
    EXPECT_EQ(pixel(image, 8, 23), 0xFFFF0000u);
    EXPECT_EQ(pixel(image, 8, 24), 0xFF202020u);
    EXPECT_EQ(pixel(image, 32, 60), 0xFF0000FFu);
    EXPECT_EQ(pixel(image, 32, 47), 0xFF202020u);
    EXPECT_EQ(shown.rgba, image.rgba); // an identity ramp changes nothing
    EXPECT_GOLDEN("orientation", image);
}

// With a depth buffer cleared to 1 and the default less-than test, nearer z wins. Quads with z
// outside 0..1 are clipped rather than clamped.
TEST_F(GoldenTest, DepthRunsFromZeroToOneAndClipsOutsideIt)
{
    RdTexture* target = renderTarget();
    RdSurface* depth = nullptr;
    ASSERT_EQ(device->createDepthStencilSurface(kSize, kSize, RdFormat::D24S8, 0, 0, &depth), RdResult::Ok);
    keep(depth);
    setTarget(target->surface(0), depth);
    ASSERT_EQ(device->beginScene(), RdResult::Ok);
    ASSERT_EQ(device->clear(0, nullptr, RD_CLEAR_TARGET | RD_CLEAR_DEPTH | RD_CLEAR_STENCIL, 0xFF000000, 1.0f, 0),
              RdResult::Ok);
    draw(quad(0, 0, 16, 64, 0.6f, 0xFFFF0000));
    draw(quad(0, 0, 16, 64, 0.4f, 0xFF00FF00));    // nearer: replaces red
    draw(quad(16, 0, 32, 64, 0.4f, 0xFF00FF00));
    draw(quad(16, 0, 32, 64, 0.6f, 0xFFFF0000));   // farther: fails
    draw(quad(32, 0, 48, 64, -0.05f, 0xFF0000FF)); // in front of the near plane: clipped
    draw(quad(48, 0, 64, 32, 0.999f, 0xFFFFFF00));
    draw(quad(48, 32, 64, 64, 1.001f, 0xFFFFFF00)); // behind the far plane: clipped
    // A viewport depth range squeezes z into 0.5..1: z 0.2 becomes 0.6 and loses against 0.4.
    RdViewport viewport{0, 56, 32, 8, 0.5f, 1.0f};
    ASSERT_EQ(device->setViewport(viewport), RdResult::Ok);
    // The viewport covers rows 56..63 of the left half, where the green quads at z 0.4 already
    // lie. Pixel (8, 60) therefore stays green.
    draw(quad(0, 0, 32, 8, 0.2f, 0xFFFF00FF, 0, 0, 1, 1, 0, 32, 8));
    ASSERT_EQ(device->endScene(), RdResult::Ok);
    GoldenImage image = read(target->surface(0));
    EXPECT_EQ(pixel(image, 8, 10), 0xFF00FF00u);
    EXPECT_EQ(pixel(image, 24, 10), 0xFF00FF00u);
    EXPECT_EQ(pixel(image, 40, 10), 0xFF000000u);
    EXPECT_EQ(pixel(image, 56, 10), 0xFFFFFF00u);
    // This is the z 1.001 half of the right column, so it must stay at the clear colour while the
    // z 0.999 half above it is drawn.
    EXPECT_EQ(pixel(image, 56, 50), 0xFF000000u);
    EXPECT_EQ(pixel(image, 8, 60), 0xFF00FF00u);
    EXPECT_GOLDEN("depth_range", image);
}

// Eight horizontal bands, 8 rows each, blend the same source over the same cleared destination
// with a different factor and operation per band.
TEST_F(GoldenTest, EachBlendModeIncludingSeparateAlpha)
{
    struct Mode {
        RdBlend source, dest;
        RdBlendOp op;
        bool separate;
        // Worked for band 0 with alpha 0x80 (about one half): red 0.5 * 0xFF + 0.5 * 0x40 gives
        // about 0xA0, and blue 0.5 * 0x00 + 0.5 * 0xC0 gives 0x60. near() absorbs the one-step
        // rounding differences these halves produce.
        u32 expected; // at the band's centre, 0xAARRGGBB
    };
    // Destination 0x80 40 80 C0 blended with source 0x80 FF 80 00.
    const Mode modes[] = {
        {RdBlend::SrcAlpha, RdBlend::InvSrcAlpha, RdBlendOp::Add, false, 0x80A08060},
        {RdBlend::One, RdBlend::One, RdBlendOp::Add, false, 0xFFFFFFC0},
        {RdBlend::DestColor, RdBlend::Zero, RdBlendOp::Add, false, 0x40404000},
        {RdBlend::One, RdBlend::One, RdBlendOp::RevSubtract, false, 0x000000C0},
        {RdBlend::One, RdBlend::One, RdBlendOp::Min, false, 0x80408000},
        {RdBlend::One, RdBlend::One, RdBlendOp::Max, false, 0x80FF80C0},
        {RdBlend::BlendFactor, RdBlend::InvBlendFactor, RdBlendOp::Add, false, 0x80A08060},
        {RdBlend::SrcAlpha, RdBlend::InvSrcAlpha, RdBlendOp::Add, true, 0xFFA08060},
    };
    RdTexture* target = renderTarget();
    setTarget(target->surface(0));
    ASSERT_EQ(device->beginScene(), RdResult::Ok);
    ASSERT_EQ(device->clear(0, nullptr, RD_CLEAR_TARGET, 0x804080C0, 1.0f, 0), RdResult::Ok);
    ASSERT_EQ(device->setRenderState(RdRenderState::AlphaBlendEnable, 1), RdResult::Ok);
    // The blend factor is used only by band 6, but it is set once for the whole loop.
    ASSERT_EQ(device->setRenderState(RdRenderState::BlendFactor, 0x80808080), RdResult::Ok);
    for (u32 i = 0; i < 8; ++i) {
        const Mode& m = modes[i];
        ASSERT_EQ(device->setRenderState(RdRenderState::SrcBlend, u32(m.source)), RdResult::Ok);
        ASSERT_EQ(device->setRenderState(RdRenderState::DestBlend, u32(m.dest)), RdResult::Ok);
        ASSERT_EQ(device->setRenderState(RdRenderState::BlendOp, u32(m.op)), RdResult::Ok);
        ASSERT_EQ(device->setRenderState(RdRenderState::SeparateAlphaBlendEnable, m.separate), RdResult::Ok);
        // The alpha factors are set on every band but only take effect where separate is true.
        ASSERT_EQ(device->setRenderState(RdRenderState::SrcBlendAlpha, u32(RdBlend::One)), RdResult::Ok);
        ASSERT_EQ(device->setRenderState(RdRenderState::DestBlendAlpha, u32(RdBlend::One)), RdResult::Ok);
        draw(quad(0, f32(i * 8), 64, f32(i * 8 + 8), 0.5f, 0x80FF8000));
    }
    ASSERT_EQ(device->endScene(), RdResult::Ok);
    GoldenImage image = read(target->surface(0));
    for (u32 i = 0; i < 8; ++i)
        EXPECT_TRUE(near(modes[i].expected, pixel(image, 32, i * 8 + 4))) << "mode " << i;
    EXPECT_GOLDEN("blend_modes", image);
}

// The triangle winds clockwise on screen. Culling counter-clockwise keeps it and culling clockwise
// drops it. A mirror in the transform reverses the screen winding, so the cull choice must flip
// with it.
TEST_F(GoldenTest, CullingFollowsScreenWindingAndMirroringSwapsIt)
{
    RdTexture* target = renderTarget();
    setTarget(target->surface(0));
    // Clockwise on screen (top-left, top-right, bottom-left) inside a 32 x 32 cell at (x, y).
    auto triangle = [](f32 x, f32 y, u32 color) {
        return std::vector<Vertex>{at(x + 2, y + 2, 0.5f, color), at(x + 30, y + 2, 0.5f, color),
                                   at(x + 2, y + 30, 0.5f, color)};
    };
    Scene::Matrix mirror = identity();
    // Negating x maps pixel x to 64 - x. The cell at x 32..64 lands on 0..32, so pixel (24, 40)
    // shows what would have been at (40, 40).
    mirror[0][0] = -1.0f;
    ASSERT_EQ(device->beginScene(), RdResult::Ok);
    ASSERT_EQ(device->clear(0, nullptr, RD_CLEAR_TARGET, 0xFF000000, 1.0f, 0), RdResult::Ok);
    ASSERT_EQ(device->setRenderState(RdRenderState::CullMode, u32(RdCull::CounterClockwise)), RdResult::Ok);
    draw(triangle(0, 0, 0xFFFF0000)); // kept
    ASSERT_EQ(device->setRenderState(RdRenderState::CullMode, u32(RdCull::Clockwise)), RdResult::Ok);
    draw(triangle(32, 0, 0xFF00FF00)); // culled
    // Mirrored, the same triangles turn counter-clockwise: the content then culls clockwise.
    setMatrix(mirror);
    draw(triangle(32, 32, 0xFF0000FF)); // lands bottom-left, kept
    ASSERT_EQ(device->setRenderState(RdRenderState::CullMode, u32(RdCull::CounterClockwise)), RdResult::Ok);
    draw(triangle(0, 32, 0xFFFFFF00)); // lands bottom-right, culled
    ASSERT_EQ(device->endScene(), RdResult::Ok);
    GoldenImage image = read(target->surface(0));
    EXPECT_EQ(pixel(image, 8, 8), 0xFFFF0000u);
    EXPECT_EQ(pixel(image, 40, 8), 0xFF000000u);
    // The mirrored triangle is counter-clockwise on screen and the cull mode is clockwise, so it
    // survives.
    EXPECT_EQ(pixel(image, 24, 40), 0xFF0000FFu); // the mirror of (40, 40)
    EXPECT_EQ(pixel(image, 56, 40), 0xFF000000u);
    EXPECT_GOLDEN("cull_mirror", image);
}

TEST_F(GoldenTest, UserClipPlanesCutInClipSpace)
{
    RdTexture* target = renderTarget();
    setTarget(target->surface(0));
    // Planes keep points where the dot product of the plane with the clip-space position (x, y, z,
    // w) is non-negative.
    const f32 right[4] = {1, 0, 0, 0};       // keeps x >= 0
    // -y + 0.5w >= 0 keeps clip y <= 0.5, which is pixel rows 16 and below at 32 pixels per unit.
    // That is why (50, 5) stays black.
    const f32 belowTop[4] = {0, -1, 0, 0.5f}; // keeps y <= 0.5 w
    ASSERT_EQ(device->setClipPlane(0, right), RdResult::Ok);
    ASSERT_EQ(device->setClipPlane(1, belowTop), RdResult::Ok);
    ASSERT_EQ(device->beginScene(), RdResult::Ok);
    ASSERT_EQ(device->clear(0, nullptr, RD_CLEAR_TARGET, 0xFF000000, 1.0f, 0), RdResult::Ok);
    // Bits 0 and 1 enable planes 0 and 1.
    ASSERT_EQ(device->setRenderState(RdRenderState::ClipPlaneEnable, 3), RdResult::Ok);
    std::vector<Vertex> full = quad(0, 0, 64, 64, 0.5f, 0xFF00FF00);
    full[0].color = 0xFFFF0000; // a gradient, so that the golden image shows interpolation too
    draw(full);
    ASSERT_EQ(device->setRenderState(RdRenderState::ClipPlaneEnable, 0), RdResult::Ok);
    draw(quad(0, 60, 8, 64, 0.5f, 0xFF0000FF)); // planes off again: drawn
    ASSERT_EQ(device->endScene(), RdResult::Ok);
    GoldenImage image = read(target->surface(0));
    // Left of centre, so the x >= 0 plane removes it even though it is below row 16.
    EXPECT_EQ(pixel(image, 10, 32), 0xFF000000u);
    EXPECT_EQ(pixel(image, 50, 5), 0xFF000000u);
    EXPECT_NE(pixel(image, 50, 40), 0xFF000000u);
    EXPECT_EQ(pixel(image, 4, 62), 0xFF0000FFu);
    EXPECT_GOLDEN("clip_plane", image);
}

// An 8 x 8 texture of 2 x 2 blocks, given as the blocks' bytes.
RdTexture* compressed(GoldenTest* test, GlDevice* device, RdFormat format, const std::vector<u8>& blocks)
{
    RdTexture* texture = nullptr;
    EXPECT_EQ(device->createTexture(8, 8, 1, 0, format, RdPool::Managed, &texture), RdResult::Ok);
    RdLockedRect locked;
    EXPECT_EQ(texture->lockRect(0, &locked, 0), RdResult::Ok);
    u32 blockBytes = u32(blocks.size() / 4);
    // One row of blocks holds two blocks, so the pitch must be two blocks' bytes. The single
    // memcpy below relies on rows being packed this way.
    EXPECT_EQ(u32(locked.pitch), blockBytes * 2);
    std::memcpy(locked.bits, blocks.data(), blocks.size());
    EXPECT_EQ(texture->unlock(0), RdResult::Ok);
    (void)test;
    return texture;
}

// Little-endian order, the byte order of the block formats.
void put16(std::vector<u8>& out, u16 v) { out.insert(out.end(), {u8(v), u8(v >> 8)}); }
void put32(std::vector<u8>& out, u32 v) { out.insert(out.end(), {u8(v), u8(v >> 8), u8(v >> 16), u8(v >> 24)}); }

TEST_F(GoldenTest, DxtTexturesDecodeThroughS3tc)
{
    // DXT1: four-colour blocks (rows use indices 0, 1, 2, 3) and a three-colour block with
    // transparent black at index 3.
    std::vector<u8> dxt1;
    // Per block, the first 565 colour is at least the second (four-colour mode) for blocks 0..2,
    // and 0x0000 <= 0xFFFF puts block 3 into three-colour mode.
    const u16 colors[4][2] = {{0xF800, 0x001F}, {0x07E0, 0xFFFF}, {0x001F, 0xF800}, {0x0000, 0xFFFF}};
    for (u32 b = 0; b < 4; ++b) {
        put16(dxt1, colors[b][0]);
        put16(dxt1, colors[b][1]);
        // Each byte holds one row's four 2-bit indices. From the low byte up they are 0x00, 0x55,
        // 0xAA and 0xFF, so row r uses index r throughout.
        put32(dxt1, b == 3 ? 0xFFAA5500 : 0xFFAA5500);
    }
    // DXT5: an interpolated alpha ramp over a solid colour.
    std::vector<u8> dxt5;
    for (u32 b = 0; b < 4; ++b) {
        // With alpha 0 greater than alpha 1, DXT5 interpolates six values between them, giving
        // eight alphas.
        dxt5.insert(dxt5.end(), {255, 0}); // eight alphas from 255 down to 0
        u64 indices = 0;
        for (u32 t = 0; t < 16; ++t)
            indices |= u64(t % 8) << (3 * t);
        for (u32 i = 0; i < 6; ++i)
            dxt5.push_back(u8(indices >> (8 * i)));
        put16(dxt5, b & 1 ? 0xF800 : 0x07E0);
        put16(dxt5, b & 1 ? 0xF800 : 0x07E0);
        put32(dxt5, 0);
    }
    RdTexture* one = keep(compressed(this, device, RdFormat::DXT1, dxt1));
    RdTexture* five = keep(compressed(this, device, RdFormat::DXT5, dxt5));
    RdTexture* target = renderTarget();
    setTarget(target->surface(0));
    RdShader* textured = pixelShader(kTextureShader);
    ASSERT_EQ(device->beginScene(), RdResult::Ok);
    ASSERT_EQ(device->clear(0, nullptr, RD_CLEAR_TARGET, 0x00000000, 1.0f, 0), RdResult::Ok);
    ASSERT_EQ(device->setTexture(0, one), RdResult::Ok);
    // The 8 x 8 texture stretches over 32 pixels, so each texel covers a 4 x 4 pixel square. Block
    // 0 is the top-left 4 x 4 texels and block 3 the bottom-right.
    draw(quad(0, 0, 32, 32, 0.5f, 0), textured);
    ASSERT_EQ(device->setTexture(0, five), RdResult::Ok);
    draw(quad(32, 0, 64, 32, 0.5f, 0), textured);
    ASSERT_EQ(device->endScene(), RdResult::Ok);
    GoldenImage image = read(target->surface(0));
    EXPECT_EQ(pixel(image, 1, 1), 0xFFFF0000u);  // block 0, row 0: colour 0
    EXPECT_EQ(pixel(image, 1, 5), 0xFF0000FFu);  // row 1: colour 1
    // Pixel (25, 29) is texel (6, 7): block 3, row 3, index 3. In three-colour mode that is
    // transparent black, alpha included.
    EXPECT_EQ(pixel(image, 25, 29), 0x00000000u); // block 3 (colour 0 <= colour 1), index 3: transparent
    EXPECT_EQ(pixel(image, 33, 1) >> 24, 0xFFu);  // DXT5 alpha index 0
    EXPECT_GOLDEN("dxt", image);
}

TEST_F(GoldenTest, VolumeSlicesAndCubeFacesKeepTheirOrientation)
{
    RdTexture* volume = nullptr;
    // A 4 x 4 x 4 volume in which each slice is one colour, with a white texel at x 0, y 0 as an
    // orientation mark.
    ASSERT_EQ(device->createVolumeTexture(4, 4, 4, 1, 0, RdFormat::A8R8G8B8, RdPool::Managed, &volume), RdResult::Ok);
    keep(volume);
    const u32 sliceColors[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    RdLockedBox box;
    ASSERT_EQ(volume->lockBox(0, &box, 0), RdResult::Ok);
    for (u32 z = 0; z < 4; ++z)
        for (u32 y = 0; y < 4; ++y)
            for (u32 x = 0; x < 4; ++x) {
                u32 value = x == 0 && y == 0 ? 0xFFFFFFFF : sliceColors[z];
                // The locked box gives separate slice and row pitches, so each texel is addressed
                // through both rather than assuming packed rows.
                std::memcpy(static_cast<u8*>(box.bits) + z * u32(box.slicePitch) + y * u32(box.rowPitch) + x * 4,
                            &value, 4);
            }
    ASSERT_EQ(volume->unlock(0), RdResult::Ok);

    RdTexture* cube = nullptr;
    ASSERT_EQ(device->createCubeTexture(4, 1, 0, RdFormat::A8R8G8B8, RdPool::Managed, &cube), RdResult::Ok);
    keep(cube);
    const u32 faceColors[6] = {0xFFFF0000, 0xFF800000, 0xFF00FF00, 0xFF008000, 0xFF0000FF, 0xFF000080};
    for (u32 face = 0; face < 6; ++face) {
        RdLockedRect locked;
        ASSERT_EQ(cube->lockRect(0, &locked, 0, RdCubeFace(face)), RdResult::Ok);
        for (u32 y = 0; y < 4; ++y)
            for (u32 x = 0; x < 4; ++x) {
                u32 value = x == 0 && y == 0 ? 0xFFFFFFFF : faceColors[face]; // a mark at the top left
                std::memcpy(static_cast<u8*>(locked.bits) + y * u32(locked.pitch) + x * 4, &value, 4);
            }
        ASSERT_EQ(cube->unlock(0, RdCubeFace(face)), RdResult::Ok);
    }

    RdTexture* target = renderTarget();
    setTarget(target->surface(0));
    ASSERT_EQ(device->beginScene(), RdResult::Ok);
    ASSERT_EQ(device->clear(0, nullptr, RD_CLEAR_TARGET, 0xFF000000, 1.0f, 0), RdResult::Ok);
    ASSERT_EQ(device->setTexture(0, volume), RdResult::Ok);
    ASSERT_EQ(device->setTexture(1, cube), RdResult::Ok);
    RdShader* volumeShader = pixelShader(kVolumeShader);
    for (u32 z = 0; z < 4; ++z) // one band per slice, sampled at the slice centre
        draw(quad(0, f32(z * 16), 32, f32(z * 16 + 16), 0.5f, 0, 0, 0, 1, 1, (f32(z) + 0.5f) / 4.0f), volumeShader);

    // Each cell shows one face whole: the direction runs over the face as (s, t) run over -1..1.
    RdShader* cubeShader = pixelShader(kCubeShader);
    // For each face, (s, t) become that face's own texture coordinates under the cube-map face
    // selection rules. s = t = -1 is the face's top-left texel, where the white mark is.
    auto direction = [](u32 face, f32 s, f32 t) -> std::array<f32, 3> {
        switch (face) {
        case 0: return {1, -t, -s};
        case 1: return {-1, -t, s};
        case 2: return {s, 1, t};
        case 3: return {s, -1, -t};
        case 4: return {s, -t, 1};
        default: return {-s, -t, -1};
        }
    };
    for (u32 face = 0; face < 6; ++face) {
        // The six cells form two columns and three rows over the right half, in face order.
        f32 x0 = 32 + f32(face % 2) * 16, y0 = f32(face / 2) * 16;
        std::vector<Vertex> cell = quad(x0, y0, x0 + 16, y0 + 16, 0.5f, 0);
        for (Vertex& v : cell) {
            // The vertex's pixel x is recovered from its clip x (x * 32 + 32) to tell the cell's
            // left corners (-1) from its right ones (+1). The same is done for pixel y and t.
            f32 s = v.position[0] * 32 + 32 >= x0 + 8 ? 1.0f : -1.0f;
            f32 t = (1.0f - v.position[1]) * 32 >= y0 + 8 ? 1.0f : -1.0f;
            auto d = direction(face, s, t);
            v.tex[0] = d[0];
            v.tex[1] = d[1];
            v.tex[2] = d[2];
        }
        // Interpolating the corner directions sweeps the whole face across the cell, so (x0 + 1,
        // y0 + 1) samples the mark and (x0 + 12, y0 + 12) samples the face colour.
        draw(cell, cubeShader);
    }
    ASSERT_EQ(device->endScene(), RdResult::Ok);
    GoldenImage image = read(target->surface(0));
    for (u32 z = 0; z < 4; ++z) {
        // Each band's 32 x 16 pixels show the 4 x 4 slice at 8 x 4 pixels per texel, so (20, z *
        // 16 + 12) is texel (2, 3) and (1, z * 16 + 1) is the marked texel.
        EXPECT_EQ(pixel(image, 20, z * 16 + 12), sliceColors[z]) << "slice " << z;
        EXPECT_EQ(pixel(image, 1, z * 16 + 1), 0xFFFFFFFFu) << "slice " << z;
    }
    for (u32 face = 0; face < 6; ++face) {
        u32 x0 = 32 + (face % 2) * 16, y0 = (face / 2) * 16;
        EXPECT_EQ(pixel(image, x0 + 12, y0 + 12), faceColors[face]) << "face " << face;
        EXPECT_EQ(pixel(image, x0 + 1, y0 + 1), 0xFFFFFFFFu) << "face " << face;
    }
    EXPECT_GOLDEN("volume_cube", image);
}

} // namespace
