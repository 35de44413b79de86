/*
 * Drives every seekable read-write stream through one shared script of writes, reads and seeks,
 * checking position and size after each step. The script's table keeps separate expected positions
 * for files and for memory streams, and runScript's flag picks one. The remaining tests cover each
 * stream class on its own: file streams without a file or with async read-only access, owned and
 * caller-supplied memory blocks, skip on a stream that cannot seek, the chunked memory-cached
 * stream, the clipboard stream through capturing hooks, and the class registry.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/clipboard_stream.h"
#include "foundation/file_stream.h"
#include "foundation/memory_cached_stream.h"
#include "foundation/memory_stream.h"
#include "foundation/temp_folder_testing.h"

namespace {

enum class Op { Write, Read, Seek };

// One script row; fields an op does not use are zero or null.
struct Step {
    Op op;
    const char* text; // Write: the bytes; Read: what comes back
    s64 value;        // Read: the count asked for; Seek: the offset
    // The seek origin, read only by Seek rows.
    int origin;
    // Files report the position asked for even past the end. For example, seeking to 100 with 8
    // bytes written gives 100 here but 8 for memory streams.
    u64 tellFile;     // the position afterwards: file stream
    u64 tellMemory;   // memory and memory-cached streams
    u64 size;         // getSize() afterwards, for every stream
};

// One script for every seekable read-write stream. Files may be positioned past their end;
// memory streams stay within what was written.
const Step kScript[] = {
    {Op::Write, "abcdef", 0, 0, 6, 6, 6},
    {Op::Seek, nullptr, 0, RkStream::kFromStart, 0, 0, 6},
    {Op::Read, "abcd", 4, 0, 4, 4, 6},
    {Op::Read, "ef", 10, 0, 6, 6, 6},
    {Op::Read, "", 1, 0, 6, 6, 6},
    {Op::Seek, nullptr, 2, RkStream::kFromEnd, 4, 4, 6}, // back from the end
    {Op::Write, "XY", 0, 0, 6, 6, 6},
    {Op::Seek, nullptr, -3, RkStream::kFromCurrent, 3, 3, 6},
    {Op::Read, "dXY", 3, 0, 6, 6, 6},
    {Op::Write, "gh", 0, 0, 8, 8, 8},
    {Op::Seek, nullptr, 100, RkStream::kFromStart, 100, 8, 8},
    {Op::Read, "", 5, 0, 100, 8, 8},
    {Op::Seek, nullptr, -1000, RkStream::kFromCurrent, 0, 0, 8},
    {Op::Seek, nullptr, 50, RkStream::kFromEnd, 0, 0, 8},
    {Op::Seek, nullptr, INT64_MIN, RkStream::kFromCurrent, 0, 0, 8},
    {Op::Read, "abcdXYgh", 100, 0, 8, 8, 8},
    {Op::Seek, nullptr, 1, 7, 8, 8, 8}, // an unknown origin moves nothing
};

// Rows run in order, so each expected position depends on every row before it; SCOPED_TRACE tags
// any failure with the row index.
void runScript(RkStream& stream, bool isFile)
{
    for (size_t i = 0; i < std::size(kScript); ++i) {
        const Step& step = kScript[i];
        SCOPED_TRACE("step " + std::to_string(i));
        u64 expectedTell = isFile ? step.tellFile : step.tellMemory;
        switch (step.op) {
        case Op::Write:
            EXPECT_EQ(stream.write(step.text, std::strlen(step.text)), std::strlen(step.text));
            break;
        case Op::Read: {
            // One extra '#' past the request catches a read that writes more bytes than it
            // reports.
            std::vector<char> bytes(size_t(step.value) + 1, '#');
            size_t got = stream.read(bytes.data(), size_t(step.value));
            // Only the reported bytes are compared, so an empty text expects a zero-length read,
            // as at the end of the data.
            EXPECT_EQ(std::string(bytes.data(), got), step.text);
            EXPECT_EQ(bytes[got], '#');
            break;
        }
        case Op::Seek: {
            u64 result = stream.seek(step.value, step.origin);
            // For an unknown origin the return value is left unchecked; the checks below still
            // require the position to stay where it was.
            if (step.origin >= 0 && step.origin <= 2) {
                EXPECT_EQ(result, expectedTell);
            }
            break;
        }
        }
        // Position and size are checked after every op, not only after seeks.
        EXPECT_EQ(stream.tell(), expectedTell);
        EXPECT_EQ(stream.getSize(), step.size);
    }
}

TEST(StreamScript, FileStream)
{
    TestTempFolder folder;
    RkFile file;
    // Opened for both reading and writing, so the script can read back what it wrote.
    ASSERT_TRUE(file.open((folder / "s.bin").c_str(), RkFile::MODE_READ | RkFile::MODE_WRITE));
    RkFileStream stream(&file);
    EXPECT_TRUE(stream.isReadable() && stream.isWritable() && stream.canSeek());
    EXPECT_FALSE(stream.isAsync());
    runScript(stream, true);
    // Closing the stream closes the file and detaches it.
    stream.close();
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(stream.file(), nullptr);
    // The script leaves abcdef, then XY written over ef at 4, then gh appended: abcdXYgh.
    EXPECT_EQ(folder.read("s.bin"), "abcdXYgh");
}

TEST(StreamScript, MemoryStream)
{
    RkMemoryStream stream;
    runScript(stream, false);
}

TEST(StreamScript, MemoryCachedStreamWithChunksSmallerThanTheData)
{
    TestTempFolder folder;
    RkMemoryCachedStream stream;
    // A 3-byte chunk is smaller than the 8 script bytes, so data has to move between the memory
    // chunk and the file.
    ASSERT_TRUE(stream.open((folder / "cache.bin").c_str(), 3));
    runScript(stream, false);
    stream.close();
    EXPECT_EQ(folder.read("cache.bin"), "abcdXYgh");
}

TEST(FileStream, WithoutAFileOrAccessDoesNothing)
{
    // A default-constructed file stream answers false to every query and returns 0 from every
    // operation.
    RkFileStream empty;
    char byte = 0;
    EXPECT_FALSE(empty.isReadable() || empty.isWritable() || empty.canSeek() || empty.isAsync());
    EXPECT_EQ(empty.read(&byte, 1), 0u);
    EXPECT_EQ(empty.write(&byte, 1), 0u);
    EXPECT_EQ(empty.seek(1, RkStream::kFromStart), 0u);
    EXPECT_EQ(empty.getSize(), 0u);
    empty.wait();
    empty.close();

    TestTempFolder folder;
    folder.write("r.bin", "read only");
    RkFile file;
    // Read-only and async: write returns 0, and the bytes from readAsync are checked only after
    // wait().
    ASSERT_TRUE(file.open((folder / "r.bin").c_str(), RkFile::MODE_READ | RkFile::MODE_ASYNC));
    RkFileStream stream(&file);
    EXPECT_TRUE(stream.isAsync() && stream.canSeek());
    EXPECT_EQ(stream.write("x", 1), 0u);
    char text[9];
    EXPECT_EQ(stream.readAsync(text, 9), 9u);
    stream.wait();
    EXPECT_EQ(std::string(text, 9), "read only");
    // Nine bytes, and 4 back from the end, gives position 5.
    EXPECT_EQ(stream.seek(4, RkStream::kFromEnd), 5u);
}

TEST(MemoryStream, OwnedStreamGrowsByDoublingAndReadsOnlyWhatWasWritten)
{
    RkMemoryStream stream;
    EXPECT_EQ(stream.mode(), u32(RkMemoryStream::MODE_WRITE | RkMemoryStream::MODE_OWNED));
    // Starts at 4096; writing 5000 bytes doubles the capacity once, to 8192.
    EXPECT_EQ(stream.capacity(), 4096u);
    std::vector<u8> data(5000);
    // i*13 cut to a byte gives a varied pattern, so memcmp catches misplaced bytes.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = u8(i * 13);
    EXPECT_EQ(stream.write(data.data(), data.size()), 5000u);
    EXPECT_EQ(stream.capacity(), 8192u);
    EXPECT_EQ(stream.getSize(), 5000u);
    stream.seek(0, RkStream::kFromStart);
    std::vector<u8> back(9000);
    EXPECT_EQ(stream.read(back.data(), back.size()), 5000u); // not the capacity's 8192
    EXPECT_EQ(std::memcmp(back.data(), data.data(), 5000), 0);

    // Growing keeps everything written, also what lies after the position.
    stream.seek(10, RkStream::kFromStart);
    // Reserving past the capacity grows it to exactly the amount asked for.
    stream.reserve(20000);
    EXPECT_EQ(stream.capacity(), 20000u);
    stream.seek(0, RkStream::kFromStart);
    EXPECT_EQ(stream.read(back.data(), back.size()), 5000u);
    EXPECT_EQ(std::memcmp(back.data(), data.data(), 5000), 0);
    stream.reserve(100); // never shrinks
    EXPECT_EQ(stream.capacity(), 20000u);

    // From nothing at all.
    stream.close();
    // close() drops the block, leaving capacity and size at 0 while the stream stays writable.
    EXPECT_EQ(stream.capacity(), 0u);
    EXPECT_EQ(stream.getSize(), 0u);
    EXPECT_TRUE(stream.isWritable());
    EXPECT_EQ(stream.write("abc", 3), 3u);
    stream.seek(0, RkStream::kFromStart);
    char text[3];
    EXPECT_EQ(stream.read(text, 3), 3u);
    EXPECT_EQ(std::string(text, 3), "abc");
}

TEST(MemoryStream, CallersBlockNeverGrowsAndTakesWhatFits)
{
    // Each case writes up to three texts into an 8-byte caller block and lists what each write
    // reports and the block's final bytes.
    struct Case {
        u32 mode;
        const char* writes[3];
        size_t written[3];
        const char* contents;
    } cases[] = {
        {RkMemoryStream::MODE_READ | RkMemoryStream::MODE_WRITE, {"12345", "67890", "x"}, {5, 3, 0}, "12345678"},
        {RkMemoryStream::MODE_WRITE, {"ab", nullptr, nullptr}, {2, 0, 0}, "ab......"},
        {RkMemoryStream::MODE_READ, {"ab", nullptr, nullptr}, {0, 0, 0}, "........"},
    };
    // Read-write takes 5 bytes, then 3 of 67890 (8 in all), then none. Write-only keeps ab.
    // Read-only writes nothing and leaves the dots.
    for (const Case& c : cases) {
        char block[8];
        std::memset(block, '.', sizeof block);
        RkMemoryStream stream(block, sizeof block, c.mode);
        EXPECT_EQ(stream.getSize(), 8u); // the caller's block is all readable
        // A null entry ends a case's writes early.
        for (int i = 0; i < 3 && c.writes[i]; ++i)
            EXPECT_EQ(stream.write(c.writes[i], std::strlen(c.writes[i])), c.written[i]) << c.mode << " " << i;
        EXPECT_EQ(std::string(block, 8), c.contents);
        // The capacity stays at the block's size, because a caller's block is never replaced.
        EXPECT_EQ(stream.capacity(), 8u);
    }
    const char text[] = "const";
    // A const block gives a read-only stream, and reading 10 returns only its 5 bytes.
    RkMemoryStream reader(text, 5);
    EXPECT_TRUE(reader.isReadable());
    EXPECT_FALSE(reader.isWritable());
    char out[5];
    EXPECT_EQ(reader.read(out, 10), 5u);
    // A null block can neither read nor write, whatever size is given.
    RkMemoryStream none(static_cast<void*>(nullptr), 10);
    EXPECT_FALSE(none.isReadable() || none.isWritable());
    EXPECT_EQ(none.read(out, 1), 0u);
    EXPECT_EQ(none.write(out, 1), 0u);
}

// A stream that cannot seek and hands out at most `piece` bytes a call.
class TrickleStream : public RkStream {
public:
    TrickleStream(std::string data, size_t piece) : mData(std::move(data)), mPiece(piece) {}
    bool isReadable() const override { return true; }
    size_t read(void* buffer, size_t count) override
    {
        // The smallest of the request, the piece and the bytes left, so each call returns at most
        // mPiece and 0 at the end.
        size_t n = std::min({count, mPiece, mData.size() - mPosition});
        std::memcpy(buffer, mData.data() + mPosition, n);
        mPosition += n;
        // Counts calls, so the test can show that skip made none for a zero or negative count.
        ++mReads;
        return n;
    }
    u64 tell() const override { return mPosition; }

    std::string mData;
    size_t mPiece;
    size_t mPosition = 0;
    int mReads = 0;
};

TEST(Stream, SkipSeeksWhenItCanAndReadsOtherwise)
{
    // 3000 bytes served 700 a call: skipping 2500 takes four reads (700, 700, 700, 400), even
    // though skip asks for 1024 each time.
    TrickleStream trickle(std::string(3000, 'x'), 700);
    trickle.skip(0);
    trickle.skip(-5);
    EXPECT_EQ(trickle.mReads, 0);
    trickle.skip(2500);
    EXPECT_EQ(trickle.tell(), 2500u);
    trickle.skip(10000); // stops at the end instead of spinning
    EXPECT_EQ(trickle.tell(), 3000u);

    RkMemoryStream memory;
    memory.write("0123456789", 10);
    memory.seek(0, RkStream::kFromStart);
    // A memory stream can seek, so skip moves the position directly; skipping 100 from 4 stops at
    // the 10 bytes written.
    memory.skip(4);
    EXPECT_EQ(memory.tell(), 4u);
    memory.skip(100);
    EXPECT_EQ(memory.tell(), 10u);

    // The base class does nothing: every query is false and every call returns 0.
    RkStream base;
    char byte;
    EXPECT_FALSE(base.isReadable() || base.isWritable() || base.canSeek() || base.isAsync());
    EXPECT_EQ(base.read(&byte, 1), 0u);
    EXPECT_EQ(base.readAsync(&byte, 1), 0u);
    EXPECT_EQ(base.write(&byte, 1), 0u);
    EXPECT_EQ(base.seek(3, RkStream::kFromStart), 0u);
    base.skip(10); // reads nothing and ends
}

TEST(MemoryCachedStream, KeepsOneChunkAndTheFileHoldsTheRest)
{
    TestTempFolder folder;
    std::string path = folder / "big.bin";
    RkMemoryCachedStream stream;
    // A chunk size of 0 and a null path are both refused.
    EXPECT_FALSE(stream.open(path.c_str(), 0));
    EXPECT_FALSE(stream.open(nullptr));
    ASSERT_TRUE(stream.open(path.c_str(), 16));
    EXPECT_FALSE(std::filesystem::exists(path)); // not before a chunk has to go out

    std::string data;
    // 100 bytes cycling from A to Z, more than six 16-byte chunks, so most of it must go out to
    // the file.
    for (int i = 0; i < 100; ++i)
        data += char('A' + i % 26);
    EXPECT_EQ(stream.write(data.data(), data.size()), 100u);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(stream.getSize(), 100u);

    EXPECT_EQ(stream.seek(200, RkStream::kFromStart), 100u); // beyond the length: ignored
    stream.seek(20, RkStream::kFromStart);
    stream.write("0123456789012345678", 19); // across a chunk boundary
    // Keeps the expected copy in step with the overwrite.
    data.replace(20, 19, "0123456789012345678");
    stream.seek(0, RkStream::kFromStart);
    std::string back(100, '\0');
    EXPECT_EQ(stream.read(back.data(), 200), 100u);
    EXPECT_EQ(back, data);

    stream.setLength(150); // only ever lowers
    EXPECT_EQ(stream.getSize(), 100u);
    stream.setLength(50);
    EXPECT_EQ(stream.getSize(), 50u);
    // Cutting below the position moves the position to the new end.
    EXPECT_EQ(stream.tell(), 50u);
    stream.seek(40, RkStream::kFromStart);
    // Only 10 bytes lie between 40 and the length of 50.
    EXPECT_EQ(stream.read(back.data(), 100), 10u);
    // After flush the file holds exactly the first 50 bytes.
    stream.flush();
    EXPECT_EQ(folder.read("big.bin"), data.substr(0, 50));
    stream.close();
    // After close the stream can neither read nor write.
    EXPECT_FALSE(stream.isReadable());
    EXPECT_EQ(stream.write("x", 1), 0u);
}

// Hooks that record the last write in static members and answer a read with fixed text, for the
// text format only.
struct ClipboardCapture {
    static inline std::string text;
    static inline u32 format = 0;
    static inline bool terminated = false;
    static void write(u32 f, const char* data, size_t length)
    {
        format = f;
        text.assign(data, length);
        // Checks that the stream passes a zero byte just past the given length.
        terminated = data[length] == 0;
    }
    static bool read(u32 f, RkString& data)
    {
        // Any other format reports failure, as openRead(99) below expects.
        if (f != RkClipboardStream::kTextFormat)
            return false;
        data = "from the clipboard";
        return true;
    }
};

TEST(ClipboardStream, HandsTextToTheHooks)
{
    RkClipboardStream stream;
    // With no hooks set, reading fails, while a write is accepted and dropped at close.
    rkSetClipboardHooks(nullptr, nullptr);
    EXPECT_FALSE(stream.openRead());
    ASSERT_TRUE(stream.openWrite());
    EXPECT_EQ(stream.write("dropped", 7), 7u);
    stream.close(); // no hook: nothing happens

    rkSetClipboardHooks(&ClipboardCapture::write, &ClipboardCapture::read);
    ASSERT_TRUE(stream.openWrite());
    EXPECT_FALSE(stream.isReadable());
    stream.write("hello, ", 7);
    stream.write("clipboard", 9);
    // Seeking back and overwriting one byte shows the text is kept until close and handed over
    // whole: hello becomes Hello.
    stream.seek(0, RkStream::kFromStart);
    stream.write("H", 1);
    stream.close();
    EXPECT_EQ(ClipboardCapture::text, "Hello, clipboard");
    EXPECT_EQ(ClipboardCapture::format, RkClipboardStream::kTextFormat);
    EXPECT_TRUE(ClipboardCapture::terminated);

    EXPECT_FALSE(stream.openRead(99));
    ASSERT_TRUE(stream.openRead());
    EXPECT_FALSE(stream.isWritable());
    EXPECT_EQ(stream.write("x", 1), 0u);
    char text[64] = {};
    // 18 is the length of the read hook's text.
    EXPECT_EQ(stream.read(text, sizeof text), 18u);
    EXPECT_STREQ(text, "from the clipboard");
    stream.close();
    // Clears the hooks so later tests do not reach this capture.
    rkSetClipboardHooks(nullptr, nullptr);
}

TEST(StreamClasses, AreRegisteredUnderRkStream)
{
    // Each stream class must be found by name, have RkStream as its parent, and create an object
    // that reports the same name.
    for (const char* name : {"RkFileStream", "RkMemoryStream", "RkClipboardStream", "RkMemoryCachedStream"}) {
        RkClassInfo* record = RkClassInfo::findClassByName(name);
        ASSERT_NE(record, nullptr) << name;
        EXPECT_EQ(record->parent(), &RkStream::sClassInfo) << name;
        std::unique_ptr<RkObject> object(record->newInstance());
        EXPECT_STREQ(object->className(), name);
    }
}

} // namespace
