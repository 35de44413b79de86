/*
 * Tests RkFile against a temporary file of three sectors plus 100 patterned bytes, which each test
 * gets fresh from SetUp. Streaming reads are compared with plain reads over a table of positions
 * and counts, including how many system requests the streaming read makes. Further tests cover
 * seek clamping in each mode, writing, truncating and resizing, refusal of bad modes and paths,
 * the fatal exit of a failed open, case-blind engine paths, directory listing through FileInfo,
 * and class registration.
 */
#include "foundation/file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/temp_folder_testing.h"

namespace {

constexpr size_t kSector = RkFile::kSectorSize;
// The extra 100 bytes leave the last sector partial, so reads near the end exercise clamping and a
// short tail.
constexpr size_t kFileSize = 3 * kSector + 100;

// Mixes in i/251 as well as i*7, so runs of bytes don't repeat at sector-sized strides and a read
// from a wrong offset shows as a mismatch. For example, i = 1 gives 7, and i = 251 gives (1757 +
// 1) & 0xFF = 222.
std::string patternBytes(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

class FileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mData = patternBytes(kFileSize);
        mFolder.write("data.bin", mData);
        mPath = mFolder / "data.bin";
    }

    TestTempFolder mFolder;
    std::string mData;
    std::string mPath;
};

struct ReadCase {
    u64 position;
    size_t count;
    size_t expected;  // bytes the read returns
    u32 requests;     // system reads in streaming mode (for a read() into an aligned buffer)
};

// Expected is the count clamped to what lies past the position. For example, {0, SIZE_MAX} returns
// kFileSize, and anything at or past the end returns 0. Requests counts the pieces a streaming
// read splits into: an unaligned head, whole sectors taken in one request, and a tail.
const ReadCase kReadCases[] = {
    {0, 1, 1, 1},
    {2047, 1, 1, 1},               // inside one sector
    {2047, 2, 2, 2},               // head and tail
    {0, 4096, 4096, 1},            // two whole sectors in one request
    {1, 4096, 4096, 3},            // head, one whole sector, tail
    {100, 5000, 5000, 3},
    {2048, 2048, 2048, 1},
    {6000, 1000, kFileSize - 6000, 2}, // clamped at the end: head and tail
    {0, kFileSize, kFileSize, 2},      // three whole sectors and the partial last one
    {0, SIZE_MAX, kFileSize, 2},       // a count that would overflow any sum
    {kFileSize, 10, 0, 0},             // at the end
    {kFileSize + 500, 5, 0, 0},        // beyond the end: nothing, position kept
    {UINT64_C(1) << 62, SIZE_MAX, 0, 0},
    {4095, 2050, 2050, 3},
    {0, 0, 0, 0},
};

// For each case, a plain read opened without MODE_ASYNC gives the reference bytes. Then the same
// read is made three ways on a streaming file, and each must return the same count and bytes and
// move the position by exactly that count.
TEST_F(FileTest, StreamingReadsMatchPlainReads)
{
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE("position " + std::to_string(c.position) + " count " + std::to_string(c.count));
        // Left empty when nothing is expected, so substr is never called with a position past
        // mData's end, which would throw for cases like 1 << 62.
        std::string expected = c.expected ? mData.substr(size_t(c.position), c.expected) : std::string();

        RkFile plain;
        ASSERT_TRUE(plain.open(mPath.c_str(), RkFile::MODE_READ));
        plain.seek(s64(c.position), RkFile::kFileStart);
        std::vector<u8> plainBytes(kFileSize + 8, 0xEE);
        // The count is capped at kFileSize so that SIZE_MAX cannot overrun the reference buffer.
        // Positions past the end are not compared for the plain file.
        size_t plainCount = plain.read(plainBytes.data(), std::min(c.count, kFileSize));
        if (c.position <= kFileSize) {
            EXPECT_EQ(plainCount, c.expected);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(plainBytes.data()), plainCount), expected);
        }

        // read() into an aligned and an unaligned buffer, then readAsync() and wait().
        for (int way = 0; way < 3; ++way) {
            SCOPED_TRACE("way " + std::to_string(way));
            RkFile file;
            ASSERT_TRUE(file.open(mPath.c_str(), RkFile::MODE_READ | RkFile::MODE_ASYNC));
            ASSERT_TRUE(file.isAsync());
            EXPECT_EQ(file.getSize(), kFileSize);
            // The test expects a start seek past the end to keep the requested position, so the
            // beyond-end cases read from there and get 0. The min keeps the u64 position from
            // wrapping negative in the s64 cast.
            EXPECT_EQ(file.seek(s64(std::min<u64>(c.position, INT64_MAX)), RkFile::kFileStart), c.position);
            std::vector<u8> bytes(kFileSize + 16, 0xEE);
            // Way 1 shifts the destination by one byte, so the streaming code must handle an
            // unaligned buffer.
            u8* destination = bytes.data() + (way == 1 ? 1 : 0);
            size_t got = way == 2 ? file.readAsync(destination, c.count) : file.read(destination, c.count);
            // Called for every way, so a readAsync transfer has finished before its bytes are
            // compared.
            file.wait();
            EXPECT_EQ(got, c.expected);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(destination), got), expected);
            // The buffer is 16 bytes longer than the file, so destination[got] stays inside it
            // even for a whole-file read at offset 1, and the 0xEE fill shows any overwrite.
            EXPECT_EQ(destination[got], 0xEE); // nothing written past what was read
            EXPECT_EQ(file.tell(), c.position + got);
            if (way == 0) {
                // The table's requests column describes only a read() into an aligned buffer, so
                // the count is checked just for way 0.
                EXPECT_EQ(file.requestCount(), c.requests);
            }
        }
    }
}

// readAsync returns its count and advances the position at once, while the transfer may still be
// running. The first buffer is compared only after a later read() and, in the second half, after
// close(), which shows that each of those finishes the pending transfer first.
TEST_F(FileTest, StreamingReadLeavesTheMiddleRunningUntilWait)
{
    RkFile file;
    ASSERT_TRUE(file.open(mPath.c_str(), RkFile::MODE_READ | RkFile::MODE_ASYNC));
    std::vector<u8> first(kFileSize), second(16);
    file.seek(10, RkFile::kFileStart);
    // Starting 10 bytes in, a whole-file request is clamped to kFileSize - 10.
    EXPECT_EQ(file.readAsync(first.data(), kFileSize), kFileSize - 10);
    EXPECT_EQ(file.tell(), kFileSize); // the position moves at once
    // A new read completes the pending one first.
    file.seek(0, RkFile::kFileStart);
    EXPECT_EQ(file.read(second.data(), 16), 16u);
    EXPECT_EQ(std::memcmp(first.data(), mData.data() + 10, kFileSize - 10), 0);
    EXPECT_EQ(std::memcmp(second.data(), mData.data(), 16), 0);
    // close() waits as well.
    file.seek(0, RkFile::kFileStart);
    file.readAsync(first.data(), kFileSize);
    file.close();
    EXPECT_EQ(std::memcmp(first.data(), mData.data(), kFileSize), 0);
}

// Each case opens a fresh file at position 0 and checks that seek and tell agree on a result
// inside [0, kFileSize]. kFileEnd offsets count backwards: 10 gives kFileSize - 10, while
// kFileSize + 10 is clamped to 0. INT64_MIN from the end moves forward and is clamped to
// kFileSize, even though its negation overflows s64. An unknown origin returns 0 and leaves the
// position at 0.
TEST_F(FileTest, SeekInEveryModeStaysInRange)
{
    struct Case {
        u32 mode;
        s64 offset;
        int origin;
        u64 expected;
    } cases[] = {
        {RkFile::MODE_READ, 100, RkFile::kFileStart, 100},
        {RkFile::MODE_READ, -5, RkFile::kFileStart, 0},
        {RkFile::MODE_READ, 10, RkFile::kFileEnd, kFileSize - 10}, // back from the end
        {RkFile::MODE_READ, kFileSize + 10, RkFile::kFileEnd, 0},
        {RkFile::MODE_READ, INT64_MIN, RkFile::kFileCurrent, 0},
        {RkFile::MODE_READ, 7, 99, 0}, // unknown origin: no move
        {RkFile::MODE_READ | RkFile::MODE_ASYNC, 100, RkFile::kFileStart, 100},
        {RkFile::MODE_READ | RkFile::MODE_ASYNC, 10, RkFile::kFileEnd, kFileSize - 10},
        {RkFile::MODE_READ | RkFile::MODE_ASYNC, kFileSize, RkFile::kFileEnd, 0},
        {RkFile::MODE_READ | RkFile::MODE_ASYNC, INT64_MIN, RkFile::kFileEnd, kFileSize},
        {RkFile::MODE_READ | RkFile::MODE_ASYNC, INT64_MAX, RkFile::kFileCurrent, kFileSize},
        {RkFile::MODE_READ | RkFile::MODE_ASYNC, INT64_MIN, RkFile::kFileCurrent, 0},
    };
    for (const Case& c : cases) {
        RkFile file;
        ASSERT_TRUE(file.open(mPath.c_str(), c.mode));
        EXPECT_EQ(file.seek(c.offset, c.origin), c.expected) << c.mode << " " << c.offset << " " << c.origin;
        EXPECT_EQ(file.tell(), c.expected);
    }
}

TEST_F(FileTest, WriteModesCreateTruncateAndResize)
{
    std::string path = mFolder / "out.bin";
    RkFile file;
    ASSERT_TRUE(file.open(path.c_str(), RkFile::MODE_WRITE));
    EXPECT_FALSE(file.isReadable());
    EXPECT_EQ(file.read(nullptr, 4), 0u);
    EXPECT_EQ(file.write("hello world", 11), 11u);
    EXPECT_EQ(file.getSize(), 11u);
    // Shrinks the file to 5 bytes while the position stays at 11. The next write therefore refills
    // bytes 5 to 10 with zeros and puts '!' at 11, giving the 12-byte "hello" + six zeros + "!".
    EXPECT_TRUE(file.setSize(5));
    EXPECT_EQ(file.tell(), 11u); // the position stays
    EXPECT_EQ(file.write("!", 1), 1u);
    file.close();
    EXPECT_EQ(mFolder.read("out.bin"), std::string("hello\0\0\0\0\0\0!", 12));

    // Read and write truncates too.
    ASSERT_TRUE(file.open(path.c_str(), RkFile::MODE_READ | RkFile::MODE_WRITE));
    EXPECT_EQ(file.getSize(), 0u);
    file.write("abc", 3);
    file.seek(1, RkFile::kFileStart);
    char two[2];
    EXPECT_EQ(file.read(two, 2), 2u);
    EXPECT_EQ(std::string(two, 2), "bc");

    // A streaming file can only be read.
    ASSERT_TRUE(file.open(mPath.c_str(), RkFile::MODE_READ | RkFile::MODE_ASYNC));
    // A streaming file refuses both writing and resizing, answering 0 and false.
    EXPECT_EQ(file.write("x", 1), 0u);
    EXPECT_FALSE(file.setSize(1));
}

TEST_F(FileTest, TryOpenRefusesBadModesAndPaths)
{
    RkFile file;
    // Each of these mode values must be refused. What each value stands for is not checked here.
    for (u32 mode : {0u, 4u, 6u, 7u, 8u})
        EXPECT_FALSE(file.tryOpen(mPath.c_str(), mode)) << mode;
    EXPECT_FALSE(file.tryOpen((mFolder / "missing.bin").c_str(), RkFile::MODE_READ));
    // A failed tryOpen leaves a nonzero lastError.
    EXPECT_NE(file.lastError(), 0);
    EXPECT_FALSE(file.tryOpen(mFolder.path().c_str(), RkFile::MODE_READ)); // a directory
    EXPECT_FALSE(file.tryOpen(nullptr, RkFile::MODE_READ));
    std::string tooLong = mFolder.path() + "/" + std::string(kRkMaxPath, 'a');
    // A path longer than kRkMaxPath must fail rather than open a shortened name, so the test also
    // checks that no file exists under the truncated path.
    EXPECT_FALSE(file.tryOpen(tooLong.c_str(), RkFile::MODE_WRITE));
    EXPECT_FALSE(std::filesystem::exists(tooLong.substr(0, kRkMaxPath - 1)));
    // After all these failures the object is still closed, and read and tell answer 0.
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.read(nullptr, 1), 0u);
    EXPECT_EQ(file.tell(), 0u);
}

// Unlike tryOpen, open() on a missing file ends the process with exit code 1. The pattern expects
// the message to name the path followed by an error number. EXPECT_EXIT runs the body in a child
// process, so the test itself keeps running.
TEST_F(FileTest, FailedOpenStopsTheProgramWithItsMessage)
{
    std::string missing = mFolder / "missing.bin";
    EXPECT_EXIT(
        {
            RkFile file;
            file.open(missing.c_str(), RkFile::MODE_READ);
        },
        ::testing::ExitedWithCode(1), "Failed open file\\. .*missing\\.bin 2");
}

// Each part of a path is matched regardless of letter case, and backslashes are accepted as
// separators. A path fails only if some part names nothing, whether that part is a file or a
// directory.
TEST_F(FileTest, EnginePathsFindFilesInAnyLetterCase)
{
    mFolder.write("Data/Sub/File.TXT", "content");
    struct Case {
        std::string path;
        bool found;
    } cases[] = {
        {mFolder / "Data/Sub/File.TXT", true},
        {mFolder.path() + "\\data\\sub\\file.txt", true}, // engine separators and other case
        {mFolder.path() + "/DATA/SUB/FILE.txt", true},
        {mFolder.path() + "\\data\\sub\\other.txt", false},
        {mFolder.path() + "\\data\\nothing\\file.txt", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RkFile::exists(c.path.c_str()), c.found) << c.path;
        RkFile file;
        EXPECT_EQ(file.tryOpen(c.path.c_str(), RkFile::MODE_READ), c.found) << c.path;
        if (c.found) {
            char text[8] = {};
            EXPECT_EQ(file.read(text, 7), 7u);
            EXPECT_STREQ(text, "content");
            // path() returns the string as passed in, not the spelling found on disk.
            EXPECT_EQ(std::string(file.path()), c.path); // the path as it was given
        }
    }
    // Writing to a name that exists in another case writes that file, not a sibling.
    RkFile file;
    ASSERT_TRUE(file.open((mFolder.path() + "\\data\\SUB\\file.txt").c_str(), RkFile::MODE_WRITE));
    file.write("new", 3);
    file.close();
    EXPECT_EQ(mFolder.read("Data/Sub/File.TXT"), "new");
    // Exactly one entry in the folder proves the differently cased name overwrote the existing
    // file instead of creating a second one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mFolder / "Data/Sub"),
                            std::filesystem::directory_iterator()),
              1);
}

// findFirst starts a search and findNext steps through the matches, both matching names regardless
// of letter case. "*.*" also matches names without a dot, as well as "." and "..". A pattern
// ending in a separator has no name part and matches nothing, and a missing directory matches
// nothing too.
TEST_F(FileTest, FileInfoListsMatchingEntries)
{
    mFolder.write("dir/alpha.tex", "12345");
    mFolder.write("dir/Beta.TEX", "1");
    mFolder.write("dir/gamma.txt", "");
    mFolder.write("dir/.hidden", "");
    mFolder.write("dir/noext", "");
    std::filesystem::create_directories(mFolder / "dir/sub.folder");

    auto list = [&](const std::string& pattern) {
        std::set<std::string> names;
        RkFile::FileInfo info;
        for (bool more = info.findFirst(pattern.c_str()); more; more = info.findNext())
            names.insert(info.mName.c_str());
        return names;
    };
    std::string dir = mFolder.path() + "\\DIR\\";
    using Names = std::set<std::string>;
    EXPECT_EQ(list(dir + "*.tex"), (Names{"alpha.tex", "Beta.TEX"}));
    EXPECT_EQ(list(dir + "*.*"),
              (Names{".", "..", ".hidden", "alpha.tex", "Beta.TEX", "gamma.txt", "noext", "sub.folder"}));
    EXPECT_EQ(list(dir + "?eta.*"), (Names{"Beta.TEX"}));
    EXPECT_EQ(list(dir + "ALPHA.TEX"), (Names{"alpha.tex"}));
    EXPECT_EQ(list(dir + "*.none"), Names{});
    EXPECT_EQ(list(mFolder.path() + "/missing/*"), Names{});
    EXPECT_EQ(list(dir), Names{}); // no name to match

    RkFile::FileInfo info;
    ASSERT_TRUE(info.findFirst((dir + "alpha.tex").c_str()));
    EXPECT_EQ(info.mSize, 5u);
    EXPECT_EQ(info.mAttr, u32(RkFile::FileInfo::ATTR_NORMAL));
    // type() gives the extension after the dot, "Folder" for a directory, and an empty string both
    // for a name starting with a dot and for a name without one.
    EXPECT_STREQ(info.type(), "tex");
    EXPECT_GT(info.mLastWrite, 1500000000);
    EXPECT_GT(info.mCreation, 0);
    EXPECT_FALSE(info.findNext());
    // Once the single match is used up, findNext keeps answering false rather than restarting.
    EXPECT_FALSE(info.findNext());

    ASSERT_TRUE(info.findFirst((dir + "sub.folder").c_str()));
    EXPECT_TRUE(info.mAttr & RkFile::FileInfo::ATTR_DIRECTORY);
    EXPECT_STREQ(info.type(), "Folder");
    ASSERT_TRUE(info.findFirst((dir + ".hidden").c_str()));
    EXPECT_EQ(info.mAttr, u32(RkFile::FileInfo::ATTR_HIDDEN));
    EXPECT_STREQ(info.type(), "");
    ASSERT_TRUE(info.findFirst((dir + "noext").c_str()));
    EXPECT_STREQ(info.type(), "");
    info.closeSearch();
    // closeSearch ends the search, so findNext fails until the next findFirst, and
    // findFirst(nullptr) simply fails.
    EXPECT_FALSE(info.findNext());
    EXPECT_FALSE(info.findFirst(nullptr));
}

TEST(FileClasses, AreRegisteredUnderTheirNames)
{
    EXPECT_EQ(RkClassInfo::findClassByName("RkFile"), &RkFile::sClassInfo);
    EXPECT_EQ(RkClassInfo::findClassByName("RkFile::FileInfo"), &RkFile::FileInfo::sClassInfo);
    EXPECT_EQ(RkFile::FileInfo::sClassInfo.parent(), &RkObject::sClassInfo);
    // createByName builds an instance from the registered name, and the caller deletes it.
    RkObject* info = RkClassInfo::createByName("RkFile::FileInfo");
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->className(), "RkFile::FileInfo");
    delete info;
}

} // namespace
