/*
 * Runs userConfigHome against a table of XDG_CONFIG_HOME and HOME values, plus the password
 * database fallback. Runs makeFolderTree under a fresh randomly named temporary root, covering
 * nested creation, a repeated call, permissions, a file in the path and a relative path.
 */
#include "platform/user_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/environment_testing.h"

namespace {

TEST(UserFolder, ConfigHomeComesFromAbsoluteVariablesOnly)
{
    struct Case {
        const char* config;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/xdg/config", "/home/u", "/xdg/config"},
        {"/xdg/config//", "/home/u", "/xdg/config"},
        {"relative/config", "/home/u", "/home/u/.config"}, // relative values are ignored
        {"", "/home/u/", "/home/u/.config"},
        {nullptr, "/", "/.config"},
    };
    for (const Case& c : cases) {
        ScopedEnvironmentVariable config("XDG_CONFIG_HOME", c.config);
        ScopedEnvironmentVariable home("HOME", c.home);
        std::string error;
        EXPECT_EQ(platform::userConfigHome(error), c.expected) << (c.config ? c.config : "(unset)");
    }
    // Without HOME the password database still knows the user's home.
    ScopedEnvironmentVariable config("XDG_CONFIG_HOME", nullptr);
    ScopedEnvironmentVariable home("HOME", "not/absolute");
    std::string error;
    std::string found = platform::userConfigHome(error);
    // What the database holds differs by machine, so the test accepts either an absolute path or
    // an empty result that comes with an error.
    EXPECT_TRUE(found.empty() ? !error.empty() : found.front() == '/') << found;
}

TEST(UserFolder, MakesEveryMissingLevelOrSaysWhyNot)
{
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("qvt-folder-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(root);
    std::string error;

    std::string deep = (root / "a" / "b c" / "d").string();
    EXPECT_TRUE(platform::makeFolderTree(deep, error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    EXPECT_TRUE(platform::makeFolderTree(deep, error)) << "an existing folder is no error";
    // The new level must carry exactly the owner-only mode that mkdir was asked for.
    EXPECT_EQ(std::filesystem::status(root / "a").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    std::ofstream(root / "file") << "x";
    // A regular file in the middle of the path must stop the walk with an "is not a folder" error.
    EXPECT_FALSE(platform::makeFolderTree((root / "file" / "below").string(), error));
    EXPECT_NE(error.find("is not a folder"), std::string::npos) << error;
    EXPECT_FALSE(platform::makeFolderTree("relative/path", error));
    std::filesystem::remove_all(root);
}

} // namespace
