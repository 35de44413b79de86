// Every filter class: registered under uFilter as scene data names it (some hidden from the
// selection lists), made by name, with the members scene data sets.
#include <gtest/gtest.h>

#include <memory>

#include "filter/filter.h"
#include "foundation/property.h"

namespace {

// One row per filter class: its registered name, whether it is hidden from selection lists, and
// published property names that must be found.
struct Entry {
    const char* name;
    bool hidden;
    std::vector<const char*> members; // a few of each class's published names
};

// The list must name every uFilter child whose name starts with 'u', because the count check
// compares against its size. A new filter class needs a row here.
const Entry kFilters[] = {
    {"uBloomFilter", false, {"mBloomDispersion", "mBloomThrethold", "mBloomColor", "mConeFilter", "mpRTBloom[0]"}},
    {"uBlurFilter", false, {"mSrcBlend", "mType", "mBlurCount", "mBlurParam", "mColor", "mpMaskTexture"}},
    {"uColorCorrectFilter", false, {"mCorrector", "ToneCurveRGB", "mGamma", "mpToneMap", "mToneCurveB"}},
    {"uColorFogFilter", false, {"mDstBlend", "mType", "mEaseCurve", "mDensity", "mHeightEnd"}},
    {"uColorSpaceFilter", true, {"mAngle", "mScale", "mMatrix"}},
    {"uContrastFilter", true, {"mContrast"}},
    {"uCrossFadeFilter", false, {"mCapture", "mBlend", "mpTexture"}},
    {"uDOFFilter", false, {"mType", "mBlurType", "mGradateColor", "mFocal", "mCoCBias", "mpTempAccTexture", "mpDiaphragm"}},
    {"uDirectionalGlowFilter", false, {"mLength", "mPos", "mDirection", "mGlowThreshold", "mColor"}},
    {"uFeedbackBlurFilter", false, {"mBlurStart", "mBlurWidth", "mCenter", "mAlpha", "mReset", "mpTempTexture"}},
    {"uFishEyeFilter", false, {"mCurvature"}},
    {"uHSVFilter", true, {"mShiftHue", "mShiftSaturation", "mShiftValue"}},
    {"uHazeFilter", false, {"mpVolumeNoiseTexture", "mpHazeSrc", "mNoiseTexScale", "mInvSrc", "mSrcZ"}},
    {"uImagePlaneFilter", false, {"mSrcBlend", "mBlendOp", "mRegionAdjust", "mRestoreFrame", "mpTexture", "mAngle"}},
    {"uLevelCorrectFilter", true, {"mInBlack", "mInWhite", "mInputGamma", "mOutBlack", "mOutWhite"}},
    {"uLightScatteringFilter", false, {"mRaylieghScattering", "mMeiScattering", "mMeiDirective", "mSunDir"}},
    {"uMotionBlurFilter", false, {"mStretchBlur", "mFBLimit", "mSBDepthBias", "mI2GLimite", "mpVelocityMap"}},
    {"uMultiRadialBlurFilter", true, {"mRadialBlurNum", "mRadialBlurEntry"}},
    {"uNoiseFogFilter", false, {"mSrcBlend", "mpVolumeNoiseTexture", "mDepthStart", "mHeightStart"}},
    {"uRadialBlurFilter", false, {"mMode", "mSamples", "mBrightThreshold", "mCenter", "mWPos", "mEndZ"}},
    {"uTVNoiseFilter", false, {"mNoisePower", "mScanLineSize", "mFlickerPower", "mSyncNoiseAmp"}},
    {"uToneCurveFilter", true, {"mpToneCurveTexture"}},
    {"uToneMapControl", false, {"mToneMapType", "mAdjustCurve", "mMidGray", "mCenterWeight", "mAvgLuminance",
                                "mToneMapFactor", "mpLogScene4C", "mpAvgLuminance"}},
    {"uToneMapFilter", false, {"EnableManual", "mClearColor", "GlareTypeDefault", "StarType", "GhostParam",
                               "GhostScaling", "setDefaultA", "StarLength", "ClearAllRT", "mCompatibleMode"}},
    {"uVolumeNoiseFilter", false, {"mpVolumeNoiseTexture", "mTexScale", "mEaseCurve", "mDepthCenter", "mMoveScale"}},
};

TEST(FilterCatalogue, EveryFilterIsMadeByNameWithItsMembers)
{
    // The base must be registered, and registered as abstract.
    const RkClassInfo* base = RkClassInfo::findClassByName("uFilter");
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(base->isAbstract());
    u32 children = 0;
    // Walks the direct children of uFilter through their sibling links. Names with another first
    // letter are not counted, so test classes registered under uFilter leave the total unchanged.
    for (const RkClassInfo* c = base->child(); c; c = c->next())
        children += c->name()[0] == 'u'; // test classes start with 't'
    EXPECT_EQ(children, std::size(kFilters));
    for (const Entry& e : kFilters) {
        const RkClassInfo* info = RkClassInfo::findClassByName(e.name);
        ASSERT_NE(info, nullptr) << e.name;
        // Each filter must derive from uFilter directly, not through another filter class.
        EXPECT_EQ(info->parent(), base) << e.name;
        EXPECT_EQ(info->isHidden(), e.hidden) << e.name;
        // The unique_ptr frees each made object at the end of its iteration. rkCast checks that
        // the object is a uFilter.
        std::unique_ptr<RkObject> object(info->newInstance());
        auto* filter = rkCast<uFilter>(object.get());
        ASSERT_NE(filter, nullptr) << e.name;
        RkPropertyList list;
        filter->addProperties(list);
        // Checked before the lookups, so a full list can be told apart from a member that was
        // never added.
        EXPECT_FALSE(list.overflowed());
        // These two come from uFilter::addProperties, so a filter that skips the base call fails
        // here.
        EXPECT_NE(list.findEntry("mPass"), nullptr) << e.name;
        EXPECT_NE(list.findEntry("mPriority"), nullptr) << e.name;
        // A failure names the class and the member, e.g. uDOFFilter::mpDiaphragm.
        for (const char* member : e.members)
            EXPECT_NE(list.findEntry(member), nullptr) << e.name << "::" << member;
        // The marker the filter records: its name without the prefix.
        EXPECT_STREQ(filter->markerName(), e.name + 1);
    }
}

} // namespace
