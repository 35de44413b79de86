/*
 * Exercises RkRegistry against real files in a temporary folder. The tests cover reading by the
 * INI rules, parsing booleans and numbers, saving edits with unknown lines and line ends kept, and
 * creating a new file. They also check that files holding garbage, files too large, and paths in a
 * missing folder are neither lost nor overwritten. Each test points a fresh registry at its file
 * with setPath, so the file is read on first use.
 */
#include "foundation/registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "foundation/temp_folder_testing.h"

namespace {

// The text mixes a comment, a lower-case section name, blanks around a key and value, a quoted
// value, a blank line, an unknown section and a line with no '=', all with CRLF ends.
const char kUserFile[] =
    "; written by hand\r\n"
    "[display]\r\n"
    "  Resolution = 1920x1080  \r\n"
    "FullScreen=ON\r\n"
    "Custom=\"quoted value\"\r\n"
    "\r\n"
    "[Mystery]\r\n"
    "unknown=kept\r\n"
    "this line means nothing\r\n";

TEST(Registry, ReadsByTheIniRules)
{
    TestTempFolder folder;
    folder.write("config.ini", kUserFile);
    RkRegistry registry;
    ASSERT_TRUE(registry.setPath((folder / "config.ini").c_str()));
    // Key and section match in any letter case, and the blanks around "1920x1080" are gone.
    EXPECT_EQ(registry.getString("resolution", "DISPLAY", "none"), "1920x1080");
    EXPECT_EQ(registry.getString("Custom", "Display", nullptr), "quoted value");
    EXPECT_EQ(registry.getString("unknown", "MYSTERY", nullptr), "kept");
    EXPECT_EQ(registry.getString("unknown", "DISPLAY", "fallback"), "fallback"); // other section
    // A null fallback reads as "".
    EXPECT_EQ(registry.getString("missing", "DISPLAY", nullptr), "");
    EXPECT_EQ(registry.getString(nullptr, "DISPLAY", "x"), "x");
    EXPECT_TRUE(registry.getBool("FullScreen", false));
    // There is no RefreshRate key, so the result is 0.
    EXPECT_EQ(registry.getRefreshRate(), 0);
}

TEST(Registry, BooleansAndNumbers)
{
    struct Case {
        const char* value;
        bool expected;
    } cases[] = {
        {"ON", true}, {"True", true}, {"off", false}, {"FALSE", false}, {"0", false},  {"2", true},
        {"yes", false}, {"-1", true}, {"12abc", true}, {"007", true}, {"000", false},
        {"99999999999999999999", true}, // too long for any integer, still not 0
    };
    TestTempFolder folder;
    for (const Case& c : cases) {
        folder.write("config.ini", std::string("[DISPLAY]\nFlag=") + c.value + "\nRefreshRate=" + c.value + "\n");
        RkRegistry registry;
        ASSERT_TRUE(registry.setPath((folder / "config.ini").c_str()));
        // Passing the opposite of the expected answer as fallback makes any fallback return fail
        // the check.
        EXPECT_EQ(registry.getBool("Flag", !c.expected), c.expected) << c.value;
    }
    for (bool fallback : {false, true}) {
        folder.write("config.ini", "[DISPLAY]\nEmpty=\n");
        RkRegistry registry;
        registry.setPath((folder / "config.ini").c_str());
        // An empty value counts as absent, just like a missing key.
        EXPECT_EQ(registry.getBool("Empty", fallback), fallback);
        EXPECT_EQ(registry.getBool("Absent", fallback), fallback);
    }
    // Leading digits count and the rest is ignored, so "144Hz" gives 144; a value too large for
    // s32 comes back as INT32_MAX.
    struct Rate {
        const char* text;
        s32 expected;
    } rates[] = {{"60", 60}, {"144Hz", 144}, {"", 0}, {"abc", 0}, {"-5", -5}, {"99999999999", INT32_MAX}};
    for (const Rate& r : rates) {
        folder.write("config.ini", std::string("[DISPLAY]\nRefreshRate=") + r.text + "\n");
        RkRegistry registry;
        registry.setPath((folder / "config.ini").c_str());
        EXPECT_EQ(registry.getRefreshRate(), r.expected) << r.text;
    }
}

TEST(Registry, SaveWritesOnceAndKeepsWhatItDoesNotKnow)
{
    TestTempFolder folder;
    folder.write("config.ini", kUserFile);
    std::string path = folder / "config.ini";
    {
        RkRegistry registry;
        ASSERT_TRUE(registry.setPath(path.c_str()));
        EXPECT_TRUE(registry.setString("Resolution", "DISPLAY", "1280x720"));
        EXPECT_TRUE(registry.setString("RefreshRate", "DISPLAY", "60"));
        EXPECT_TRUE(registry.setString("Volume", "SOUNDS", "80"));
        EXPECT_TRUE(registry.setString("Second", "SOUNDS", "x"));
        // Nothing reaches the file before save().
        EXPECT_EQ(folder.read("config.ini"), kUserFile);
        EXPECT_EQ(registry.getString("Resolution", "DISPLAY", nullptr), "1280x720");
        ASSERT_TRUE(registry.save());
    }
    // RefreshRate goes before the blank line of [display], and SOUNDS is appended with both keys.
    // Every new line takes the CRLF end of the first line.
    EXPECT_EQ(folder.read("config.ini"),
              "; written by hand\r\n"
              "[display]\r\n"
              "Resolution=1280x720\r\n" // the key keeps the file's spelling
              "FullScreen=ON\r\n"
              "Custom=\"quoted value\"\r\n"
              "RefreshRate=60\r\n" // after the section's last line, before the blank one
              "\r\n"
              "[Mystery]\r\n"
              "unknown=kept\r\n"
              "this line means nothing\r\n"
              "[SOUNDS]\r\n"
              "Volume=80\r\n"
              "Second=x\r\n");
    // The rename leaves no temporary file behind.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    RkRegistry again;
    ASSERT_TRUE(again.setPath(path.c_str()));
    EXPECT_EQ(again.getString("volume", "sounds", nullptr), "80");
    EXPECT_EQ(again.getRefreshRate(), 60);
    // Saving what is already there leaves the file alone.
    auto stamp = std::filesystem::last_write_time(path);
    // Backdating by an hour makes any rewrite show up as a changed time stamp.
    std::filesystem::last_write_time(path, stamp - std::chrono::hours(1));
    EXPECT_TRUE(again.setString("Volume", "SOUNDS", "80"));
    EXPECT_TRUE(again.save());
    EXPECT_EQ(std::filesystem::last_write_time(path), stamp - std::chrono::hours(1));
}

TEST(Registry, StartsAFileThatDoesNotExistAndRefusesTextThatBreaksLines)
{
    TestTempFolder folder;
    std::string path = folder / "new.ini";
    RkRegistry registry;
    ASSERT_TRUE(registry.setPath(path.c_str()));
    EXPECT_EQ(registry.getString("Any", "GAME", "default"), "default");
    // Each refused call would break the line structure: a line end in the key, section or value,
    // ']' in a section, '=' or a leading blank in a key, or an empty or null name.
    EXPECT_FALSE(registry.setString("Bad\nKey", "GAME", "v"));
    EXPECT_FALSE(registry.setString("Key", "GA]ME", "v"));
    EXPECT_FALSE(registry.setString("Key", "GAME", "two\nlines"));
    EXPECT_FALSE(registry.setString("a=b", "GAME", "v"));
    EXPECT_FALSE(registry.setString(" padded", "GAME", "v"));
    EXPECT_FALSE(registry.setString("", "GAME", "v"));
    EXPECT_FALSE(registry.setString("Key", nullptr, "v"));
    // A null value is stored as an empty one.
    EXPECT_TRUE(registry.setString("Key", "GAME", nullptr));
    EXPECT_TRUE(registry.setString("Long", "GAME", std::string(300, 'v').c_str()));
    ASSERT_TRUE(registry.save());
    // All 300 characters are written; only reading cuts them.
    EXPECT_EQ(folder.read("new.ini"), "[GAME]\nKey=\nLong=" + std::string(300, 'v') + "\n");
    // Values read back cut to 255 characters.
    EXPECT_EQ(registry.getString("Long", "GAME", nullptr), std::string(255, 'v').c_str());
    EXPECT_EQ(registry.getString("Key", "GAME", "empty means absent"), "empty means absent");

    // A file without an end on its last line gets one before anything is added.
    folder.write("tail.ini", "[GAME]\nA=1");
    RkRegistry tail;
    tail.setPath((folder / "tail.ini").c_str());
    tail.setString("B", "GAME", "2");
    tail.setString("C", "ETC", "3");
    ASSERT_TRUE(tail.save());
    EXPECT_EQ(folder.read("tail.ini"), "[GAME]\nA=1\nB=2\n[ETC]\nC=3\n");

    // kRkMaxPath characters leave no room for the terminator, so setPath fails and the old path
    // stays.
    EXPECT_FALSE(registry.setPath(std::string(kRkMaxPath, 'p').c_str()));
    EXPECT_STREQ(registry.path(), path.c_str());
}

TEST(Registry, GarbageReadsAsEmptyAndIsNotLost)
{
    // A fixed seed gives the same bytes on every run.
    std::mt19937 random(1234);
    std::string garbage(4000, '\0');
    for (char& c : garbage)
        c = char(random());
    TestTempFolder folder;
    folder.write("config.ini", garbage);
    std::string path = folder / "config.ini";

    RkRegistry registry;
    ASSERT_TRUE(registry.setPath(path.c_str()));
    for (const char* key : {"Resolution", "FullScreen", "RefreshRate", "JobThread"})
        EXPECT_EQ(registry.getString(key, "DISPLAY", "default"), "default") << key;
    EXPECT_EQ(registry.getRefreshRate(), 0);
    // FullScreen is absent, so the fallback true comes back.
    EXPECT_TRUE(registry.getBool("FullScreen", true));

    EXPECT_TRUE(registry.setString("Resolution", "DISPLAY", "1280x720"));
    ASSERT_TRUE(registry.save());
    std::string saved = folder.read("config.ini");
    // The garbage lines are rendered back byte for byte, and the new section follows them.
    EXPECT_EQ(saved.substr(0, garbage.size()), garbage);
    RkRegistry again;
    again.setPath(path.c_str());
    EXPECT_EQ(again.getString("Resolution", "DISPLAY", nullptr), "1280x720");
}

TEST(Registry, AFileTooLargeToBeSettingsIsNeverOverwritten)
{
    TestTempFolder folder;
    // The kMaxFileSize '#' bytes after the header push the file past the limit.
    std::string huge = "[DISPLAY]\nResolution=800x600\n" + std::string(RkRegistry::kMaxFileSize, '#');
    folder.write("config.ini", huge);
    RkRegistry registry;
    ASSERT_TRUE(registry.setPath((folder / "config.ini").c_str()));
    EXPECT_FALSE(registry.load());
    EXPECT_EQ(registry.getString("Resolution", "DISPLAY", "default"), "default");
    registry.setString("Resolution", "DISPLAY", "1280x720");
    // load() failed, so save() refuses and the file is unchanged.
    EXPECT_FALSE(registry.save());
    EXPECT_EQ(folder.read("config.ini"), huge);
}

TEST(Registry, SaveFailureLeavesTheOldFile)
{
    TestTempFolder folder;
    RkRegistry registry;
    // The folder the file should live in does not exist.
    ASSERT_TRUE(registry.setPath((folder / "missing/config.ini").c_str()));
    registry.setString("Key", "GAME", "1");
    // The temporary file cannot be opened in the missing folder, and save() creates no folders.
    EXPECT_FALSE(registry.save());
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

TEST(Registry, DefaultsToConfigIniInTheCurrentDirectory)
{
    RkRegistry registry;
    std::string expected = (std::filesystem::current_path() / "config.ini").string();
    EXPECT_EQ(std::string(registry.path()), expected);
    EXPECT_FALSE(registry.hasFile());
    registry.setHasFile(true);
    EXPECT_TRUE(registry.hasFile());
    // The class is registered, so looking it up by name finds its class info.
    EXPECT_EQ(RkClassInfo::findClassByName("RkRegistry"), &RkRegistry::sClassInfo);
}

} // namespace
