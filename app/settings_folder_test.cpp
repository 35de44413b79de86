/*
 * Tests rkMakeSettingsFolder against a temporary XDG_CONFIG_HOME: a usable home yields the made
 * folder and its config.ini path, and each unusable home yields false with an error naming the
 * cause.
 */
#include "app/settings_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/temp_folder_testing.h"
#include "platform/environment_testing.h"

namespace {

TEST(SettingsFolder, IsMadeUnderTheConfigHome)
{
    TestTempFolder home;
    ScopedEnvironmentVariable config("XDG_CONFIG_HOME", home.path().c_str());
    std::string folder, error;
    ASSERT_TRUE(rkMakeSettingsFolder(folder, error)) << error;
    EXPECT_EQ(folder, home / "corvane/Quivertide Benchmark");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(rkSettingsFilePath(folder), folder + "/config.ini");
}

TEST(SettingsFolder, OneThatCannotBeHadStopsTheProgramInsteadOfMovingTheSettings)
{
    TestTempFolder home;
    // A plain file called corvane blocks the folder tree, giving the not-a-folder case.
    home.write("corvane", "a file where the folder should be");
    // The 300-character name makes the settings file path too long, so rkSettingsFilePath returns
    // empty and the length check fails.
    struct Case {
        std::string config;
        const char* says;
    } cases[] = {
        {home.path(), "is not a folder"},
        {home.path() + "/back\\slash", "backslash"},
        {home.path() + "/" + std::string(300, 'x'), "too long"},
    };
    for (const Case& c : cases) {
        // Each case sets the variable for its own iteration only.
        ScopedEnvironmentVariable config("XDG_CONFIG_HOME", c.config.c_str());
        std::string folder, error;
        EXPECT_FALSE(rkMakeSettingsFolder(folder, error)) << c.config;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

} // namespace
