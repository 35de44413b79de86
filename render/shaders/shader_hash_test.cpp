// The name hash against a second implementation built here from the standard library's
// Mersenne Twister, its state loaded with the seeding rule the hash uses.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "render/shaders/shader_builtins.h"
#include "render/shaders/shader_hash.h"

namespace {

std::vector<u32> referenceTable()
{
    // The engine's text form of the state is the 624 words and the position; a position of 624
    // makes the next call twist first, as a freshly seeded generator does.
    std::ostringstream state;
    u32 word = 321654u;
    for (int i = 0; i < 624; ++i) {
        state << word << ' ';
        word = 69069u * word;
    }
    state << 624;
    std::mt19937 twister;
    std::istringstream in(state.str());
    in >> twister;
    std::vector<u32> table(4096);
    for (u32& v : table)
        v = u32(twister());
    return table;
}

u32 referenceHash(const std::vector<u32>& table, const std::string& name)
{
    std::string lowered;
    for (char c : name)
        lowered += char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    lowered += '\0';
    u32 sum = 0;
    for (size_t i = 0; i + 1 < lowered.size(); ++i) {
        const s32 a = s32(u8(lowered[i])) - 32, b = s32(u8(lowered[i + 1])) - 32;
        sum += table[u32((a << 6) | b) & 4095u];
    }
    return sum;
}

const std::vector<u32>& table()
{
    static const std::vector<u32> t = referenceTable();
    return t;
}

TEST(ShaderHash, TableMatchesTheSeededTwister)
{
    const u32* words = rdShaderHashTable();
    EXPECT_EQ(words[0], table()[0]);
    for (u32 i = 0; i < kShaderHashTableSize; ++i)
        ASSERT_EQ(words[i], table()[i]) << "word " << i;
    // The standard seeding would give another first word: the seeding really is the old rule.
    EXPECT_NE(words[0], u32(std::mt19937(321654u)()));
}

TEST(ShaderHash, OneLetterNamesAllLandOnTheLastPairEntry)
{
    for (const char* name : {"a", "Z", "0", "_", "~"}) {
        EXPECT_EQ(rdShaderHash(name), table()[4064]) << name;
        EXPECT_EQ(rdShaderHash(name), referenceHash(table(), name)) << name;
    }
    EXPECT_EQ(rdShaderHash(""), 0u);
}

TEST(ShaderHash, EngineNamesMatchTheReferenceAndIgnoreCase)
{
    for (const char* name : {"gLwWorld", "gLwViewProj", "LwSamplerAlbedoMap", "tLwScreenClear", "tLwScreenCopy",
                             "tLwMaterialStandard", "PointSampler0", "ShapeSampler15", "gLwJointWorldPrev"}) {
        EXPECT_EQ(rdShaderHash(name), referenceHash(table(), name)) << name;
        std::string upper = name;
        for (char& c : upper)
            c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
        EXPECT_EQ(rdShaderHash(upper), rdShaderHash(name)) << name;
    }
}

TEST(ShaderHash, BuiltInAndEngineNamesHaveDistinctHashes)
{
    std::set<u32> seen;
    for (const ShaderBuiltin& builtin : rdShaderBuiltins())
        EXPECT_TRUE(seen.insert(rdShaderHash(builtin.name)).second) << builtin.name;
    for (const char* name : rdEngineTechniqueNames())
        EXPECT_TRUE(seen.insert(rdShaderHash(name)).second) << name;
}

} // namespace
