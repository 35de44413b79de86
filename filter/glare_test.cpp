// The glare settings of uToneMapFilter: what a glare type's row switches on, the star lines a
// star type makes, the ghost sets, and the exposure the filter applies.
#include <gtest/gtest.h>

#include <cmath>

#include "filter/tone_map_filter.h"
#include "foundation/math_scalar.h"

namespace {

constexpr u32 kStages = uToneMapFilter::FLAG_BLOOM | uToneMapFilter::FLAG_GHOST | uToneMapFilter::FLAG_STAR;

TEST(Glare, CreationAppliesTheCameraRowWithoutItsAfterImage)
{
    uToneMapFilter f;
    EXPECT_EQ(f.mGlareType, 1u);
    EXPECT_EQ(f.mFlags & kStages, kStages);
    EXPECT_FALSE(f.flag(uToneMapFilter::FLAG_AFTER_IMAGE));
    EXPECT_TRUE(f.flag(uToneMapFilter::FLAG_TONE_MAPPING) && f.flag(uToneMapFilter::FLAG_MAX_LUMINANCE) &&
                f.flag(uToneMapFilter::FLAG_LOG_LUMINANCE));
    EXPECT_FLOAT_EQ(f.mBloomScale, 1.2f);
    EXPECT_FLOAT_EQ(f.mAfterImageRatio, 0.9f);
    EXPECT_FLOAT_EQ(f.glareStrength(), 1.5f);
    EXPECT_EQ(f.mPass, uFilter::LEVEL_FILTER);
    EXPECT_EQ(f.mPriority, 1u);
    // Ghost set B.
    EXPECT_FLOAT_EQ(f.mGhostScaling[3], 7.0f);
    EXPECT_FLOAT_EQ(f.mGhostColors[4].z, 1.0f);
}

TEST(Glare, ATypesRowSwitchesStagesOnButNeverOff)
{
    uToneMapFilter f;
    f.setFlag(kStages | uToneMapFilter::FLAG_AFTER_IMAGE, false);
    f.mGlareType = 2; // "Natural Bloom": bloom and an after-image, no ghost, no star
    EXPECT_FALSE(f.flag(uToneMapFilter::FLAG_BLOOM)); // setting the number alone changes nothing
    f.applyGlareType();
    EXPECT_EQ(f.mFlags & (kStages | uToneMapFilter::FLAG_AFTER_IMAGE),
              u32(uToneMapFilter::FLAG_BLOOM | uToneMapFilter::FLAG_AFTER_IMAGE));
    EXPECT_FLOAT_EQ(f.mStarScale, 0.0f);
    EXPECT_EQ(f.starType(), 0u);
    // From "Camera" to "Disable": the scales go to zero, the switches stay.
    f.mGlareType = 1;
    f.applyGlareType();
    f.mGlareType = 0;
    f.applyGlareType();
    EXPECT_EQ(f.mFlags & kStages, kStages);
    EXPECT_FLOAT_EQ(f.mBloomScale + f.mGhostScale + f.mStarScale, 0.0f);
    EXPECT_FLOAT_EQ(f.mGhostDistortion, 0.01f);
    // The inclination is kept in radians; a number past the table is its last row.
    f.mGlareType = 5;
    f.applyGlareType();
    EXPECT_NEAR(f.mStarInclination, 70.0f * kRkPi / 180.0f, 1e-6f);
    f.mGlareType = 99;
    f.applyGlareType();
    EXPECT_EQ(f.starType(), 6u);
}

TEST(Glare, StarTypesMakeTheirLines)
{
    struct Case {
        u32 type, lines, passes;
        f32 length, attenuation, second;
    };
    const Case cases[] = {{0, 0, 0, 0, 0, 0},          {1, 4, 3, 1.0f, 0.85f, 0.85f}, {3, 6, 3, 1.0f, 0.96f, 0.96f},
                          {4, 2, 3, 1.0f, 0.96f, 0.96f}, {5, 8, 3, 1.0f, 0.88f, 0.95f}, {6, 1, 3, 1.1f, 0.95f, 0.95f}};
    uToneMapFilter f;
    for (const Case& c : cases) {
        f.setStarType(c.type);
        u32 count = 0;
        const uToneMapFilter::StarLine* lines = f.starLines(&count);
        ASSERT_EQ(count, c.lines) << c.type;
        for (u32 i = 0; i < count; ++i) {
            EXPECT_EQ(lines[i].passes, c.passes);
            EXPECT_FLOAT_EQ(lines[i].length, c.length);
            EXPECT_FLOAT_EQ(lines[i].attenuation, (i & 1) ? c.second : c.attenuation) << c.type << " line " << i;
            EXPECT_NEAR(lines[i].angle, f32(i) * 2.0f * kRkPi / f32(count), 1e-5f);
        }
    }
}

TEST(Glare, GhostSetsAAndB)
{
    uToneMapFilter f;
    f.loadGhostSet(kGhostSetA);
    EXPECT_FLOAT_EQ(f.mGhostScaling[0], -1.4f);
    EXPECT_FLOAT_EQ(f.mGhostColors[7].y, 0.82f);
    f.loadGhostSet(kGhostSetB);
    EXPECT_FLOAT_EQ(f.mGhostScaling[0], -1.0f);
}

TEST(Glare, ExposureFollowsTheViewportOrTheManualLuminanceWithinTheLimits)
{
    uToneMapFilter f;
    // Measured: mid grey times the viewport's factor.
    EXPECT_FLOAT_EQ(f.exposure(2.0f, true), 0.36f);
    EXPECT_FLOAT_EQ(f.exposure(100.0f, true), 1.0f);   // mMaxLimit
    EXPECT_FLOAT_EQ(f.exposure(0.001f, true), 0.05f);  // mMinLimit
    EXPECT_FLOAT_EQ(f.exposure(2.0f, false), 1.0f);    // no tone mapping on the viewport
    f.setFlag(uToneMapFilter::FLAG_LOG_LUMINANCE, false);
    EXPECT_FLOAT_EQ(f.exposure(2.0f, true), 1.0f);
    // Manual: mid grey over the manual luminance.
    f.setFlag(uToneMapFilter::FLAG_MANUAL, true);
    f.mManualLuminance = 0.9f;
    EXPECT_FLOAT_EQ(f.exposure(2.0f, true), 0.2f);
    f.mManualLuminance = std::nanf("");
    EXPECT_TRUE(std::isfinite(f.exposure(2.0f, true)));
}

} // namespace
