// A score becomes its sound files, and the cache gives the same files back only for the same
// score; a changed score's rendering replaces the old one, and a damaged cache file is rendered
// again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/temp_folder_testing.h"
#include "tools/music_build.h"

TEST(MusicBuild, TheCacheGivesBackWhatTheSameScoreMade)
{
    TestTempFolder cache;
    const std::string score = "instrument bell program 9\n"
                              "section chime bars 1 kind sew tail 0.2\n  bell: c6:8 r:8 r:4 r:2\nend\n"
                              "section hum bars 1 tail 0.5\n  bell: c5:1\nend\n";
    std::vector<BuiltMusicFile> first, second, other;
    std::string error;
    ASSERT_TRUE(buildMusicScore(score, "nativePC/a/sounds", first, error, cache.path())) << error;
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].relative, "nativePC/a/chime.sew");
    EXPECT_EQ(first[1].relative, "nativePC/a/hum.sngw");
    ASSERT_TRUE(buildMusicScore(score, "nativePC/a/sounds", second, error, cache.path())) << error;
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[1].bytes, first[1].bytes);

    const std::string changed = score + "# a note to the reader\n";
    ASSERT_TRUE(buildMusicScore(changed, "nativePC/a/sounds", other, error, cache.path())) << error;
    size_t entries = 0;
    for (const auto& file : std::filesystem::directory_iterator(cache.path())) {
        ++entries;
        std::ofstream(file.path(), std::ios::binary | std::ios::trunc) << "damaged";
    }
    EXPECT_EQ(entries, 1u) << "a changed score's rendering replaces the old one";
    other.clear();
    ASSERT_TRUE(buildMusicScore(score, "nativePC/a/sounds", other, error, cache.path())) << error;
    ASSERT_EQ(other.size(), 2u);
    EXPECT_EQ(other[0].bytes, first[0].bytes);
}
