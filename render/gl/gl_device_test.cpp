// The OpenGL device's behaviour beyond the pictures: registers, alpha test, refused target
// combinations, queries, gamma, resolves, reset, thread hand-over and the driver's answers.
#include <thread>

#include "render/gl/gl_scene_testing.h"

namespace {

using namespace gltest;
using GlDeviceTest = Scene;

// The shader draws red only when bool register 5 is set and integer register 2 has y equal to 7;
// otherwise it draws white, so a lost register shows as white.
TEST_F(GlDeviceTest, ConstantRegistersKeepTheirValuesAcrossShaderChanges)
{
    RdShader* fromRegisters = pixelShader(R"(
in vec4 vColor;
in vec4 vTex;
void main() { rdColor0 = rdPixelBool(5) && rdPI[2].y == 7 ? rdPC[3] : vec4(1.0); }
)");
    RdShader* other = pixelShader("in vec4 vColor; in vec4 vTex; void main() { rdColor0 = vec4(0, 0, 1, 1); }");
    RdTexture* target = renderTarget();
    setTarget(target->surface(0));
    const f32 red[4] = {1, 0, 0, 1};
    const s32 ints[4] = {0, 7, 0, 0};
    const s32 yes = 1;
    // Registers are set once, before any draw and before either shader is bound.
    ASSERT_EQ(device->setPixelShaderConstantF(3, red, 1), RdResult::Ok);
    ASSERT_EQ(device->setPixelShaderConstantI(2, ints, 1), RdResult::Ok);
    ASSERT_EQ(device->setPixelShaderConstantB(5, &yes, 1), RdResult::Ok);
    ASSERT_EQ(device->beginScene(), RdResult::Ok);
    draw(quad(0, 0, 16, 64, 0.5f, 0), fromRegisters);
    // The middle strip switches to another program, which must not disturb the register buffers
    // the third strip reads.
    draw(quad(16, 0, 32, 64, 0.5f, 0), other);
    draw(quad(32, 0, 64, 64, 0.5f, 0), fromRegisters); // set once, still there
    ASSERT_EQ(device->endScene(), RdResult::Ok);
    GoldenImage image = read(target->surface(0));
    EXPECT_EQ(pixel(image, 8, 8), 0xFFFF0000u);
    EXPECT_EQ(pixel(image, 24, 8), 0xFF0000FFu);
    EXPECT_EQ(pixel(image, 48, 8), 0xFFFF0000u);
    // Starting at the last float register with a count of 2 reaches one past the end, which is
    // refused.
    EXPECT_EQ(device->setPixelShaderConstantF(RD_PS_FLOAT_REGISTERS - 1, red, 2), RdResult::InvalidCall);
}

TEST_F(GlDeviceTest, AlphaTestComparesEightBitAlphaWithTheReference)
{
    // Alpha sits in the top byte of the vertex colour; e.g. case 0 asks whether 0x40 is greater
    // than 0x80, which fails, so its strip stays at the cleared value 0.
    struct Case {
        RdCompare function;
        u32 reference;
        u32 alpha;
        bool drawn;
    } cases[] = {
        {RdCompare::Greater, 0x80, 0x40, false}, {RdCompare::Greater, 0x80, 0xC0, true},
        {RdCompare::Equal, 0x80, 0x80, true},    {RdCompare::Less, 0x80, 0x80, false},
        {RdCompare::Never, 0x00, 0xFF, false},   {RdCompare::GreaterEqual, 0x80, 0x80, true},
    };
    RdTexture* target = renderTarget();
    setTarget(target->surface(0));
    ASSERT_EQ(device->beginScene(), RdResult::Ok);
    ASSERT_EQ(device->clear(0, nullptr, RD_CLEAR_TARGET, 0x00000000, 1.0f, 0), RdResult::Ok);
    ASSERT_EQ(device->setRenderState(RdRenderState::AlphaTestEnable, 1), RdResult::Ok);
    for (u32 i = 0; i < std::size(cases); ++i) {
        ASSERT_EQ(device->setRenderState(RdRenderState::AlphaFunc, u32(cases[i].function)), RdResult::Ok);
        ASSERT_EQ(device->setRenderState(RdRenderState::AlphaRef, cases[i].reference), RdResult::Ok);
        draw(quad(f32(i * 8), 0, f32(i * 8 + 8), 8, 0.5f, cases[i].alpha << 24 | 0xFFFFFF));
    }
    ASSERT_EQ(device->endScene(), RdResult::Ok);
    GoldenImage image = read(target->surface(0));
    // Case i owns the 8-pixel strip starting at x = i * 8 and is sampled in its middle, at i * 8 +
    // 4.
    for (u32 i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(pixel(image, i * 8 + 4, 4) != 0, cases[i].drawn) << "case " << i;
}

TEST_F(GlDeviceTest, DepthSurfaceSmallerThanTheTargetIsRefused)
{
    RdTexture* target = renderTarget();
    RdSurface *small = nullptr, *large = nullptr;
    ASSERT_EQ(device->createDepthStencilSurface(32, 32, RdFormat::D24S8, 0, 0, &small), RdResult::Ok);
    ASSERT_EQ(device->createDepthStencilSurface(128, 128, RdFormat::D24S8, 0, 0, &large), RdResult::Ok);
    keep(small);
    keep(large);
    // The 32x32 depth surface is smaller than the target, so both the clear and the draw below
    // must be refused.
    setTarget(target->surface(0), small);
    ASSERT_EQ(device->beginScene(), RdResult::Ok);
    EXPECT_EQ(device->clear(0, nullptr, RD_CLEAR_TARGET | RD_CLEAR_DEPTH, 0xFFFF0000, 1.0f, 0), RdResult::InvalidCall);
    ASSERT_EQ(device->setVertexDeclaration(declaration), RdResult::Ok);
    ASSERT_EQ(device->setStreamSource(0, vertices, 0, sizeof(Vertex)), RdResult::Ok);
    ASSERT_EQ(device->setVertexShader(vertexShader), RdResult::Ok);
    ASSERT_EQ(device->setPixelShader(colorShader), RdResult::Ok);
    EXPECT_EQ(device->drawPrimitive(RdPrimitive::TriangleList, 0, 2), RdResult::InvalidCall);
    // A larger shared depth surface is fine: drawing covers the whole target.
    ASSERT_EQ(device->setDepthStencilSurface(large), RdResult::Ok);
    ASSERT_EQ(device->clear(0, nullptr, RD_CLEAR_TARGET | RD_CLEAR_DEPTH, 0xFF000000, 1.0f, 0), RdResult::Ok);
    draw(quad(0, 0, 64, 64, 0.5f, 0xFF00FF00));
    ASSERT_EQ(device->endScene(), RdResult::Ok);
    GoldenImage image = read(target->surface(0));
    EXPECT_EQ(pixel(image, 63, 63), 0xFF00FF00u);
}

TEST_F(GlDeviceTest, DrawsOutsideTheirBuffersAreRefused)
{
    RdTexture* target = renderTarget();
    setTarget(target->surface(0));
    ASSERT_EQ(device->beginScene(), RdResult::Ok);
    ASSERT_EQ(device->setVertexDeclaration(declaration), RdResult::Ok);
    ASSERT_EQ(device->setStreamSource(0, vertices, 0, sizeof(Vertex)), RdResult::Ok);
    ASSERT_EQ(device->setVertexShader(vertexShader), RdResult::Ok);
    ASSERT_EQ(device->setPixelShader(colorShader), RdResult::Ok);
    // Starting at vertex 4095, one triangle runs past the end of the bound vertex buffer.
    EXPECT_EQ(device->drawPrimitive(RdPrimitive::TriangleList, 4095, 1), RdResult::InvalidCall);
    RdBuffer* indices = nullptr;
    // 12 bytes of 16-bit indices hold 6 indices: 3 triangles need 9 and are refused, 2 triangles
    // need exactly 6 and pass.
    ASSERT_EQ(device->createIndexBuffer(12, 0, RdFormat::Index16, RdPool::Managed, &indices), RdResult::Ok);
    keep(indices);
    ASSERT_EQ(device->setIndices(indices), RdResult::Ok);
    EXPECT_EQ(device->drawIndexedPrimitive(RdPrimitive::TriangleList, 0, 0, 4, 0, 3), RdResult::InvalidCall);
    EXPECT_EQ(device->drawIndexedPrimitive(RdPrimitive::TriangleList, 0, 0, 4, 0, 2), RdResult::Ok);
    ASSERT_EQ(device->endScene(), RdResult::Ok);
}

TEST_F(GlDeviceTest, EventQueryCompletesOncePolled)
{
    RdQuery* query = nullptr;
    ASSERT_EQ(device->createQuery(RdQueryType::Event, &query), RdResult::Ok);
    keep(query);
    ASSERT_EQ(device->issueQuery(query), RdResult::Ok);
    RdResult result = RdResult::False;
    // getQueryData answers False while the fence is pending, so the loop polls with flush,
    // yielding between attempts, up to 100000 times.
    for (int i = 0; i < 100000 && result == RdResult::False; ++i) {
        result = device->getQueryData(query, true);
        if (result == RdResult::False)
            std::this_thread::yield();
    }
    EXPECT_EQ(result, RdResult::Ok);
}

TEST_F(GlDeviceTest, PresentAppliesTheGammaRamp)
{
    RdSurface* back = nullptr;
    ASSERT_EQ(device->getBackBuffer(&back), RdResult::Ok);
    setTarget(back);
    back->release();
    ASSERT_EQ(device->clear(0, nullptr, RD_CLEAR_TARGET, 0xFF204060, 1.0f, 0), RdResult::Ok);
    RdGammaRamp inverted;
    // Each entry spreads an 8-bit value over 16 bits by multiplying by 257, e.g. entry 0 becomes
    // 65535, so the ramp maps every channel v to 255 - v.
    for (u32 i = 0; i < 256; ++i)
        inverted.red[i] = inverted.green[i] = inverted.blue[i] = u16((255 - i) * 257);
    device->setGammaRamp(inverted);
    ASSERT_EQ(device->present(), RdResult::Ok);
    GoldenImage shown;
    ASSERT_EQ(device->readPresentedImage(&shown.rgba, &shown.width, &shown.height), RdResult::Ok);
    ASSERT_EQ(shown.width, kSize);
    // The clear colour 0xFF204060 becomes 0xDF, 0xBF and 0x9F per channel (255 minus 0x20, 0x40
    // and 0x60), with alpha left at 0xFF.
    EXPECT_EQ(pixel(shown, 0, 0), 0xFFDFBF9Fu);
    EXPECT_EQ(pixel(shown, 63, 63), 0xFFDFBF9Fu);
}

TEST_F(GlDeviceTest, MultisampledTargetResolvesIntoATexture)
{
    u32 quality = 0;
    // For 4 samples the driver reports one quality level, so the target below must ask for quality
    // 0.
    ASSERT_TRUE(driver->checkMultiSample(RdFormat::A8R8G8B8, true, 4, &quality));
    EXPECT_EQ(quality, 1u);
    RdSurface* multisampled = nullptr;
    ASSERT_EQ(device->createRenderTarget(kSize, kSize, RdFormat::A8R8G8B8, 4, 0, &multisampled), RdResult::Ok);
    keep(multisampled);
    RdTexture* resolved = renderTarget();
    setTarget(multisampled);
    ASSERT_EQ(device->beginScene(), RdResult::Ok);
    ASSERT_EQ(device->clear(0, nullptr, RD_CLEAR_TARGET, 0xFF000000, 1.0f, 0), RdResult::Ok);
    // Only the left half is drawn white, so after the resolve x = 16 reads white and x = 48 keeps
    // the black clear.
    draw(quad(0, 0, 32, 64, 0.5f, 0xFFFFFFFF));
    ASSERT_EQ(device->endScene(), RdResult::Ok);
    ASSERT_EQ(device->stretchRect(multisampled, nullptr, resolved->surface(0), nullptr, RdStretchFilter::Point),
              RdResult::Ok);
    GoldenImage image = read(resolved->surface(0));
    EXPECT_EQ(pixel(image, 16, 16), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(image, 48, 16), 0xFF000000u);
    RdRect half{0, 0, 32, 32};
    // Resolving a 32x32 source rectangle into the whole destination would need scaling, which a
    // resolve refuses.
    EXPECT_EQ(device->stretchRect(multisampled, &half, resolved->surface(0), nullptr, RdStretchFilter::Linear),
              RdResult::InvalidCall); // a resolve cannot scale
}

TEST_F(GlDeviceTest, ResetNeedsDefaultPoolObjectsReleasedAndResizesTheBackBuffer)
{
    RdTexture* target = nullptr;
    ASSERT_EQ(device->createTexture(16, 16, 1, RD_USAGE_RENDER_TARGET, RdFormat::A8R8G8B8, RdPool::Default, &target),
              RdResult::Ok);
    RdPresentParams params = device->presentParams();
    params.backBufferWidth = 32;
    params.backBufferHeight = 16;
    // The live default-pool texture blocks the reset, and the device keeps its old back buffer.
    EXPECT_EQ(device->reset(params), RdResult::InvalidCall);
    target->release();
    EXPECT_EQ(device->reset(params), RdResult::InvalidCall); // the dynamic vertex buffer is default pool too
    vertices->release();
    vertices = nullptr;
    // Once no default-pool object is alive, the reset succeeds and builds a 32x16 back buffer.
    ASSERT_EQ(device->reset(params), RdResult::Ok);
    EXPECT_EQ(device->testCooperativeLevel(), RdResult::Ok);
    RdSurface* back = nullptr;
    ASSERT_EQ(device->getBackBuffer(&back), RdResult::Ok);
    EXPECT_EQ(back->width(), 32u);
    EXPECT_EQ(back->height(), 16u);
    ASSERT_EQ(device->clear(0, nullptr, RD_CLEAR_TARGET, 0xFF112233, 1.0f, 0), RdResult::Ok);
    GoldenImage image = read(back);
    back->release();
    // (31, 15) is the last pixel of the 32x16 back buffer, so the clear reached its full new size.
    EXPECT_EQ(pixel(image, 31, 15), 0xFF112233u);
}

TEST_F(GlDeviceTest, AnotherThreadDrawsOnceItHoldsTheDevice)
{
    RdTexture* target = renderTarget();
    setTarget(target->surface(0));
    RdShader* pixel = colorShader;
    // After releasing the device, calls that need the context answer InvalidCall on this thread.
    device->releaseThread();
    EXPECT_EQ(device->clear(0, nullptr, RD_CLEAR_TARGET, 0, 1.0f, 0), RdResult::InvalidCall); // not held here
    std::thread renderer([&] {
        device->acquireThread();
        EXPECT_EQ(device->beginScene(), RdResult::Ok);
        EXPECT_EQ(device->clear(0, nullptr, RD_CLEAR_TARGET, 0xFF000000, 1.0f, 0), RdResult::Ok);
        draw(quad(0, 0, 64, 64, 0.5f, 0xFFFF00FF), pixel);
        EXPECT_EQ(device->endScene(), RdResult::Ok);
        // The worker releases the device before ending, so the main thread can acquire it again.
        device->releaseThread();
    });
    renderer.join();
    device->acquireThread();
    GoldenImage image = read(target->surface(0));
    // Scene::pixel is named in full because the local variable pixel hides the fixture's function.
    EXPECT_EQ(Scene::pixel(image, 10, 10), 0xFFFF00FFu);
}

TEST_F(GlDeviceTest, DriverDescribesTheAdapterAndItsFormats)
{
    EXPECT_STRNE(driver->adapterIdentifier().description, "");
    EXPECT_EQ(driver->caps().pixelShaderVersion >> 8, 3u);
    EXPECT_GE(driver->caps().maxTextureSize, 2048u);
    // The headless driver is expected to list exactly one mode for X8R8G8B8, and asking for index
    // 1 fails.
    EXPECT_EQ(driver->adapterModeCount(RdFormat::X8R8G8B8), 1u);
    RdDisplayMode mode{};
    EXPECT_TRUE(driver->enumAdapterMode(RdFormat::X8R8G8B8, 0, &mode));
    EXPECT_EQ(mode.width, 1280u);
    EXPECT_FALSE(driver->enumAdapterMode(RdFormat::X8R8G8B8, 1, &mode));
    // Each question expects checkDeviceFormat's answer: compressed formats serve as plain textures
    // but not as render targets or volumes, a colour format is no depth surface, and a value
    // outside the table is refused.
    struct Question {
        u32 usage;
        RdResourceType type;
        RdFormat format;
        bool answer;
    } questions[] = {
        {RD_USAGE_RENDER_TARGET | RD_USAGE_QUERY_BLENDING | RD_USAGE_QUERY_FILTER, RdResourceType::Texture,
         RdFormat::A16B16G16R16F, true},
        {RD_USAGE_RENDER_TARGET, RdResourceType::Texture, RdFormat::A8R8G8B8, true},
        {0, RdResourceType::Texture, RdFormat::DXT5, true},
        {RD_USAGE_RENDER_TARGET, RdResourceType::Texture, RdFormat::DXT1, false},
        {0, RdResourceType::VolumeTexture, RdFormat::DXT1, false},
        {RD_USAGE_DEPTH_STENCIL, RdResourceType::Surface, RdFormat::D24S8, true},
        {RD_USAGE_DEPTH_STENCIL, RdResourceType::Surface, RdFormat::A8R8G8B8, false},
        {0, RdResourceType::Texture, RdFormat(12345), false},
    };
    for (const Question& q : questions)
        EXPECT_EQ(driver->checkDeviceFormat(q.usage, q.type, q.format), q.answer) << u32(q.format);
    // Every colour format the table lists and the driver accepts can be made with a full chain.
    u32 count;
    const RdFormatInfo* table = rdFormatTable(&count);
    for (u32 i = 0; i < count; ++i) {
        if (!(table[i].flags & RD_FORMAT_COLOR) || !driver->checkDeviceFormat(0, RdResourceType::Texture, table[i].format))
            continue;
        RdTexture* texture = nullptr;
        ASSERT_EQ(device->createTexture(16, 16, 0, 0, table[i].format, RdPool::Managed, &texture), RdResult::Ok)
            << table[i].name;
        // With levels 0, a 16x16 texture gets the full chain 16, 8, 4, 2, 1, which is 5 levels.
        EXPECT_EQ(texture->levelCount(), 5u);
        ASSERT_EQ(device->setTexture(0, texture), RdResult::Ok);
        texture->release();
    }
}

// The shader is accepted at creation because only a non-empty source is checked; the call to
// prepare compiles it, and the death test expects the process to exit there.
void compileBrokenShader()
{
    std::string error;
    auto driver = glCreateHeadlessDriver(&error);
    RdPresentParams params{16, 16};
    RdDevice* device = nullptr;
    driver->createDevice(params, &device);
    RdShader* shader = nullptr;
    device->createPixelShader("void main() { rdColor0 = undefinedName; }", &shader);
    static_cast<GlShader*>(shader)->prepare(static_cast<GlDriver*>(driver.get())->api());
}

TEST(GlDeviceDeathTest, ShaderThatDoesNotCompileStopsWithTheDriverLog)
{
    // The threadsafe style runs the death statement in a freshly started copy of the test binary.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child must exit with code 1 and print a message matching the pattern.
    EXPECT_EXIT(compileBrokenShader(), ::testing::ExitedWithCode(1), "Pixel shader [0-9]+ does not compile");
}

} // namespace
