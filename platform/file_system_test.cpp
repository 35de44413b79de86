/*
 * Tests file_system.cpp against a fresh tree under the temporary directory: resolvePath() case
 * matching, AsyncRead, directory listing, makeDirectory() and statPath(). Each test gets
 * Alpha/Beta/Gamma.dat holding the ten bytes "0123456789", and TearDown removes the whole tree.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A random suffix keeps test runs that overlap from sharing one root.
        mRoot = std::filesystem::temp_directory_path() / ("qvt-fs-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(mRoot / "Alpha/Beta");
        std::ofstream(mRoot / "Alpha/Beta/Gamma.dat") << "0123456789";
    }
    void TearDown() override { std::filesystem::remove_all(mRoot); }

    std::string root() const { return mRoot.string(); }
    std::filesystem::path mRoot;
};

TEST_F(FileSystemTest, ResolvePathMatchesLetterCaseAndKeepsWhatIsMissing)
{
    // The second case also checks that '\' becomes '/'; the fourth and fifth check that a trailing
    // slash is kept and a double slash collapsed.
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {root() + "/Alpha/Beta/Gamma.dat", root() + "/Alpha/Beta/Gamma.dat"},
        {root() + "\\alpha\\BETA\\gamma.DAT", root() + "/Alpha/Beta/Gamma.dat"},
        {root() + "/ALPHA/new/File.txt", root() + "/Alpha/new/File.txt"}, // below a miss: as given
        {root() + "/alpha/beta/", root() + "/Alpha/Beta/"},
        {root() + "/alpha//beta", root() + "/Alpha/Beta"},
        {"", ""},
    };
    // Each failure is reported with its input, naming the path that resolved wrongly.
    for (const Case& c : cases)
        EXPECT_EQ(platform::resolvePath(c.in.c_str()), c.out) << c.in;
    EXPECT_EQ(platform::resolvePath(nullptr), "");
}

TEST_F(FileSystemTest, AsyncReadDeliversTheBytesAtWait)
{
    int fd = platform::openFile(root() + "/Alpha/Beta/Gamma.dat", platform::FileAccess::Read);
    ASSERT_GE(fd, 0);
    platform::AsyncRead read;
    int error = -1;
    EXPECT_EQ(read.wait(error), 0); // nothing started
    char bytes[16] = {};
    // Asks for 8 bytes from offset 4 of the 10-byte file; only 6 exist there, so wait() must
    // return 6 and the bytes "456789".
    read.start(fd, bytes, 8, 4);
    EXPECT_TRUE(read.pending());
    EXPECT_EQ(read.wait(error), 6); // the file ends first
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(read.pending());
    EXPECT_EQ(std::string(bytes, 6), "456789");
    platform::closeFile(fd);

    // A bad descriptor fails either when queued or inside the queued read; both paths must give -1
    // with a nonzero error.
    read.start(-1, bytes, 4, 0);
    EXPECT_EQ(read.wait(error), -1);
    EXPECT_NE(error, 0);
}

TEST_F(FileSystemTest, DirectoriesListInByteOrderAndMakeDirectoryAcceptsExisting)
{
    std::vector<std::string> names;
    ASSERT_TRUE(platform::listDirectory(root() + "/Alpha", names));
    // The listing includes "." and ".." and is sorted, so this exact order is expected.
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "Beta"}));
    EXPECT_FALSE(platform::listDirectory(root() + "/none", names));
    EXPECT_TRUE(platform::makeDirectory(root() + "/Alpha"));
    // A regular file at the path gives EEXIST, which makeDirectory() accepts only for a directory.
    EXPECT_FALSE(platform::makeDirectory(root() + "/Alpha/Beta/Gamma.dat"));
    // mkdir makes one level at a time, so a missing parent fails.
    EXPECT_FALSE(platform::makeDirectory(root() + "/none/deeper"));

    platform::FileStatus status;
    ASSERT_TRUE(platform::statPath(root() + "/Alpha/Beta/Gamma.dat", status));
    EXPECT_EQ(status.size, 10u);
    // An ordinary, owner-writable file whose name has no leading dot carries no kind bits.
    EXPECT_EQ(status.kind, 0u);
    ASSERT_TRUE(platform::statPath(root() + "/Alpha/", status));
    EXPECT_EQ(status.kind, platform::kFileDirectory);
    EXPECT_FALSE(platform::statPath(root() + "/none", status));
}

} // namespace
