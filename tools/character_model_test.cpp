// The character generator: what a person would notice breaking first in a skeleton (hierarchy,
// mirrors), in skinning (weights, palettes), in the written strips and in the LOD levels; and
// the source text's mistakes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "model/model_resource.h"
#include "tools/character_model.h"
#include "tools/character_skeleton.h"

namespace {

CharacterDescription castMember(const char* name)
{
    std::ifstream in(std::string(QT_CONTENT_DIR) + "/nativePC/model/cast/" + name + ".chr.txt");
    std::stringstream text;
    text << in.rdbuf();
    CharacterDescription d;
    std::string error;
    EXPECT_TRUE(parseCharacterSource(text.str(), d, error)) << name << ": " << error;
    return d;
}

TEST(CharacterModel, SkeletonHierarchyAndMirrors)
{
    for (const char* name : {"singer", "guitarist", "drummer"}) {
        SCOPED_TRACE(name);
        const CharacterSkeleton s = buildCharacterSkeleton(castMember(name));
        std::set<u32> numbers;
        for (size_t i = 0; i < s.joints.size(); ++i) {
            const CharacterJoint& j = s.joints[i];
            EXPECT_LT(j.parent, s32(i)) << j.name;
            EXPECT_TRUE(numbers.insert(j.number).second) << j.name;
            ASSERT_GE(j.mirror, 0);
            const CharacterJoint& m = s.joints[size_t(j.mirror)];
            EXPECT_EQ(m.mirror, s32(i)) << j.name;
            EXPECT_NEAR(m.position.x, -j.position.x, 1e-4f) << j.name;
            EXPECT_NEAR(m.position.y, j.position.y, 1e-4f) << j.name;
            EXPECT_NEAR(m.position.z, j.position.z, 1e-4f) << j.name;
            const bool sided = j.name.size() > 2 && j.name[j.name.size() - 2] == '_';
            EXPECT_EQ(j.mirror == s32(i), !sided) << j.name;
            if (sided) { // the mirror is the same joint of the other side
                EXPECT_EQ(m.name.substr(0, m.name.size() - 1), j.name.substr(0, j.name.size() - 1));
            }
        }
        for (const char* joint : {"pelvis", "spine", "chest", "neck", "head", "jaw", "eye_l", "clavicle_r", "upperarm_l",
                                  "forearm_r", "hand_l", "thumb3_r", "index1_l", "pinky3_r", "thigh_l", "calf_r",
                                  "foot_l", "toe_r"})
            EXPECT_GE(s.find(joint), 0) << joint;
        // Chains count up from their first joint; the feet stand on the ground.
        EXPECT_EQ(s.joints[size_t(s.findNumber(71))].parent, s.findNumber(70));
        EXPECT_EQ(s.joints[size_t(s.findNumber(73))].parent, s.findNumber(72));
        EXPECT_GT(s.joints[size_t(s.find("head"))].position.y, s.joints[size_t(s.find("chest"))].position.y);
    }
}

TEST(CharacterModel, SkinnedLevelsWithinTheFormatsLimits)
{
    CharacterDescription d = castMember("singer");
    d.detail = 0.01f; // coarser than the cast's, for the test's time
    ModelSource model;
    std::string error;
    ASSERT_TRUE(buildCharacterModel(d, model, error)) << error;
    // Skin, lips, eyes, hair and three pieces of clothing.
    EXPECT_EQ(model.materials.size(), 7u);
    for (const ModelSourceMesh& mesh : model.meshes)
        for (const ModelSourceVertex& v : mesh.vertices) {
            f32 sum = 0;
            for (int k = 0; k < 8; ++k) {
                ASSERT_GE(v.weights[k], 0.0f);
                if (k >= 4) {
                    ASSERT_EQ(v.weights[k], 0.0f);
                }
                sum += v.weights[k];
                ASSERT_LT(v.joints[k], model.joints.size());
            }
            ASSERT_NEAR(sum, 1.0f, 1e-4f);
            ASSERT_NEAR(rkLength(v.normal), 1.0f, 1e-3f);
        }

    std::vector<u8> bytes;
    ModelWriteStats stats;
    ASSERT_TRUE(writeModel(model, bytes, error, &stats)) << error;
    EXPECT_GT(stats.triangles[0], stats.triangles[1]);
    EXPECT_GT(stats.triangles[1], stats.triangles[2]);
    EXPECT_GT(stats.triangles[2], 500u);
    EXPECT_LE(stats.triangles[0], kCharacterLodTriangles[0] * 11 / 10);
    rModel loaded;
    ASSERT_TRUE(loaded.loadBytes(bytes.data(), bytes.size())) << loaded.lastError();
    for (const rModel::Palette& p : loaded.palettes())
        EXPECT_LE(p.count, 32u);
    // Every level draws every material: no layer vanishes at a distance.
    for (u8 level : {1, 2, 4}) {
        std::set<u32> materials;
        for (const rModel::Primitive& p : loaded.primitives())
            if (p.lodMask & level)
                materials.insert(p.material);
        EXPECT_EQ(materials.size(), model.materials.size()) << "level " << int(level);
    }
}

TEST(CharacterModel, SourceMistakesNameTheirLine)
{
    const char* const bad[] = {
        "height 3",                          // out of range
        "figure robot",                      // neither
        "skin 1 1",                          // a colour needs three numbers
        "hair mohawk 0 0 0",                 // unknown style
        "piece cape silk 1 1 1",             // unknown piece
        "piece shirt cotton 1 1 1 sleeves",  // a setting without its value
        "piece shirt cotton 1 1 1 neck 0.1", // out of range
        "wings 2",                           // unknown statement
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        CharacterDescription d;
        std::string error;
        EXPECT_FALSE(parseCharacterSource(std::string("# a comment\n") + line + "\n", d, error));
        EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
    }
}

} // namespace
