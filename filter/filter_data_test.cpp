// The data the filters load, as the content builder makes it, and the editable curve resource.
#include <gtest/gtest.h>

#include <cstring>

#include "filter/curve_resource.h"
#include "filter/filter_data.h"
#include "filter/tone_map_control.h"
#include "foundation/memory_stream.h"
#include "render/built_shaders_testing.h"
#include "render/null/null_device.h"
#include "render/render_system.h"
#include "render/textures/texture_resource.h"

namespace {

// Texel (x, y) of a loaded texture's top level, as 32 bits.
u32 word(rTexture* t, u32 x, u32 y)
{
    u32 v;
    const RdLevelLayout layout = t->deviceTexture()->levelLayout(0);
    std::memcpy(&v, t->deviceTexture()->levelContents(0, RdCubeFace::PositiveX) + y * layout.rowPitch + x * 4, 4);
    return v;
}

TEST(FilterData, TheBuiltDataIsWhatTheFiltersExpect)
{
    // Textures are made on a render system's device; the null one does.
    sRender::setDriverFactory([](std::string*) -> std::unique_ptr<RdDriver> { return std::make_unique<RdNullDriver>(); });
    std::unique_ptr<sRender> render(new sRender());
    sRender::setDriverFactory(nullptr);
    BuiltShaders built; // the resource and shader systems over the build's data tree
    built.make();
    rTexture* curve = filterDataTexture(kNullToneCurvePath);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->width(), 256u);
    EXPECT_EQ(word(curve, 0, 0), 0xFF000000u);
    EXPECT_EQ(word(curve, 77, 0), 0xFF4D4D4Du); // each value itself
    EXPECT_EQ(word(curve, 255, 0), 0xFFFFFFFFu);
    filterRelease(curve);

    rTexture* mask = filterDataTexture(kGhostMaskPath);
    ASSERT_NE(mask, nullptr);
    EXPECT_GE(word(mask, 32, 32) & 0xFF, 0xFCu); // full in the middle
    EXPECT_LE(word(mask, 0, 32) & 0xFF, 0x03u);  // none at the edges
    EXPECT_EQ(word(mask, 0, 0) & 0xFF, 0x00u);
    filterRelease(mask);

    rTexture* response = filterDataTexture(kToneMapResponsePath);
    ASSERT_NE(response, nullptr);
    ASSERT_EQ(response->format(), RdFormat::R32F);
    f32 last = -1.0f;
    for (u32 x = 0; x < 256; ++x) {
        f32 v;
        const u32 bits = word(response, x, 0);
        std::memcpy(&v, &bits, 4);
        EXPECT_GE(v, last); // rising: darker in, darker out
        last = v;
    }
    EXPECT_FLOAT_EQ(last, 1.0f);
    filterRelease(response);

    rTexture* noise = filterDataTexture(kVolumeNoisePath);
    ASSERT_NE(noise, nullptr);
    EXPECT_EQ(noise->kind(), tex::KIND_VOLUME);
    EXPECT_EQ(noise->depth(), 32u);
    filterRelease(noise);

    // The default adjust curve: rising, holding dark scenes a little dark and bright ones bright.
    const RkHermiteCurve adjust = filterDefaultAdjustCurve();
    EXPECT_GT(adjust.evaluate(0.0f), 0.0f);
    EXPECT_LT(adjust.evaluate(1.0f), 1.0f);
    for (int i = 1; i <= 20; ++i)
        EXPECT_GT(adjust.evaluate(f32(i) / 20.0f), adjust.evaluate(f32(i - 1) / 20.0f));
    uToneMapControl control;
    EXPECT_FLOAT_EQ(control.mAdjustCurve.evaluate(0.3f), adjust.evaluate(0.3f));
    built.reset();
}

TEST(FilterData, TheCurveResourceReadsWhatItWritesAndRefusesBrokenText)
{
    rCurveXml curve;
    for (u32 i = 0; i < RkHermiteCurve::kPoints; ++i)
        curve.mCurve.points[i] = {f32(i) / 7.0f, f32(i * i) / 49.0f};
    RkMemoryStream out;
    ASSERT_TRUE(curve.save(out));
    const std::string text(reinterpret_cast<const char*>(out.data()), out.getSize());
    EXPECT_NE(text.find("<hermitecurve name=\"mCurve\""), std::string::npos) << text;

    rCurveXml read;
    RkMemoryStream in(out.data(), out.getSize());
    ASSERT_TRUE(read.load(in)) << read.lastError();
    EXPECT_EQ(std::memcmp(&read.mCurve, &curve.mCurve, sizeof curve.mCurve), 0);

    // A broken text loads nothing and keeps the curve as it was.
    const std::string broken = "<class name=\"Curve\" type=\"rCurveXml\"><hermitecurve name=\"mCurve\" x0=";
    RkMemoryStream bad(reinterpret_cast<const u8*>(broken.data()), broken.size());
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(read.load(bad));
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(read.lastError().empty());
    EXPECT_EQ(std::memcmp(&read.mCurve, &curve.mCurve, sizeof curve.mCurve), 0);
}

} // namespace
