// The screen clear and copy techniques as the content builder compiles them, loaded from the
// shader archive and drawn on llvmpipe; golden images in render/gl/golden.
#include <bit>

#include "foundation/test_temp_folder.h"
#include "render/gl/gl_test_scene.h"
#include "render/screen_techniques.h"
#include "render/shader_binder.h"
#include "render/shader_system.h"
#include "resource/archive.h"
#include "resource/resource_system.h"
#include "tools/content_builder.h"

namespace {

using namespace gltest;

constexpr int kTolerance = 3;

u32 pattern(u32 x, u32 y) { return 0xFF000000 | (x * 4) << 16 | (y * 4) << 8 | ((x ^ y) * 4); }

class ScreenTechniques : public Scene {
protected:
    static void SetUpTestSuite()
    {
        sData = new TestTempFolder;
        sBuilt = buildContent(QT_CONTENT_DIR, sData->path());
    }
    static void TearDownTestSuite()
    {
        delete sData;
        sData = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(sBuilt.error.empty()) << sBuilt.error;
        Scene::SetUp();
        resources = std::make_unique<sResource>(sData->path().c_str());
        shaders = std::make_unique<sShader>();
        archive = resources->get<rArchive>(sShader::kArchivePath);
        ASSERT_NE(archive, nullptr);
        ASSERT_EQ(device->createVertexDeclaration(kScreenVertexElements, 2, &screenDeclaration), RdResult::Ok);
        ASSERT_EQ(device->createVertexBuffer(sizeof(ScreenVertex) * 4, RD_USAGE_WRITE_ONLY, RdPool::Managed, &quad),
                  RdResult::Ok);
        ScreenVertex corners[4];
        rdScreenQuad(corners, 0.5f);
        void* data = nullptr;
        ASSERT_EQ(quad->lock(0, 0, 0, &data), RdResult::Ok);
        std::memcpy(data, corners, sizeof corners);
        ASSERT_EQ(quad->unlock(), RdResult::Ok);
        values = shaders->defaults();
        rdScreenSize(kSize, kSize, screenSize);
        values[shaders->parameterSlot(kScreenSizeParameter)] = {screenSize, 1, 0};
    }

    void TearDown() override
    {
        // Device shaders and the quad go before the device.
        for (RdResource* r : {static_cast<RdResource*>(screenDeclaration), static_cast<RdResource*>(quad)})
            if (r)
                r->release();
        if (archive)
            resources->release(archive);
        shaders.reset();
        resources.reset();
        Scene::TearDown();
    }

    void drawScreen(s32 technique, u32 variation)
    {
        const sShader::ShaderPair pair = shaders->shaders(technique, ShaderSelector::make(0, variation));
        ASSERT_TRUE(pair);
        ASSERT_TRUE(pair.technique->prepare(*device, *pair.vertex));
        ASSERT_TRUE(pair.technique->prepare(*device, *pair.pixel));
        ASSERT_EQ(device->setVertexShader(pair.vertex->device), RdResult::Ok);
        ASSERT_EQ(device->setPixelShader(pair.pixel->device), RdResult::Ok);
        binder.apply(*device, *pair.vertex, values, shaders->samplerStates());
        binder.apply(*device, *pair.pixel, values, shaders->samplerStates());
        ASSERT_EQ(device->setVertexDeclaration(screenDeclaration), RdResult::Ok);
        ASSERT_EQ(device->setStreamSource(0, quad, 0, sizeof(ScreenVertex)), RdResult::Ok);
        ASSERT_EQ(device->drawPrimitive(RdPrimitive::TriangleStrip, 0, 2), RdResult::Ok);
    }

    u32 copyVariation(std::initializer_list<std::string_view> names)
    {
        return shaders->techniqueAt(shaders->screenCopy())->selectByNames(names);
    }

    static inline TestTempFolder* sData = nullptr;
    static inline ContentBuildReport sBuilt;
    std::unique_ptr<sResource> resources;
    std::unique_ptr<sShader> shaders;
    rArchive* archive = nullptr;
    RdVertexDeclaration* screenDeclaration = nullptr;
    RdBuffer* quad = nullptr;
    ShaderBinder binder;
    ShaderValueTable values{};
    f32 screenSize[4] = {};
};

TEST_F(ScreenTechniques, ClearFillsTheTargetWithTheScreenColour)
{
    RdTexture* target = renderTarget();
    setTarget(target->surface(0));
    const f32 color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    values[shaders->parameterSlot(kScreenColorParameter)] = {color, 1, 0};
    ASSERT_EQ(device->beginScene(), RdResult::Ok);
    ASSERT_EQ(device->clear(0, nullptr, RD_CLEAR_TARGET, 0xFF000000, 1.0f, 0), RdResult::Ok);
    drawScreen(shaders->screenClear(), 0);
    ASSERT_EQ(device->endScene(), RdResult::Ok);
    GoldenImage image = read(target->surface(0));
    for (u32 y = 0; y < kSize; ++y)
        for (u32 x = 0; x < kSize; ++x)
            ASSERT_TRUE(near(0xFF4080BF, pixel(image, x, y), 1)) << x << ", " << y;
    EXPECT_EQ(goldenCheck("screen_clear", image, kTolerance), "");
}

TEST_F(ScreenTechniques, CopyPutsEveryTexelOnItsPixelAndTints)
{
    RdTexture* source = colorTexture(kSize, kSize, pattern);
    RdTexture* target = renderTarget();
    setTarget(target->surface(0));
    values[shaders->parameterSlot("LinearSampler0")] = {source, 0, 0};
    values[shaders->parameterSlot("PointSampler0")] = {source, 0, 0};
    for (u32 variation : {copyVariation({"Linear", "Plain"}), copyVariation({"Point"})}) {
        ASSERT_EQ(device->beginScene(), RdResult::Ok);
        drawScreen(shaders->screenCopy(), variation);
        ASSERT_EQ(device->endScene(), RdResult::Ok);
        GoldenImage image = read(target->surface(0));
        for (u32 y = 0; y < kSize; ++y)
            for (u32 x = 0; x < kSize; ++x)
                ASSERT_EQ(pixel(image, x, y), pattern(x, y)) << "variation " << variation << " at " << x << ", " << y;
    }

    const f32 tint[4] = {0.5f, 1.0f, 0.25f, 1.0f};
    values[shaders->parameterSlot(kScreenColorParameter)] = {tint, 1, 0};
    ASSERT_EQ(device->beginScene(), RdResult::Ok);
    drawScreen(shaders->screenCopy(), copyVariation({"Tinted"}));
    ASSERT_EQ(device->endScene(), RdResult::Ok);
    GoldenImage image = read(target->surface(0));
    const u32 p = pattern(40, 20);
    const u32 expected = 0xFF000000 | ((p >> 16 & 255) / 2) << 16 | (p & 0xFF00) | (p & 255) / 4;
    EXPECT_TRUE(near(expected, pixel(image, 40, 20), 1));
    EXPECT_EQ(goldenCheck("screen_copy_tinted", image, kTolerance), "");
}

} // namespace
