/*
 * The Scene fixture's SetUp makes a headless driver and a device whose back buffer is kSize
 * square. It then makes a vertex declaration that mirrors Vertex, a dynamic buffer for 4096
 * vertices, the vertex and colour shaders, and an identity matrix. Tests build vertex lists with
 * at and quad, send them with draw, and read targets back with read and pixel. Resources made
 * through pixelShader, renderTarget and colorTexture go into owned, and TearDown releases them
 * before the fixture's own objects and then the device.
 */
#pragma once
// A small scene kit for the OpenGL device tests: a headless device with a 64 x 64 back buffer,
// one vertex layout, a few shaders, quads in Direct3D 9 pixel coordinates, and read-back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/gl/gl_device.h"
#include "render/gl/gl_driver.h"
#include "render/golden_image_testing.h"

namespace gltest {

constexpr u32 kSize = 64;

// The struct is 36 bytes: a position of four floats at offset 0, a colour at offset 16 and a
// texture coordinate at offset 20, matching the elements built in SetUp.
struct Vertex {
    f32 position[4];
    u32 color; // 0xAARRGGBB
    f32 tex[4];
};

// mat4 takes its columns from the first four vertex constants, which setMatrix fills. The vector
// on the left makes it a row vector times the matrix.
inline const char* kVertexShader = R"(
layout(location = 0) in vec4 inPosition;
layout(location = 7) in vec4 inColor;
layout(location = 9) in vec4 inTex;
out vec4 vColor;
out vec4 vTex;
void main()
{
    gl_Position = inPosition * mat4(rdVC[0], rdVC[1], rdVC[2], rdVC[3]);
    vColor = inColor;
    vTex = inTex;
}
)";

// Writes the interpolated vertex colour; the texture coordinate is left unused.
inline const char* kColorShader = R"(
in vec4 vColor;
in vec4 vTex;
void main() { rdColor0 = vColor; }
)";

inline const char* kTextureShader = R"(
layout(binding = 0) uniform sampler2D s0;
in vec4 vColor;
in vec4 vTex;
void main() { rdColor0 = texture(s0, vTex.xy); }
)";

// The volume shader samples with all three coordinates, so quad's w argument picks the slice
// depth.
inline const char* kVolumeShader = R"(
layout(binding = 0) uniform sampler3D s0;
in vec4 vColor;
in vec4 vTex;
void main() { rdColor0 = texture(s0, vTex.xyz); }
)";

// The cube sampler sits at binding 1, not 0, and looks up the direction in vTex.xyz.
inline const char* kCubeShader = R"(
layout(binding = 1) uniform samplerCube s1;
in vec4 vColor;
in vec4 vTex;
void main() { rdColor0 = texture(s1, vTex.xyz); }
)";

class Scene : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        driver = glCreateHeadlessDriver(&error);
        // A failed ASSERT in SetUp skips the test body; device stays null, and TearDown then
        // returns at once.
        ASSERT_TRUE(driver) << error;
        RdPresentParams params;
        params.backBufferWidth = kSize;
        params.backBufferHeight = kSize;
        RdDevice* created = nullptr;
        ASSERT_EQ(driver->createDevice(params, &created), RdResult::Ok);
        device = static_cast<GlDevice*>(created);
        // The offsets 0, 16 and 20 follow Vertex: a four-float position, then a four-byte colour.
        const RdVertexElement elements[] = {
            {0, 0, RdDeclType::Float4, RdDeclUsage::Position, 0},
            {0, 16, RdDeclType::Color, RdDeclUsage::Color, 0},
            {0, 20, RdDeclType::Float4, RdDeclUsage::TexCoord, 0},
        };
        ASSERT_EQ(device->createVertexDeclaration(elements, 3, &declaration), RdResult::Ok);
        ASSERT_EQ(device->createVertexBuffer(sizeof(Vertex) * 4096, RD_USAGE_DYNAMIC | RD_USAGE_WRITE_ONLY,
                                             RdPool::Default, &vertices),
                  RdResult::Ok);
        ASSERT_EQ(device->createVertexShader(kVertexShader, &vertexShader), RdResult::Ok);
        ASSERT_EQ(device->createPixelShader(kColorShader, &colorShader), RdResult::Ok);
        setMatrix(identity());
    }

    // Kept resources are released while the device still exists; the device is deleted last.
    void TearDown() override
    {
        if (!device)
            return;
        for (RdResource* resource : owned)
            resource->release();
        for (RdResource* resource : {static_cast<RdResource*>(declaration), static_cast<RdResource*>(vertices),
                                     static_cast<RdResource*>(vertexShader), static_cast<RdResource*>(colorShader)})
            if (resource)
                resource->release();
        delete device;
    }

    // The resource is recorded for release in TearDown, and the same pointer is handed back for
    // chaining.
    template <class T> T* keep(T* resource)
    {
        owned.push_back(resource);
        return resource;
    }

    using Matrix = std::array<std::array<f32, 4>, 4>;
    static Matrix identity() { return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; }

    // A row-vector matrix (v' = v M) goes into the registers by columns, as the content stores it.
    void setMatrix(const Matrix& m)
    {
        // Register r holds column r of m: the translation m[3][0] ends up in registers[0][3].
        f32 registers[4][4];
        for (u32 r = 0; r < 4; ++r)
            for (u32 c = 0; c < 4; ++c)
                registers[r][c] = m[c][r];
        ASSERT_EQ(device->setVertexShaderConstantF(0, &registers[0][0], 4), RdResult::Ok);
    }

    // A vertex at Direct3D 9 pixel coordinates of a target of the given size.
    static Vertex at(f32 x, f32 y, f32 z, u32 color, f32 u = 0, f32 v = 0, f32 w = 0, u32 width = kSize,
                     u32 height = kSize)
    {
        // Pixel coordinates map to clip space with y flipped: x = 16 of 64 gives -0.5, and y = 0
        // gives +1 at the top.
        return {{x / f32(width) * 2.0f - 1.0f, 1.0f - y / f32(height) * 2.0f, z, 1.0f}, color, {u, v, w, 0}};
    }

    // Two triangles covering x0..x1, y0..y1; texture coordinates u0..u1, v0..v1.
    static std::vector<Vertex> quad(f32 x0, f32 y0, f32 x1, f32 y1, f32 z, u32 color, f32 u0 = 0, f32 v0 = 0,
                                    f32 u1 = 1, f32 v1 = 1, f32 w = 0, u32 width = kSize, u32 height = kSize)
    {
        // a is the top left corner, b the top right, c the bottom left and d the bottom right.
        Vertex a = at(x0, y0, z, color, u0, v0, w, width, height), b = at(x1, y0, z, color, u1, v0, w, width, height);
        Vertex c = at(x0, y1, z, color, u0, v1, w, width, height), d = at(x1, y1, z, color, u1, v1, w, width, height);
        // The triangles a, b, c and c, b, d wind the same way on screen.
        return {a, b, c, c, b, d};
    }

    void draw(const std::vector<Vertex>& list, RdShader* pixel = nullptr, RdPrimitive type = RdPrimitive::TriangleList)
    {
        void* data = nullptr;
        // Each draw locks the buffer with discard and writes from offset 0, so every draw replaces
        // the previous list.
        ASSERT_EQ(vertices->lock(0, u32(list.size() * sizeof(Vertex)), RD_LOCK_DISCARD, &data), RdResult::Ok);
        std::memcpy(data, list.data(), list.size() * sizeof(Vertex));
        ASSERT_EQ(vertices->unlock(), RdResult::Ok);
        ASSERT_EQ(device->setVertexDeclaration(declaration), RdResult::Ok);
        ASSERT_EQ(device->setStreamSource(0, vertices, 0, sizeof(Vertex)), RdResult::Ok);
        ASSERT_EQ(device->setVertexShader(vertexShader), RdResult::Ok);
        ASSERT_EQ(device->setPixelShader(pixel ? pixel : colorShader), RdResult::Ok);
        // A triangle list of 6 vertices gives 2 primitives; a strip of 4 vertices also gives 2.
        u32 primitives = type == RdPrimitive::TriangleList ? u32(list.size() / 3) : u32(list.size() - 2);
        ASSERT_EQ(device->drawPrimitive(type, 0, primitives), RdResult::Ok);
    }

    RdShader* pixelShader(const char* source)
    {
        RdShader* shader = nullptr;
        EXPECT_EQ(device->createPixelShader(source, &shader), RdResult::Ok);
        return keep(shader);
    }

    RdTexture* renderTarget(u32 width = kSize, u32 height = kSize, RdFormat format = RdFormat::A8R8G8B8)
    {
        RdTexture* texture = nullptr;
        EXPECT_EQ(device->createTexture(width, height, 1, RD_USAGE_RENDER_TARGET, format, RdPool::Default, &texture),
                  RdResult::Ok);
        return keep(texture);
    }

    // An A8R8G8B8 managed texture filled by `texel(x, y)` (0xAARRGGBB).
    template <class F> RdTexture* colorTexture(u32 width, u32 height, F texel)
    {
        RdTexture* texture = nullptr;
        EXPECT_EQ(device->createTexture(width, height, 1, 0, RdFormat::A8R8G8B8, RdPool::Managed, &texture),
                  RdResult::Ok);
        RdLockedRect locked;
        EXPECT_EQ(texture->lockRect(0, &locked, 0), RdResult::Ok);
        for (u32 y = 0; y < height; ++y)
            for (u32 x = 0; x < width; ++x) {
                u32 value = texel(x, y);
                // Each row is addressed by the locked pitch, not by width * 4, since the pitch can
                // be wider.
                std::memcpy(static_cast<u8*>(locked.bits) + y * u32(locked.pitch) + x * 4, &value, 4);
            }
        EXPECT_EQ(texture->unlock(0), RdResult::Ok);
        return keep(texture);
    }

    void setTarget(RdSurface* surface, RdSurface* depth = nullptr)
    {
        ASSERT_EQ(device->setRenderTarget(0, surface), RdResult::Ok);
        ASSERT_EQ(device->setDepthStencilSurface(depth), RdResult::Ok);
    }

    // An A8R8G8B8 render target's texels as RGBA, top row first.
    GoldenImage read(RdSurface* target)
    {
        // The target is copied into a system-memory texture with getRenderTargetData, then each
        // texel is reordered from B, G, R, A to R, G, B, A.
        GoldenImage image;
        RdTexture* copy = nullptr;
        EXPECT_EQ(device->createTexture(target->width(), target->height(), 1, 0, target->format(),
                                        RdPool::SystemMemory, &copy),
                  RdResult::Ok);
        // When the copy cannot be made, the result is an empty image of size 0 x 0.
        if (!copy)
            return image;
        EXPECT_EQ(device->getRenderTargetData(target, copy->surface(0)), RdResult::Ok);
        image.width = target->width();
        image.height = target->height();
        const u8* bits = copy->levelContents(0);
        u32 pitch = copy->levelLayout(0).rowPitch;
        for (u32 y = 0; y < image.height; ++y)
            for (u32 x = 0; x < image.width; ++x) {
                const u8* bgra = bits + y * pitch + x * 4;
                image.rgba.insert(image.rgba.end(), {bgra[2], bgra[1], bgra[0], bgra[3]});
            }
        copy->release();
        return image;
    }

    static u32 pixel(const GoldenImage& image, u32 x, u32 y) // 0xAARRGGBB
    {
        const u8* p = &image.rgba[(size_t(y) * image.width + x) * 4];
        // Repacks RGBA bytes into 0xAARRGGBB, the inverse of the reordering in read.
        return u32(p[3]) << 24 | u32(p[0]) << 16 | u32(p[1]) << 8 | p[2];
    }

    std::unique_ptr<RdDriver> driver;
    GlDevice* device = nullptr;
    RdVertexDeclaration* declaration = nullptr;
    RdBuffer* vertices = nullptr;
    RdShader* vertexShader = nullptr;
    RdShader* colorShader = nullptr;
    std::vector<RdResource*> owned;
};

// Channels of two 0xAARRGGBB colours differ by at most `tolerance`.
inline ::testing::AssertionResult near(u32 expected, u32 actual, int tolerance = 2)
{
    // Each of the four bytes is compared on its own: with tolerance 2, 0xFF3366CC and 0xFF3468CC
    // match.
    for (u32 shift = 0; shift < 32; shift += 8) {
        int a = int((expected >> shift) & 255), b = int((actual >> shift) & 255);
        if (std::abs(a - b) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "expected 0x" << expected << ", got 0x" << actual;
    }
    return ::testing::AssertionSuccess();
}

} // namespace gltest
