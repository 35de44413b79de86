// Every light class is made by its name, as timelines make them, and publishes the members the
// scenes set; a spot light goes through the XML object form and back.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/memory_stream.h"
#include "foundation/object_file.h"
#include "foundation/property.h"
#include "model/light_testing.h"
#include "model/spot_light.h"

namespace {

TEST(LightClasses, EachIsMadeByNameAndPublishesItsMembers)
{
    // Each class name, with the members it publishes beyond the ones every light shares.
    struct Case {
        const char* name;
        std::vector<const char*> members;
    };
    const std::vector<const char*> common = {"mAttr", "mPriority", "mGroup", "mLightMask", "mColor", "mDiffuseFactor"};
    const Case cases[] = {
        {"uInfiniteLight", {"mDir"}},
        {"uPointLight", {"mPos", "mpParent", "mParentNo", "mStart", "mEnd"}},
        {"uSpotLight",
         {"mPos", "mDir", "mTargetPos", "mTargetMode", "mpParent", "mParentNo", "mpTarget", "mTargetNo", "mStart", "mEnd",
          "mCone", "mSpread"}},
        {"uSynchroPointLight", {"mPos", "mpParent", "mStart", "mEnd"}},
        {"uSynchroSpotLight", {"mPos", "mDir", "mpTarget", "mCone", "mSpread"}},
        {"uHemiSphereLight", {"mRevColor", "mDir"}},
        {"uCubeMapLight", {"mpCubeMap", "FactorR", "FactorG", "FactorB"}},
        {"uPointCubeMapLight", {"mpCubeMap", "mPos", "mStart", "mEnd"}},
        {"uCapsuleCubeMapLight", {"mPosA", "mPosB", "mStart", "mEnd"}},
        {"uCuboidCubeMapLight",
         {"mCenter", "mAngle", "mQuat", "mTopFace", "mBottomFace", "mFrontFace", "mBackFace", "mLeftFace", "mRightFace",
          "Adjust center", "mDecayStart"}},
        {"uBackLight", {}},
        {"uGridEnvLight", {"mAffectiveRadius", "mpGridEnvLight"}},
    };
    // Constructed first so that every light made below finds it as its system.
    sLight lights;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkClassInfo* info = RkClassInfo::findClassByName(c.name);
        ASSERT_NE(info, nullptr);
        // The object is owned here and destroyed at the end of its iteration; the cast below must
        // succeed, so every listed class derives from uLight.
        std::unique_ptr<RkObject> object(info->newInstance());
        auto* light = rkCast<uLight>(object.get());
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->system(), &lights);
        RkPropertyList list;
        // Members are looked up by their published name, so a renamed property fails here with
        // that name in the message.
        light->addProperties(list);
        for (const char* name : common)
            EXPECT_NE(list.findEntry(name), nullptr) << name;
        for (const char* name : c.members)
            EXPECT_NE(list.findEntry(name), nullptr) << name;
    }
    // Once every object above has been destroyed, the system must count no light.
    EXPECT_EQ(lights.lightCount(), 0u);
}

TEST(LightClasses, ASpotLightGoesThroughItsTextFormAndBack)
{
    LightStage stage;
    // The stage supplies the light system, so the copy read back registers with it as well.
    auto* spot = stage.add<uSpotLight>();
    spot->mPos = {1, 2, 3};
    spot->mCone = 33;
    // A spread of 0 and a hex group check that edge and bit values survive the text form
    // unchanged.
    spot->mSpread = 0;
    spot->mTargetMode = uSpotLight::TARGET_POINT;
    spot->mColor = {0.5f, 0.25f, 1, 3};
    spot->mGroup = 0x12;
    RkMemoryStream text;
    // Written in the scene mode to an in-memory stream, then read back from a second stream over
    // the same bytes.
    ASSERT_TRUE(rkWriteObjectFile(text, "Loomwork Scene 1.0", spot, RkObjectFileMode::Scene));
    RkMemoryStream in(text.data(), text.getSize());
    std::string error;
    std::unique_ptr<RkObject> read(rkReadObjectFile(in, nullptr, RkObjectFileMode::Scene, &error));
    auto* copy = rkCast<uSpotLight>(read.get());
    // On a failed read, the reader's message appears in the assertion output.
    ASSERT_NE(copy, nullptr) << error;
    EXPECT_EQ(copy->mPos, spot->mPos);
    EXPECT_EQ(copy->mCone, 33.0f);
    EXPECT_EQ(copy->mSpread, 0.0f);
    EXPECT_EQ(copy->mTargetMode, uSpotLight::TARGET_POINT);
    EXPECT_EQ(copy->mColor, spot->mColor);
    // The colour's fourth component, 3 here, is what diffuseFactor() reports after the round trip.
    EXPECT_EQ(copy->diffuseFactor(), 3.0f);
    EXPECT_EQ(copy->mGroup, 0x12u);
    EXPECT_EQ(copy->system(), &stage.lights); // registered like any new light
}

} // namespace
