// The render system on the null device: the frame pipeline, the rendering thread, device loss
// and reset, deferred destruction across frames, settings and the shell's calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "foundation/registry.h"
#include "render/built_shaders_testing.h"
#include "platform/thread.h"
#include "render/gl/gl_platform.h"
#include "render/null/null_device.h"
#include "render/render_gamma.h"
#include "render/render_rate.h"
#include "render/render_system.h"
#include "render/materials/material_standard.h"
#include "render/shader_testing.h"
#include "render/textures/texture_host.h"
#include "render/textures/texture_resource.h"
#include "render/trans_material_sink.h"
#include "render/commands/trans_technique.h"
#include "render/commands/trans_element.h"

namespace {

// The null device's settings; SetUp puts back the defaults before each case, and a case changes
// them before make() so that the driver built through nullDriver starts with them.
RdNullConfig gConfig;

// Registered as the render system's driver factory in SetUp; it never fills the error string and
// always hands back a null driver made from the current gConfig.
std::unique_ptr<RdDriver> nullDriver(std::string*) { return std::make_unique<RdNullDriver>(gConfig); }

// Counts trace lines that start with the prefix, because rfind at position 0 only matches there.
// For example, "stretchRect" matches "stretchRect(...)" but not a line that only contains it
// further in.
size_t countOf(const std::vector<std::string>& lines, const std::string& prefix)
{
    return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// Each case gets a fresh null-device config, the null driver factory and built shaders; the render
// system exists only after make().
struct RenderSystem : ::testing::Test {
    sRender* render = nullptr;
    BuiltShaders built;

    void SetUp() override
    {
        gConfig = RdNullConfig{};
        sRender::setDriverFactory(nullDriver);
        built.make();
    }
    void TearDown() override
    {
        // The render system is deleted while the built shaders still exist, and the shell is
        // cleared afterwards so that a window or catalogue from one case never reaches the next.
        delete render;
        built.reset();
        sRender::setDriverFactory(nullptr);
        sRender::setShell({});
    }
    void make() { render = new sRender(); }
    RdNullDevice& device() { return *static_cast<RdNullDevice*>(render->device()); }
    // One main-loop iteration. The first case shows that a frame recorded here is replayed and
    // drawn only during the next iteration's end, while its present count rises at once.
    void frame()
    {
        render->beginFrame();
        render->move();
        render->endFrame();
    }
};

// Three iterations give three presents but only two replays. Each replay draws the screen clear
// and the copy, so there are 2 × 2 = 4 draws and two clear lines in the trace.
TEST_F(RenderSystem, EveryFrameIsClearedAndPresentedOneIterationAfterItWasRecorded)
{
    make();
    EXPECT_EQ(sRender::sInstance, render);
    EXPECT_EQ(render->renderWidth(), 1280u);
    EXPECT_FALSE(render->fullScreen());
    device().clearTrace();
    frame();
    u32 count = 0;
    // Reads the recorded command count of the buffer just filled, before anything has replayed it.
    render->frameList(render->bufferIndex(), &count);
    EXPECT_GT(count, 0u);             // recorded ...
    EXPECT_EQ(device().counters().draws, 0u); // ... but not yet replayed
    EXPECT_EQ(device().counters().presents, 1u);
    frame();
    frame();
    EXPECT_EQ(device().counters().presents, 3u);
    EXPECT_EQ(device().counters().draws, 4u); // the screen clear and copy of two frames
    const std::vector<std::string>& trace = device().trace();
    EXPECT_EQ(countOf(trace, "clear(1, 0x7, 0xFF000000, 1, 0)"), 2u);
    EXPECT_EQ(countOf(trace, "stretchRect"), 2u);
    EXPECT_EQ(countOf(trace, "present"), 3u);
    EXPECT_GT(render->renderFps(), 0.0f);
    EXPECT_TRUE(std::isfinite(render->renderFps()));
    EXPECT_EQ(render->mPassProfile[PASS_SCREEN].mMesh, 2u);
    EXPECT_EQ(render->mPassProfile[PASS_BEGIN].mClear, 1u);
}

TEST_F(RenderSystem, RecordersStartScenesWithTheShaderSystemsValuesAndLogWhatTheyDraw)
{
    make();
    sShader& shaders = *built.shaders;
    const f32 test[4] = {1, 2, 3, 4};
    // The value is placed in the shader system's parameter before the frame, and beginScene below
    // must hand the same four floats to the recorder.
    std::memcpy(shaders.mTestParam, test, sizeof test);
    frame();
    cTrans& trans = render->trans(0);
    // Starting a scene by hand sets the recorder's slots the way every scene start does: first the
    // defaults, then the scene values.
    trans.beginScene(0, 0);
    const TransParamValue value = trans.parameter(u32(shaders.parameterSlot("gLwTestParam")));
    ASSERT_NE(value.data, nullptr);
    EXPECT_EQ(std::memcmp(value.data, test, sizeof test), 0);
    // The anti-aliasing factor follows the recording buffer; the other slots hold zeros.
    const TransParamValue factor = trans.parameter(u32(shaders.parameterSlot("gLwDFAAFactor")));
    ASSERT_NE(factor.data, nullptr);
    // The factor differs between the two buffers: 1 for buffer 0 and -1 for buffer 1.
    EXPECT_EQ(*static_cast<const f32*>(factor.data), render->bufferIndex() == 0 ? 1.0f : -1.0f);
    const TransParamValue world = trans.parameter(u32(shaders.parameterSlot("gLwWorld")));
    ASSERT_NE(world.data, nullptr);
    // gLwWorld is a register-reading slot the shader system leaves at its default, so its data
    // points at the shared zero registers.
    EXPECT_EQ(static_cast<const f32*>(world.data)[0], 0.0f);

    // The screen clear and the plain linear copy, each pass 0 and variation 0.
    const u32 clear = shaders.technique(u32(shaders.screenClear())).mId;
    const u32 copy = shaders.technique(u32(shaders.screenCopy())).mId;
    // usedShaders unpacks each key as the technique in the top 32 bits, the pass in the low 8 bits
    // and the variation in bits 8 to 31. Both lists are sorted by technique so the comparison does
    // not depend on id order.
    std::vector<ShaderLogEntry> used = render->usedShaders();
    std::sort(used.begin(), used.end(), [](auto& a, auto& b) { return a.technique < b.technique; });
    std::vector<ShaderLogEntry> expected{{clear, 0, 0}, {copy, 0, 0}};
    std::sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.technique < b.technique; });
    EXPECT_EQ(used, expected);
}

TEST_F(RenderSystem, AMaterialHandsItsStatesValuesAndTexturesToTheRecorder)
{
    make();
    frame(); // the system textures load once frames run on a device
    sShader& shaders = *built.shaders;
    rTexture* white = shaders.systemTexture(SystemTexture::NullWhite);
    ASSERT_NE(white, nullptr);
    EXPECT_NE(shaders.systemTexture(SystemTexture::DefaultCube), nullptr);

    cTrans& trans = render->trans(0);
    trans.beginScene(0, 0);
    // Made with new and given back with release() at the end, not deleted.
    auto* material = new cMaterialStandard();
    ASSERT_TRUE(material->setTechniqueName("tLwMaterialStandard"));
    ASSERT_TRUE(material->setPipelineValueName(1, "NormalMap"));
    material->mDiffuseFactor[1] = 0.5f;
    // The sink stands between the material and the recorder; the sort key is set before apply, and
    // the checks below read the pass from that key.
    TransMaterialSink sink(trans, *render, shaders);
    material->setSortKey(sink, 0);
    material->apply(sink);

    EXPECT_EQ(transKeyPass(trans.key()), u32(PASS_SOLID));
    ASSERT_NE(trans.technique(), nullptr);
    // The recorder must hold the same render-side form that technique() gives for the material's
    // slot, and that form must point back at the shader system's technique.
    EXPECT_EQ(trans.technique(), render->technique(material->technique()));
    EXPECT_EQ(trans.technique()->source(), shaders.techniqueAt(material->technique()));
    EXPECT_EQ(trans.drawState(), material->stateWords().drawState);
    auto value = [&](const char* name) { return trans.parameter(u32(shaders.parameterSlot(name))); };
    ASSERT_NE(value("gLwDiffuseFactor").data, nullptr);
    EXPECT_EQ(static_cast<const f32*>(value("gLwDiffuseFactor").data)[1], 0.5f);
    // No base map: the white system texture; no normal map: the flat one.
    EXPECT_EQ(value("LwSamplerAlbedoMap").data, transDeviceTextureValue(white->deviceTexture()));
    rTexture* flat = shaders.systemTexture(SystemTexture::NullNormal);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(value("LwSamplerNormalMap").data, transDeviceTextureValue(flat->deviceTexture()));
    material->release();
}

TEST_F(RenderSystem, AReloadedTechniqueIsTakenUpAtTheNextFrame)
{
    make();
    frame();
    sShader& shaders = *built.shaders;
    const s32 slot = shaders.screenClear();
    // The first call makes the form under the lock; later calls return it without asking the
    // shader system again.
    cTrans::Technique* before = render->technique(slot);
    ASSERT_NE(before, nullptr);
    // A file loaded in the middle of a frame puts its own technique in the slot.
    BfxFile file;
    file.techniques.push_back(shadertest::technique("tLwScreenClear"));
    rShader reloaded;
    ASSERT_TRUE(shadertest::load(reloaded, shadertest::bytes(file))) << reloaded.lastError();
    ASSERT_EQ(shaders.techniqueAt(slot), reloaded.techniqueAt(0));
    EXPECT_EQ(render->technique(slot), before); // recorders may still hold the old form
    // The frame's refresh sees that the slot's source no longer matches the entry and makes a new
    // form. The old one is released but lives on while frames still draw with it.
    frame();
    cTrans::Technique* after = render->technique(slot);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->source(), reloaded.techniqueAt(0));
    frame();
    reloaded.unload();
}

TEST_F(RenderSystem, OnlyTheRenderingThreadTouchesTheDevice)
{
    make();
    u32 mainThread = platform::currentThreadId();
    u32 deviceThread = 0;
    // The captureless lambda becomes a plain function pointer. It writes the id of the thread it
    // runs on into the u32 passed as the second argument.
    render->runOnDevice([](RdDevice&, void* out) { *static_cast<u32*>(out) = platform::currentThreadId(); },
                        &deviceThread);
    EXPECT_NE(deviceThread, 0u);
    EXPECT_NE(deviceThread, mainThread);
}

TEST_F(RenderSystem, TexturesAreMadeOnTheRenderingThreadFromAnyThreadAndGoAfterTheFramesThatMayUseThem)
{
    make();
    TextureHost* host = TextureHost::current();
    ASSERT_NE(host, nullptr);
    u32 deviceThread = 0;
    render->runOnDevice([](RdDevice&, void* out) { *static_cast<u32*>(out) = platform::currentThreadId(); },
                        &deviceThread);
    // A loader thread asks while the main thread goes on with its frames.
    struct Ask {
        TextureHost* host;
        u32 thread = 0;
        RdTexture* texture = nullptr;
    } ask{host};
    // The texture is created only on the first of the four requests; the rest only record the
    // thread that served them.
    std::thread loader([&ask] {
        for (int i = 0; i < 4; ++i)
            ask.host->runOnDevice(
                [](RdDevice& device, void* p) {
                    auto* a = static_cast<Ask*>(p);
                    a->thread = platform::currentThreadId();
                    if (!a->texture) {
                        EXPECT_EQ(device.createTexture(8, 8, 1, 0, RdFormat::A8R8G8B8, RdPool::Managed, &a->texture),
                                  RdResult::Ok);
                    }
                },
                &ask);
    });
    for (int i = 0; i < 4; ++i)
        frame();
    loader.join();
    EXPECT_EQ(ask.thread, deviceThread);
    ASSERT_NE(ask.texture, nullptr);

    // The extra reference keeps the texture alive so its count can still be read after the host
    // lets go of it.
    ask.texture->addRef(); // to watch it
    host->releaseTexture(ask.texture);
    frame(); // the frame recorded before the release may still be replayed
    // After one frame the host still holds its reference as well as this one. After the second
    // frame only the reference taken here is left.
    EXPECT_EQ(ask.texture->refCount(), 2);
    frame();
    EXPECT_EQ(ask.texture->refCount(), 1);
    ask.texture->release();
}

// With the rendering thread off, the replay runs on the main thread. Two iterations still replay
// one frame, which gives its two draws.
TEST_F(RenderSystem, WithoutARenderingThreadTheReplayRunsBeforeThePresent)
{
    make();
    render->mParallelRendering = false;
    frame();
    frame();
    EXPECT_EQ(device().counters().draws, 2u);
    EXPECT_GT(render->renderFps(), 0.0f);
    // Rendering off: the next iteration still presents but replays nothing, so the draw count
    // stays the same while presents go to three.
    render->mDisableRendering = true;
    frame();
    EXPECT_EQ(device().counters().draws, 2u);
    EXPECT_EQ(device().counters().presents, 3u);
}

TEST_F(RenderSystem, ALostDeviceSkipsFramesUntilTheResetWorks)
{
    make();
    frame();
    frame();
    u32 draws = device().counters().draws;
    // The null device reports the loss at the next present, then answers "lost" to two more checks
    // before it allows a reset.
    device().loseAtNextPresent(2); // lost at the next present; asked twice before it may be reset
    frame();
    EXPECT_TRUE(render->pendingChanges() & sRender::CHANGE_DEVICE_LOST);
    frame(); // asked again: still lost
    EXPECT_EQ(device().counters().resets, 0u);
    frame(); // now it answers "not reset": the reset path runs
    EXPECT_EQ(device().counters().resets, 1u);
    EXPECT_EQ(render->pendingChanges(), 0u);
    EXPECT_EQ(device().counters().draws, draws + 2); // the one frame replayed before the loss
    ASSERT_TRUE(render->frameTargets().made());
    frame();
    frame();
    // Of the two frames after the reset, the first only records and the second replays, which adds
    // one frame's two draws.
    EXPECT_EQ(device().counters().draws, draws + 4);
    EXPECT_FALSE(device().lost());
}

TEST_F(RenderSystem, AResetRemakesTheTargetsAtTheNewSize)
{
    make();
    frame();
    render->requestDisplay(false, 640, 360);
    EXPECT_TRUE(render->pendingChanges() & sRender::CHANGE_DISPLAY_SIZE);
    frame();
    EXPECT_EQ(render->pendingChanges(), 0u);
    EXPECT_EQ(render->renderWidth(), 640u);
    EXPECT_EQ(render->backBufferWidth(), 640u);
    EXPECT_EQ(render->frameTargets().mpScreenTexture->mWidth, 640u);
    // The quarter texture is 640 / 4 = 160 wide and the cache frame 640 / 2 = 320, both following
    // the new render width.
    EXPECT_EQ(render->frameTargets().mpScreenQTexture->mWidth, 160u);
    EXPECT_EQ(render->frameTargets().mpCacheFrameTexture->mWidth, 320u);
    EXPECT_EQ(render->presentRect().right, 640);
    device().clearTrace();
    frame();
    frame();
    EXPECT_EQ(countOf(device().trace(), "setRenderTarget(0, 640x360)"), 2u); // the colour surface, the back buffer
}

// Records one use of `texture` into every frame's first scene.
struct TextureViewport : RenderViewports {
    // When set, setup records one resolve of it into scene 0; when cleared, later frames record
    // nothing.
    cTrans::Texture* texture = nullptr;
    bool active(u32 index) const override { return index == 0; }
    u32 scene(u32) const override { return 0; }
    void setup(u32, cTrans& trans) override
    {
        if (texture)
            trans.recordResolve(texture, nullptr, nullptr);
    }
    bool screenRegion(u32, RdRect* region) const override
    {
        *region = {0, 0, 1 << 16, 1 << 16};
        return true;
    }
    u32 blankColor() const override { return 0xFF000000; }
};

TEST_F(RenderSystem, AnElementReleasedDuringAFrameGoesAfterTheFrameThatUsedItIsReplayed)
{
    make();
    TextureViewport viewport;
    render->setViewports(&viewport);
    viewport.texture = cTrans::Texture::create(render->elements(), 16, 16, 1, RdFormat::A8R8G8B8,
                                               cTrans::Element::FLAG_RENDER_TARGET);
    ASSERT_NE(viewport.texture, nullptr);
    cTrans::Texture* texture = viewport.texture;
    auto alive = [&] {
        std::vector<cTrans::Element*> all = render->elements().elements();
        return std::find(all.begin(), all.end(), texture) != all.end();
    };
    render->beginFrame();
    render->move(); // recorded with the texture
    // Cleared before the release so that no later frame records the texture again; only the frame
    // already recorded still uses it.
    viewport.texture = nullptr;
    texture->release();
    EXPECT_TRUE(alive());
    render->endFrame(); // the frame before is replayed and swept, this one not yet
    EXPECT_TRUE(alive());
    frame(); // replayed now, then swept
    EXPECT_FALSE(alive());
    render->setViewports(nullptr);
}

TEST_F(RenderSystem, TemporaryTexturesComeFromThePool)
{
    make();
    cTrans::Texture* a = render->getTempTexture("uTest", "A", 64, 64, 1, RdFormat::A8R8G8B8,
                                                cTrans::Element::FLAG_RENDER_TARGET);
    ASSERT_NE(a, nullptr);
    // The same owner, name, size, format and flags give the same pooled texture back.
    EXPECT_EQ(render->getTempTexture("uTest", "A", 64, 64, 1, RdFormat::A8R8G8B8, cTrans::Element::FLAG_RENDER_TARGET),
              a);
    // Released once for each of the two gets.
    render->releaseTempTexture(a, "uTest", "A");
    render->releaseTempTexture(a, "uTest", "A");
    frame();
    // The light mask is the pool's only entry left.
    EXPECT_STREQ(render->mPassProfile[0].mName, "BEGIN");
    EXPECT_EQ(render->frameTargets().mpLightMaskTexture->refCount(), 2);
}

TEST_F(RenderSystem, GammaOfZeroOrBelowGivesAFiniteRamp)
{
    // Zero, negative, NaN and tiny values must all give a ramp that never falls and starts at 0.
    for (f32 gamma : {0.0f, -1.0f, std::nanf(""), 1e-30f}) {
        RdGammaRamp ramp = renderGammaRamp(gamma);
        for (u32 i = 1; i < 256; ++i)
            EXPECT_GE(ramp.red[i], ramp.red[i - 1]) << gamma;
        EXPECT_EQ(ramp.red[0], 0u);
    }
    RdGammaRamp identity = renderGammaRamp(1.0f);
    // The identity ramp: 65535 × 128 / 256 = 32767.5, floored to 32767.
    EXPECT_EQ(identity.red[128], 32767u); // floor(65535 * 128 / 256)
    // A gamma of 0 falls back to the identity ramp.
    EXPECT_EQ(renderGammaRamp(0.0f).green[200], identity.green[200]);
    // The ramp raises i/256 to 1/gamma: for gamma 2 at entry 64, sqrt(64/256) = 0.5, and 65535 ×
    // 0.5 floored is 32767.
    EXPECT_EQ(renderGammaRamp(2.0f).blue[64], u16(std::floor(65535.0 * std::sqrt(0.25))));

    make();
    render->setGamma(0.0f);
    frame();
    EXPECT_EQ(device().gammaRamp().red[128], identity.red[128]);
    render->setGamma(2.0f);
    frame();
    EXPECT_EQ(device().gammaRamp().red[64], renderGammaRamp(2.0f).red[64]);
}

TEST(RenderRate, AReplayTooShortToMeasureKeepsTheLastRate)
{
    // 1,000,000 counts per second over a replay of 1000 counts gives 1000 per second. A zero or
    // negative duration keeps the last rate passed in.
    EXPECT_FLOAT_EQ(renderReplayRate(1000, 1000000, 5.0f), 1000.0f);
    EXPECT_FLOAT_EQ(renderReplayRate(0, 1000000, 5.0f), 5.0f);
    EXPECT_FLOAT_EQ(renderReplayRate(-3, 1000000, 5.0f), 5.0f);
    EXPECT_FLOAT_EQ(renderReplayRate(10, 0, 0.0f), 0.0f);
}

TEST_F(RenderSystem, CapabilitiesDecideWhichModesAreOffered)
{
    // The device offers sample counts 2 and 4 (bits 2 and 4) and refuses A2B10G10R10; the expected
    // caps, HDR default and MSAA choices below follow from these two settings.
    gConfig.sampleCounts = 1u << 2 | 1u << 4;
    gConfig.refused = {RdFormat::A2B10G10R10};
    make();
    const RenderCaps& caps = render->caps();
    EXPECT_EQ(caps.ldrMsaa, 0b110u);
    EXPECT_EQ(caps.renderTargetFormats, 1u | 2u);
    EXPECT_EQ(render->hdrMode(), u32(RENDER_HDR_LOW)); // no blending A2B10G10R10: MEDIUM is not the default
    EXPECT_EQ(renderHdrAvailable(caps), 1u << 0 | 1u << 3);
    EXPECT_TRUE(renderMsaaSupported(caps, RENDER_HDR_HIGH, RENDER_MSAA_4X));
    EXPECT_FALSE(renderMsaaSupported(caps, RENDER_HDR_HIGH, RENDER_MSAA_8X));
    EXPECT_TRUE(renderMsaaSupported(caps, RENDER_HDR_HIGH, RENDER_MSAA_DF2X));
}

// ---- the shell's side

struct FakeCatalogue : RenderItemCatalogue {
    std::vector<RenderItem> items;
    void addItem(const RenderItem& item) override { items.push_back(item); }
    // An unknown key adds a failure and falls back to the first item so the caller can go on.
    const RenderItem& find(const char* key)
    {
        for (const RenderItem& i : items)
            if (std::strcmp(i.key, key) == 0)
                return i;
        ADD_FAILURE() << key;
        return items.front();
    }
    // Boolean items are read through a bool and all others through an s32; the item's owner is
    // passed to its accessor.
    s32 get(const char* key)
    {
        const RenderItem& i = find(key);
        if (i.type == RK_PT_BOOL) {
            bool b = false;
            i.get(i.owner, &b);
            return b;
        }
        s32 v = 0;
        i.get(i.owner, &v);
        return v;
    }
    // Writes through the same typed path as get, turning any non-zero value into true for boolean
    // items.
    void set(const char* key, s32 value)
    {
        const RenderItem& i = find(key);
        if (i.type == RK_PT_BOOL) {
            bool b = value != 0;
            i.set(i.owner, &b);
        } else {
            i.set(i.owner, &value);
        }
    }
};

struct FakeWindow : RenderWindowHost {
    u32 width = 1280, height = 720;
    bool full = false;
    bool hook = false;
    int repaints = 0;
    std::vector<std::string> calls;
    // No native window, so there is nothing real to make full screen.
    void* nativeWindow() const override { return nullptr; }
    void drawableSize(u32* w, u32* h) const override
    {
        *w = width;
        *h = height;
    }
    bool isFullScreen() const override { return full; }
    void desktopSize(u32* w, u32* h) const override
    {
        *w = 1920;
        *h = 1080;
    }
    // Always refuses with an error message, so no window GL platform is made from this host.
    std::unique_ptr<GlPlatform> createGlPlatform(std::string* error) override
    {
        *error = "no window platform in this test";
        return nullptr;
    }
    // Each display change is taken as the window's new state and logged as "full|window WxH@rate",
    // which the cases compare against.
    void applyDisplay(bool fullScreen, u32 w, u32 h, u32 rate) override
    {
        full = fullScreen;
        width = w;
        height = h;
        calls.push_back((fullScreen ? "full " : "window ") + std::to_string(w) + "x" + std::to_string(h) + "@" +
                        std::to_string(rate));
    }
    void setKeyboardHook(bool on) override { hook = on; }
    void requestRepaint() override { ++repaints; }
};

TEST_F(RenderSystem, SettingsItemsArePublishedInCatalogueOrder)
{
    FakeCatalogue catalogue;
    sRender::setShell({nullptr, &catalogue, nullptr});
    make();
    std::vector<std::string> keys;
    for (const RenderItem& i : catalogue.items)
        keys.push_back(i.key);
    // Items must arrive in exactly this order.
    EXPECT_EQ(keys, (std::vector<std::string>{"RenderingThread", "FPS", "SLI", "HDR", "MSAA", "Resolution", "RefreshRate",
                                              "FullScreen", "VSYNC", "AdjustAspect"}));
    EXPECT_EQ(catalogue.find("RenderingThread").group, RenderItem::GROUP_CPU);
    EXPECT_EQ(catalogue.find("Resolution").group, RenderItem::GROUP_DISPLAY);
    EXPECT_STREQ(catalogue.find("Resolution").values[0].name, "1280x720");
    EXPECT_STREQ(catalogue.find("RefreshRate").values[0].name, "60Hz");
    EXPECT_FALSE(catalogue.find("FullScreen").enabled(render)); // no window to make full screen

    // The setting takes effect on the present interval at once; the pending change is applied at
    // the next frame's end, which clears the flag.
    catalogue.set("VSYNC", 1);
    EXPECT_EQ(render->presentInterval(), 1u);
    EXPECT_TRUE(render->pendingChanges() & sRender::CHANGE_PRESENT_INTERVAL);
    frame();
    EXPECT_EQ(render->pendingChanges(), 0u);

    // "8X" where the device has no 8 samples reads back as "NONE", and costs no reset.
    catalogue.set("MSAA", RENDER_MSAA_8X);
    EXPECT_EQ(catalogue.get("MSAA"), s32(RENDER_MSAA_NONE));
    EXPECT_EQ(render->pendingChanges(), 0u);
    catalogue.set("MSAA", RENDER_MSAA_4X);
    EXPECT_EQ(catalogue.get("MSAA"), s32(RENDER_MSAA_4X));
    frame();
    // The 4X choice is applied at the frame's end: the colour surface and depth are remade with 4
    // samples.
    EXPECT_EQ(render->msaaMode(), u32(RENDER_MSAA_4X));
    EXPECT_EQ(render->frameTargets().colorSurface->samples(), 4u);
    EXPECT_EQ(render->frameTargets().multisampleDepth->samples(), 4u);
    device().clearTrace();
    frame();
    frame(); // replayed with the multisampled surfaces, resolved into the frame texture
    EXPECT_EQ(countOf(device().trace(), "stretchRect"), 1u);
    EXPECT_EQ(countOf(device().trace(), "drawPrimitive"), 2u);

    catalogue.set("HDR", 2); // not a value of the item
    EXPECT_EQ(catalogue.get("HDR"), s32(render->hdrMode()));
}

TEST_F(RenderSystem, FullScreenFollowsTheWindowAndSwitchesTheKeyboardHook)
{
    FakeWindow window;
    FakeCatalogue catalogue;
    // A random number in the file name keeps separate runs from sharing the settings file.
    auto path = std::filesystem::temp_directory_path() / ("qvt-render-" + std::to_string(std::random_device{}()) + ".ini");
    std::ofstream(path) << "[DISPLAY]\nFullScreen=ON\nResolution=1920x1080\n";
    RkRegistry settings;
    ASSERT_TRUE(settings.setPath(path.c_str()));
    // Two display modes only; the second, 1280 × 1024, is the one the resolution item's entry 1
    // refers to below.
    gConfig.modes = {{1920, 1080, 60, RdFormat::X8R8G8B8}, {1280, 1024, 60, RdFormat::X8R8G8B8}};
    sRender::setShell({&window, &catalogue, &settings});
    make();
    // The settings file asks for full screen at 1920x1080, so the system comes up that way and
    // turns the keyboard hook on.
    EXPECT_TRUE(render->fullScreen());
    EXPECT_TRUE(window.hook);
    EXPECT_EQ(window.calls, std::vector<std::string>{"full 1920x1080@60"});
    EXPECT_EQ(render->renderWidth(), 1920u);
    EXPECT_TRUE(catalogue.find("FullScreen").enabled(render));
    frame(); // the first frame's end takes the device to the window's full-screen size
    EXPECT_EQ(render->pendingChanges(), 0u);
    EXPECT_EQ(device().counters().resets, 1u);
    EXPECT_GT(window.repaints, 0);

    // Alt+Enter: a window, then full screen again.
    render->startupStep();
    ASSERT_TRUE(render->toggleFullScreen());
    frame();
    EXPECT_FALSE(render->fullScreen());
    EXPECT_FALSE(window.hook);
    EXPECT_EQ(window.calls.back(), "window 1280x720@60");
    EXPECT_EQ(render->presentRect().right, 1280);
    catalogue.set("Resolution", 1); // 1280x800 of the 1280 x 1024 mode
    frame();
    EXPECT_EQ(render->renderHeight(), 800u);
    ASSERT_TRUE(render->toggleFullScreen());
    frame();
    EXPECT_TRUE(render->fullScreen());
    // Back in full screen, the back buffer takes the 1280 × 1024 mode while the rendered image
    // stays 800 high.
    EXPECT_EQ(render->backBufferHeight(), 1024u); // shown in the 1280 x 1024 mode
    EXPECT_EQ(render->renderHeight(), 800u);
    // 1280 x 1024 on a 1920 x 1080 panel: the image is corrected for the mode's wide pixels.
    const RdRect& r = render->presentRect();
    EXPECT_LT(r.right - r.left, 1280);
    EXPECT_EQ(r.bottom - r.top, 800);
    catalogue.set("AdjustAspect", 0);
    // With the correction off, the present rectangle goes back to the full 1280 width.
    EXPECT_EQ(render->presentRect().right - render->presentRect().left, 1280);
    render->represent();
    std::filesystem::remove(path);
}

TEST_F(RenderSystem, AltEnterDuringTheStartUpPreparationDoesNothing)
{
    FakeWindow window;
    sRender::setShell({&window, nullptr, nullptr});
    make();
    frame();
    size_t calls = window.calls.size();
    EXPECT_TRUE(render->inStartupPreparation());
    // Refused during the preparation, so the window receives no display call.
    EXPECT_FALSE(render->toggleFullScreen());
    frame();
    EXPECT_EQ(window.calls.size(), calls);
    // startupStep returns true only once the warm-up is finished or has nothing to do.
    while (!render->startupStep()) {
    }
    EXPECT_FALSE(render->inStartupPreparation());
}

TEST_F(RenderSystem, TheWarmUpRunsAtStartAndAgainWhenLightingChanges)
{
    make();
    const u32 pairs = u32(render->shaderLog().size());
    ASSERT_GT(pairs, 0u); // the build's log
    while (!render->startupStep()) {
    }
    // Every pair of the build's log was made, and none was skipped.
    EXPECT_EQ(render->warmup().finished(), pairs);
    EXPECT_EQ(render->warmup().skipped(), 0u);
    const u32 draws = device().counters().draws;
    // At least one draw per pair; the progress bar may add more.
    EXPECT_GE(draws, pairs);
    frame();
    EXPECT_TRUE(render->startupStep()); // nothing changed: frames go on

    // The lighting change moves the shader system's warm-up generation. startupStep sees this and,
    // because warming is on and the log is not empty, clears its done and started flags so that
    // every pair is prepared again.
    built.shaders->setLighting(sShader::LEVEL_LOW);
    const u32 before = device().counters().draws;
    int steps = 0;
    // The cap of 1000 steps keeps a warm-up that never ends from hanging the case.
    while (!render->startupStep() && steps < 1000)
        ++steps;
    EXPECT_EQ(device().counters().draws - before, pairs); // every pair once more
    EXPECT_FALSE(render->inStartupPreparation());
}

TEST_F(RenderSystem, TheShaderLogIsReadFromTheResourceFolder)
{
    auto previous = std::filesystem::current_path();
    auto root = std::filesystem::temp_directory_path() / ("qvt-slg-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(root / "resource");
    // The working directory moves to the temporary root so that "resource/shaderlog.slg" is found
    // there; it is restored at the end.
    std::filesystem::current_path(root);
    {
        std::ofstream out(root / "resource" / "shaderlog.slg", std::ios::binary);
        // A header of four words with a count of 2, then two entries of two words each: a
        // technique, then the pass in the low byte and the variation above it. 1 | 4 << 8 reads
        // back as pass 1 and variation 4.
        const u32 words[] = {0x00474C53, 1, 2, 0, 0xAAAA, 1 | 4 << 8, 0xBBBB, 2};
        out.write(reinterpret_cast<const char*>(words), sizeof words);
    }
    built.reset(); // the log comes from this root's resource folder
    built.resources = std::make_unique<sResource>(root.c_str());
    make();
    EXPECT_EQ(render->shaderLog(), (std::vector<ShaderLogEntry>{{0xAAAA, 1, 4}, {0xBBBB, 2, 0}}));
    // Deleted so that the next make() reads the rewritten file.
    delete render;
    render = nullptr;

    {
        std::ofstream out(root / "resource" / "shaderlog.slg", std::ios::binary);
        // The header claims 1000 entries but only one follows, so the whole log is refused.
        const u32 words[] = {0x00474C53, 1, 1000, 0, 1, 2};
        out.write(reinterpret_cast<const char*>(words), sizeof words);
    }
    testing::internal::CaptureStderr();
    make();
    // The refusal is reported on stderr and the log stays empty.
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(render->shaderLog().empty());
    EXPECT_NE(said.find("shaderlog.slg is not used: the 1000 entries run past the end of the shader log"), std::string::npos) << said;
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(root);
}

} // namespace
