// The screen clear and copy techniques as the content builder compiles them, loaded from the
// shader archive, recorded and replayed on llvmpipe; golden images in render/gl/golden.
#include <bit>

#include "render/gl/gl_scene_testing.h"
#include "render/render_screen_quad.h"
#include "render/shaders/screen_techniques.h"
#include "render/shader_system.h"
#include "render/commands/trans_replay.h"
#include "render/commands/trans_sort.h"
#include "render/commands/trans_technique.h"
#include "resource/archive.h"
#include "resource/resource_system.h"

namespace {

using namespace gltest;


// Opaque test colour with red from x*4, green from y*4 and blue from (x^y)*4, so neighbouring
// texels differ; each channel stays within its byte only while x and y are below 64. For example
// (40,20) gives red 160, green 80 and blue (40^20)*4 = 60*4 = 240, which is 0xFFA050F0.
u32 pattern(u32 x, u32 y) { return 0xFF000000 | (x * 4) << 16 | (y * 4) << 8 | ((x ^ y) * 4); }

class ScreenTechniques : public Scene {
protected:
    void SetUp() override
    {
        Scene::SetUp();
        // The resource system has to exist before the archive is fetched from it, and the registry
        // takes the device before the quad is made in it.
        resources = std::make_unique<sResource>(QT_BUILT_DATA_DIR); // the data tree the build made
        shaders = std::make_unique<sShader>();
        archive = resources->get<rArchive>(sShader::kArchivePath);
        ASSERT_NE(archive, nullptr);
        registry = std::make_unique<TransElementRegistry>(device);
        registry->setRenderSize(kSize, kSize);
        ASSERT_TRUE(quad.make(*registry));
        // The command buffer holds 64 KiB of recorded bytes and the key array holds 256 draws;
        // scratch matches the key count because the sort uses it as its work buffer.
        commands.resize(64 * 1024);
        keys.resize(256);
        scratch.resize(256);
    }

    void TearDown() override
    {
        // Techniques were created from the registry, so they are released before the registry is
        // reset.
        for (cTrans::Technique* t : techniques)
            t->release();
        quad.release();
        registry.reset();
        shaders->dropDeviceShaders(); // before the device
        if (archive)
            resources->release(archive);
        shaders.reset();
        resources.reset();
        Scene::TearDown();
    }

    // Starts a recording into the bound target with the quad's screen size set.
    void begin()
    {
        cTrans::FrameMemory memory;
        // Recording goes into the fixture's own buffers, and commandEnd is their size in bytes.
        memory.frameBase = commands.data();
        memory.commandEnd = u32(commands.size());
        memory.keys = keys.data();
        memory.keyCapacity = u32(keys.size());
        trans.beginFrame(memory);
        trans.beginScene(0, 0);
        trans.setViewport({0, 0, kSize, kSize, 0.0f, 1.0f});
        // With culling off, the quad shows whatever its winding; only colour writes are enabled.
        trans.setDrawState(u32(RdCull::None) << DS_CULL_SHIFT | DS_COLOR_WRITE_MASK);
        cTrans::Target target;
        // There is no depth attachment, so clears and draws touch colour only.
        target.depth = false;
        trans.recordTarget(target);
        f32 size[4];
        rdScreenSize(kSize, kSize, size);
        trans.setFloats(slot(kScreenSizeParameter), size, 1);
    }

    void drawScreen(s32 slot, u32 variation)
    {
        // A new technique is made for each draw and kept in `techniques` so that TearDown can
        // release it.
        cTrans::Technique* technique = cTrans::Technique::create(*registry, *shaders->techniqueAt(slot));
        ASSERT_NE(technique, nullptr);
        techniques.push_back(technique);
        trans.setTechnique(technique, 0, variation);
        ASSERT_TRUE(trans.draw(quad.geometry(), RdPrimitive::TriangleStrip, 0, 2));
    }

    // Sorts and replays what was recorded into `target`.
    void replay(RdSurface* target)
    {
        // Keys must be sorted before replay, and the sort needs scratch space of the same size as
        // the keys.
        transSortKeys(trans.keys(), trans.tagCount(), scratch.data());
        TransReplay replay(*device);
        replay.setSamplerStates(shaders->samplerStates(),
                                kShaderMaxSamplerStates);
        TransReplayTargets targets;
        targets.colorSurface = target;
        replay.begin(targets);
        replay.replay(commands.data(), trans.keys(), trans.tagCount());
        replay.end();
        // Clearing the frame lets the next begin() start empty, which the copy loop relies on.
        trans.clearFrame();
    }

    u32 slot(const char* name) const { return u32(shaders->parameterSlot(name)); }

    u32 copyVariation(std::initializer_list<std::string_view> names)
    {
        // Returns the copy technique's variation number whose switch values match these names.
        return shaders->techniqueAt(shaders->screenCopy())->selectByNames(names);
    }

    std::unique_ptr<sResource> resources;
    std::unique_ptr<sShader> shaders;
    rArchive* archive = nullptr;
    std::unique_ptr<TransElementRegistry> registry;
    RenderScreenQuad quad;
    std::vector<cTrans::Technique*> techniques;
    std::vector<u8> commands;
    std::vector<TransKeyEntry> keys, scratch;
    cTrans trans;
};

TEST_F(ScreenTechniques, ClearFillsTheTargetWithTheScreenColour)
{
    RdTexture* target = renderTarget();
    // Scaled to 8 bits, 0.25, 0.5 and 0.75 give 63.75, 127.5 and 191.25, so 0x40, 0x80 and 0xBF
    // are expected within 1 level.
    const f32 color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    begin();
    // The target is cleared to opaque black first, so only the draw can produce the expected
    // colour.
    trans.recordClear(RD_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    trans.setPass(PASS_SOLID);
    trans.setFloats(slot(kScreenColorParameter), color, 1);
    drawScreen(shaders->screenClear(), 0);
    replay(target->surface(0));
    GoldenImage image = read(target->surface(0));
    for (u32 y = 0; y < kSize; ++y)
        for (u32 x = 0; x < kSize; ++x)
            ASSERT_TRUE(near(0xFF4080BF, pixel(image, x, y), 1)) << x << ", " << y;
    EXPECT_GOLDEN("screen_clear", image);
}

TEST_F(ScreenTechniques, CopyPutsEveryTexelOnItsPixelAndTints)
{
    RdTexture* source = colorTexture(kSize, kSize, pattern);
    RdTexture* target = renderTarget();
    // Both the linear and the point variation must give exact texels, because source and target
    // are the same size; equality is checked, not nearness.
    for (u32 variation : {copyVariation({"Linear", "Plain"}), copyVariation({"Point"})}) {
        begin();
        // Both samplers are bound because each variation reads through a different one.
        trans.setSampler(slot("LinearSampler0"), source);
        trans.setSampler(slot("PointSampler0"), source);
        drawScreen(shaders->screenCopy(), variation);
        replay(target->surface(0));
        GoldenImage image = read(target->surface(0));
        for (u32 y = 0; y < kSize; ++y)
            for (u32 x = 0; x < kSize; ++x)
                ASSERT_EQ(pixel(image, x, y), pattern(x, y)) << "variation " << variation << " at " << x << ", " << y;
    }

    const f32 tint[4] = {0.5f, 1.0f, 0.25f, 1.0f};
    begin();
    trans.setSampler(slot("LinearSampler0"), source);
    trans.setFloats(slot(kScreenColorParameter), tint, 1);
    drawScreen(shaders->screenCopy(), copyVariation({"Tinted"}));
    replay(target->surface(0));
    GoldenImage image = read(target->surface(0));
    const u32 p = pattern(40, 20);
    // The tint halves red, keeps green and quarters blue. For (40,20), 0xFFA050F0 becomes red 80,
    // green 80 and blue 60, which is 0xFF50503C.
    const u32 expected = 0xFF000000 | ((p >> 16 & 255) / 2) << 16 | (p & 0xFF00) | (p & 255) / 4;
    EXPECT_TRUE(near(expected, pixel(image, 40, 20), 1));
    EXPECT_GOLDEN("screen_copy_tinted", image);
}

} // namespace
