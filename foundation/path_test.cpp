#include "foundation/path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/temp_folder_testing.h"

namespace {

// Restores the base directory a test changed.
class BaseDirectory {
public:
    explicit BaseDirectory(const char* directory) : mOld(baseDirectory()) { EXPECT_TRUE(setBaseDirectory(directory)); }
    ~BaseDirectory() { setBaseDirectory(mOld.c_str()); }

private:
    std::string mOld;
};

TEST(Path, NormalizeFoldsSeparators)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a/b/c", "a\\b\\c"},
        {"a\\\\b", "a\\b"},
        {"a/\\b", "a\\b"},
        {"a//b", "a\\\\b"},        // the second slash is still a slash when the first is looked at
        {"a\\\\\\b", "a\\\\b"},     // three backslashes: the one that moves up is kept
        {"\\\\server\\x", "\\\\server\\x"}, // leading separators stay as they are
        {"/home/u//x", "/home\\u\\\\x"},
        {"", ""},
        {"caf\xc3\xa9/x", "caf\xc3\xa9\\x"}, // UTF-8 bytes are never separators
    };
    for (const Case& c : cases) {
        char text[64];
        std::strcpy(text, c.in);
        normalizePath(text);
        EXPECT_STREQ(text, c.out) << c.in;
    }
    normalizePath(nullptr);
}

TEST(Path, SplitTakesPathsApart)
{
    struct Case {
        const char* path;
        const char* directory;
        const char* drive;
        const char* fileName;
        const char* name;
        const char* extension;
    } cases[] = {
        {"C:\\root\\data\\a\\b.tex", "C:\\root\\data\\a", "C:", "b.tex", "b", "tex"},
        {"dir\\a.b.c", "dir", "", "a.b.c", "a", "b.c"},
        {"\\\\server\\share\\f.txt", "\\\\server\\share", "\\\\", "f.txt", "f", "txt"},
        {"/home\\u\\config.ini", "/home\\u", "", "config.ini", "config", "ini"},
        {"dir\\noext", "dir", "", "noext", "noext", ""},
        {"dir\\.hidden", "dir", "", ".hidden", "", "hidden"},
        {"dir.d\\file", "dir.d", "", "file", "file", ""}, // a dot in a directory is no extension
        {"bare.txt", "", "", "bare.txt", "bare", "txt"},      // no separator at all
        {"C:file", "", "C:", "file", "file", ""},
        {"/top", "", "", "top", "top", ""},
        {"dir\\", "dir", "", "", "", ""},
    };
    for (const Case& c : cases) {
        RkPathRecord record;
        ASSERT_TRUE(splitPath(c.path, record)) << c.path;
        EXPECT_STREQ(record.fullPath, c.path);
        EXPECT_STREQ(record.directory, c.directory) << c.path;
        EXPECT_STREQ(record.drive, c.drive) << c.path;
        EXPECT_STREQ(record.fileName, c.fileName) << c.path;
        EXPECT_STREQ(record.name, c.name) << c.path;
        EXPECT_STREQ(record.extension, c.extension) << c.path;
    }
}

TEST(Path, MakeFullPathPutsRelativeNamesUnderTheBase)
{
    BaseDirectory base("C:\\root");
    struct Case {
        const char* name;
        const char* full;
    } cases[] = {
        {"data/a/b.tex", "C:\\root\\data\\a\\b.tex"},
        {"data\\a\\b.tex", "C:\\root\\data\\a\\b.tex"},
        {"\\data\\x", "C:\\root\\data\\x"},   // one backslash between, never two
        {"D:\\other\\x", "D:\\other\\x"},     // a drive is taken as it is
        {"odd:name", "odd:name"},             // so is any name with a ':'
        {"\\\\server\\x", "\\\\server\\x"},
        {"/home/u/x.ini", "/home\\u\\x.ini"}, // native absolute: never under the base
    };
    for (const Case& c : cases) {
        RkPathRecord record;
        ASSERT_TRUE(makeFullPath(c.name, record)) << c.name;
        EXPECT_STREQ(record.fullPath, c.full) << c.name;
    }
    RkPathRecord record;
    ASSERT_TRUE(makeFullPath("data/a/b.tex", record));
    EXPECT_STREQ(record.directory, "C:\\root\\data\\a");
    EXPECT_STREQ(record.drive, "C:");
    EXPECT_STREQ(record.fileName, "b.tex");
    EXPECT_STREQ(record.name, "b");
    EXPECT_STREQ(record.extension, "tex");
}

TEST(Path, LengthsAreCheckedAndFailuresLeaveTheRecordAlone)
{
    BaseDirectory base("/base");
    RkPathRecord record;
    ASSERT_TRUE(makeFullPath("keep.me", record));
    const std::string before = record.fullPath;

    EXPECT_FALSE(makeFullPath(nullptr, record));
    std::string longName(kRkMaxPath - 6, 'n'); // fits alone, not with "/base\"
    EXPECT_FALSE(makeFullPath(longName.c_str(), record));
    EXPECT_FALSE(splitPath(std::string(kRkMaxPath, 'x').c_str(), record));
    // 257 characters of directory fit the full path but not the directory field.
    std::string deep = "/" + std::string(256, 'd') + "\\f";
    EXPECT_FALSE(splitPath(deep.c_str(), record));
    EXPECT_STREQ(record.fullPath, before.c_str());

    std::string fits(kRkMaxPath - 7, 'n');
    EXPECT_TRUE(makeFullPath(fits.c_str(), record));
    EXPECT_EQ(std::strlen(record.fullPath), kRkMaxPath - 1);

    EXPECT_FALSE(setBaseDirectory(std::string(kRkMaxPath, 'b').c_str()));
    EXPECT_STREQ(baseDirectory(), "/base");
}

TEST(Path, CreateDirectoriesMakesEveryLevelAndReportsFailure)
{
    TestTempFolder folder;
    std::string file = folder / "one/two/three/settings.ini";
    EXPECT_TRUE(createDirectories(file.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "one/two/three"));
    EXPECT_FALSE(std::filesystem::exists(file)); // only the directory part
    EXPECT_TRUE(createDirectories(file.c_str()));  // all there already

    // Engine separators, and a level that exists in another letter case.
    std::string engine = folder.path() + "\\ONE\\two\\four\\";
    EXPECT_TRUE(createDirectories(engine.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "one/two/four"));

    // A file where a directory has to go.
    folder.write("blocker", "x");
    std::string blocked = folder / "blocker/sub/file";
    EXPECT_FALSE(createDirectories(blocked.c_str()));
    EXPECT_FALSE(createDirectories(nullptr));
    EXPECT_FALSE(createDirectories(std::string(kRkMaxPath, 'x').c_str()));
}

} // namespace
