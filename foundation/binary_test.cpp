/*
 * Checks RkBinaryWriter and RkBinaryReader against exact bytes: the writer's layout, zero padding,
 * ordering across small buffers, and patching of forward references and scopes, then reader round
 * trips and how reading fails when data runs out. Most cases use a 16-byte buffer so that flushes
 * and refills happen inside single values. Expected words are decoded with u32At, independently of
 * the reader.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/binary_reader.h"
#include "foundation/binary_writer.h"
#include "foundation/file_stream.h"
#include "foundation/memory_stream.h"
#include "foundation/temp_folder_testing.h"

namespace {

// Copies the whole memory stream into a string so that tests can compare the exact bytes it holds.
std::string bytesOf(const RkMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.data()), size_t(stream.getSize()));
}

// Decodes four bytes as little-endian, independently of the reader under test. bytes.at() throws
// std::out_of_range when the output is too short, rather than reading past its end.
u32 u32At(const std::string& bytes, size_t at)
{
    u32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | u8(bytes.at(at + size_t(i)));
    return v;
}

TEST(BinaryWriter, WritesLittleEndianWithoutPadding)
{
    RkMemoryStream stream;
    {
        RkBinaryWriter writer(&stream);
        writer.writeU8(0x01);
        writer.writeU16(0x0302);
        writer.writeU32(0x07060504);
        writer.writeU64(0x0F0E0D0C0B0A0908ull);
        writer.writeS16(-2);
        writer.writeF32(1.0f);
        writer.writeString("hi");
        writer.writeString(nullptr);
        EXPECT_EQ(writer.tell(), 1u + 2 + 4 + 8 + 2 + 4 + 3 + 1);
    }
    EXPECT_EQ(bytesOf(stream), std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F"
                                           "\xFE\xFF\x00\x00\x80\x3F"
                                           "hi\0\0",
                                           25));
}

TEST(BinaryWriter, AlignPadsWithZeros)
{
    struct Case {
        size_t before;
        u32 n;
        size_t after;
    } cases[] = {{20, 16, 32}, {32, 16, 32}, {0, 16, 0}, {1, 4, 4}, {7, 0, 7}, {5, 1, 5}, {1, 128, 128}};
    for (const Case& c : cases) {
        RkMemoryStream stream;
        RkBinaryWriter writer(&stream, 16);
        writer.writeBytes(std::string(c.before, 'x').data(), c.before);
        writer.align(c.n);
        EXPECT_EQ(writer.tell(), c.after) << c.before << " " << c.n;
        writer.flush();
        EXPECT_EQ(bytesOf(stream), std::string(c.before, 'x') + std::string(c.after - c.before, '\0'));
    }
}

TEST(BinaryWriter, LargeBlocksAndSmallBuffersKeepTheOrder)
{
    RkMemoryStream stream;
    std::string expected;
    {
        RkBinaryWriter writer(&stream, 16);
        // Sizes below, equal to and well above the 16-byte buffer, so that blocks are both
        // buffered and passed through. Each block is followed by a u32 to check that nothing
        // overtakes anything else.
        for (size_t size : {3u, 40u, 15u, 16u, 1u, 100u, 2u}) {
            std::string block(size, char('a' + size % 26));
            writer.writeBytes(block.data(), block.size());
            expected += block;
            writer.writeU32(u32(size));
            // Copies the low four bytes of the size_t, which match writeU32's output on a
            // little-endian host.
            expected += std::string(reinterpret_cast<const char*>(&size), 4);
        }
    }
    EXPECT_EQ(bytesOf(stream), expected);
}

// Writes records that refer to each other: forward references patched after the placeholders
// have gone to the stream, backward references written at once, and several references to one
// target that is defined late.
TEST(BinaryWriter, PatchesEveryForwardReference)
{
    // Three buffer sizes, so a placeholder is either already flushed to the stream or still
    // buffered when its target is defined.
    for (size_t bufferSize : {16u, 64u, 4096u}) {
        SCOPED_TRACE("buffer " + std::to_string(bufferSize));
        RkMemoryStream stream;
        int a = 0, b = 0, c = 0;
        u64 refB1, refB2, refB3, refA, refNull, refC, targetA, targetB;
        {
            // The third argument bounds how many references can be pending; the next test fills a
            // table of 2.
            RkBinaryWriter writer(&stream, bufferSize, 8);
            writer.writeU32(0xAAAAAAAA);
            targetA = writer.tell();
            EXPECT_TRUE(writer.defineTarget(&a));
            EXPECT_FALSE(writer.defineTarget(&a)); // already defined
            EXPECT_FALSE(writer.defineTarget(nullptr));
            refB1 = writer.tell();
            writer.writeRef(&b);
            writer.writeBytes(std::string(50, 'p').data(), 50); // pushes the placeholder out
            refB2 = writer.tell();
            writer.writeRef(&b);
            refNull = writer.tell();
            writer.writeRef(nullptr);
            writer.writeBytes(std::string(30, 'q').data(), 30);
            refB3 = writer.tell();
            writer.writeRef(&b);
            refC = writer.tell();
            writer.writeRef(&c); // never defined
            // The four pending references are the three to b and the one to c. The null reference
            // is written as 0 at once and never pending.
            EXPECT_EQ(writer.pendingReferences(), 4u);
            targetB = writer.tell();
            EXPECT_TRUE(writer.defineTarget(&b));
            writer.writeU32(0xBBBBBBBB);
            refA = writer.tell();
            writer.writeRef(&a);
            EXPECT_EQ(writer.pendingReferences(), 1u);
            // finish reports the unresolved reference to c, but that is not a write failure, so
            // failed() stays false.
            EXPECT_FALSE(writer.finish()); // &c is still pending
            EXPECT_FALSE(writer.failed());
        }
        std::string bytes = bytesOf(stream);
        EXPECT_EQ(u32At(bytes, size_t(refB1)), targetB);
        EXPECT_EQ(u32At(bytes, size_t(refB2)), targetB);
        EXPECT_EQ(u32At(bytes, size_t(refB3)), targetB);
        EXPECT_EQ(u32At(bytes, size_t(refA)), targetA);
        EXPECT_EQ(u32At(bytes, size_t(refNull)), 0u);
        EXPECT_EQ(u32At(bytes, size_t(refC)), 0u);
        EXPECT_EQ(u32At(bytes, size_t(targetB)), 0xBBBBBBBBu);
        // The reference to a, defined earlier, is written directly and is the last thing in the
        // stream.
        EXPECT_EQ(bytes.size(), size_t(refA) + 4);
    }
}

// Patching has to reach back into a real file. The three writes put refs at 0, 4 and 8, and 40
// bytes fill 12 to 51. targets[1] is defined at 52 and, after one byte, targets[0] at 53. The
// third reference was never remembered, so its slot stays 0.
TEST(BinaryWriter, PatchesThroughAFileStreamAndAFullTableIsAnError)
{
    TestTempFolder folder;
    RkFile file;
    ASSERT_TRUE(file.open((folder / "refs.bin").c_str(), RkFile::MODE_WRITE));
    RkFileStream stream(&file);
    int targets[3];
    {
        RkBinaryWriter writer(&stream, 16, 2);
        writer.writeRef(&targets[0]);
        writer.writeRef(&targets[1]);
        writer.writeRef(&targets[2]); // no room to remember it
        EXPECT_TRUE(writer.failed());
        writer.writeBytes(std::string(40, 'z').data(), 40);
        EXPECT_TRUE(writer.defineTarget(&targets[1])); // reuses the pending entry
        writer.writeU8(1);
        EXPECT_TRUE(writer.defineTarget(&targets[0]));
        EXPECT_FALSE(writer.defineTarget(&targets[2])); // table full
        EXPECT_EQ(writer.streamSize(), 53u);
    }
    file.close();
    std::string bytes = folder.read("refs.bin");
    EXPECT_EQ(u32At(bytes, 0), 53u);
    EXPECT_EQ(u32At(bytes, 4), 52u);
    EXPECT_EQ(u32At(bytes, 8), 0u);
}

// Inside a scope, targets are counted from the scope's base and outer targets are invisible. For
// example, inner at 16 with base 4 is stored as 12. After the pop, outer at 4 resolves directly.
TEST(BinaryWriter, ScopesSeeOnlyTheirOwnTargetsAndCountFromTheirBase)
{
    RkMemoryStream stream;
    int outer = 0, inner = 0;
    {
        RkBinaryWriter writer(&stream, 16);
        writer.writeBytes("HEAD", 4);
        EXPECT_TRUE(writer.defineTarget(&outer)); // at 4
        ASSERT_TRUE(writer.pushScope());          // base 4
        writer.writeRef(&outer);                  // at 4: not visible here, stays pending
        writer.writeRef(&inner);                  // at 8
        writer.writeU32(0);
        EXPECT_TRUE(writer.defineTarget(&inner)); // at 16: 12 from the base
        writer.writeRef(&inner);                  // at 16
        EXPECT_TRUE(writer.popScope());
        EXPECT_TRUE(writer.failed()); // the reference to &outer inside was left pending
        EXPECT_EQ(writer.pendingReferences(), 1u);
        writer.writeRef(&outer); // at 20
        // Only the scope pushed above existed, so a second pop fails.
        EXPECT_FALSE(writer.popScope());
        // The outermost level counts as one of kMaxScopes, so only kMaxScopes - 1 pushes succeed.
        for (u32 i = 0; i < RkBinaryWriter::kMaxScopes - 1; ++i)
            EXPECT_TRUE(writer.pushScope());
        EXPECT_FALSE(writer.pushScope());
    }
    std::string bytes = bytesOf(stream);
    EXPECT_EQ(u32At(bytes, 4), 0u);
    EXPECT_EQ(u32At(bytes, 8), 12u);
    EXPECT_EQ(u32At(bytes, 16), 12u);
    EXPECT_EQ(u32At(bytes, 20), 4u);
}

// Both sides use a 16-byte buffer, so several values cross a flush or refill. Reading one byte
// past the end must return 0 and set failed().
TEST(BinaryReader, ReadsWhatTheWriterWrote)
{
    RkMemoryStream stream;
    const f32 vec[4] = {1.5f, -2.0f, 3.25f, 0.0f};
    {
        RkBinaryWriter writer(&stream, 16);
        writer.writeU8(200);
        writer.writeU16(0xBEEF);
        writer.writeU32(0xDEADBEEF);
        writer.writeU64(0x0123456789ABCDEFull);
        writer.writeS16(-3);
        writer.writeS32(-4);
        writer.writeS64(-5);
        writer.writeF32(0.5f);
        writer.writeF64(-0.25);
        writer.writeVec3(vec);
        writer.writeVec4(vec);
        writer.writeString("name");
        writer.writeBytes("tail", 4);
    }
    stream.seek(0, RkStream::kFromStart);
    RkBinaryReader reader(&stream, 16);
    EXPECT_EQ(reader.readU8(), 200);
    EXPECT_EQ(reader.readU16(), 0xBEEF);
    EXPECT_EQ(reader.readU32(), 0xDEADBEEFu);
    EXPECT_EQ(reader.readU64(), 0x0123456789ABCDEFull);
    EXPECT_EQ(reader.readS16(), -3);
    EXPECT_EQ(reader.readS32(), -4);
    EXPECT_EQ(reader.readS64(), -5);
    EXPECT_EQ(reader.readF32(), 0.5f);
    EXPECT_EQ(reader.readF64(), -0.25);
    f32 v3[3], v4[4];
    reader.readVec3(v3);
    reader.readVec4(v4);
    EXPECT_EQ(std::memcmp(v3, vec, sizeof v3), 0);
    EXPECT_EQ(std::memcmp(v4, vec, sizeof v4), 0);
    char name[16];
    EXPECT_TRUE(reader.readString(name, sizeof name));
    EXPECT_STREQ(name, "name");
    char tail[4];
    EXPECT_TRUE(reader.readBytes(tail, 4));
    EXPECT_EQ(std::string(tail, 4), "tail");
    EXPECT_FALSE(reader.failed());
    EXPECT_EQ(reader.consumed(), stream.getSize());
    EXPECT_EQ(reader.readU8(), 0);
    EXPECT_TRUE(reader.failed());
}

// Data that ends inside a value: the value reads as 0 and the reader says it failed, for every
// place the end can fall relative to the buffer.
TEST(BinaryReader, TruncationIsVisibleAndNeverStale)
{
    // Seven data bytes. After a skip of 4, only three remain for a u32, which must fail.
    const std::string data = "\x11\x22\x33\x44\x55\x66\x77";
    struct Case {
        size_t length; // bytes of `data` the stream holds
        size_t skipFirst;
        u32 expected;
        bool ok;
    } cases[] = {
        {7, 0, 0x44332211u, true},
        {7, 3, 0x77665544u, true},
        {7, 4, 0, false}, // three bytes left
        {3, 0, 0, false},
        {0, 0, 0, false},
    };
    // The buffer sizes change where the stream's end falls relative to a refill.
    for (size_t bufferSize : {16u, 20u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(bufferSize) + " " + std::to_string(c.length) + " " +
                         std::to_string(c.skipFirst));
            // A filler of one buffer less 2 bytes first, so the value straddles a refill and a
            // stale buffer would still hold bytes to misread.
            std::string bytes = std::string(bufferSize - 2, '\xEE') + data.substr(0, c.length);
            RkMemoryStream stream(bytes.data(), bytes.size(), RkMemoryStream::MODE_READ);
            RkBinaryReader reader(&stream, bufferSize);
            for (size_t i = 0; i < bufferSize - 2; ++i)
                ASSERT_EQ(reader.readU8(), 0xEE);
            EXPECT_TRUE(reader.skip(c.skipFirst));
            EXPECT_EQ(reader.readU32(), c.expected);
            EXPECT_EQ(reader.failed(), !c.ok);
            if (!c.ok) {
                // Once failed, later reads of any width also yield zero.
                EXPECT_EQ(reader.readU8(), 0); // everything after the end reads as zero
                EXPECT_EQ(reader.readF32(), 0.0f);
            }
        }
    }
}

TEST(BinaryReader, BytesStringsAndSkipsPastTheEnd)
{
    // "abc" with its terminator fills small[4] exactly. "defghij" is cut to "def" but consumed
    // whole, leaving 100 'x' bytes. A 150-byte read then gets those 100 followed by 50 zeros.
    std::string data = std::string("abc\0defghij\0", 12) + std::string(100, 'x');
    RkMemoryStream stream(data.data(), data.size(), RkMemoryStream::MODE_READ);
    RkBinaryReader reader(&stream, 16);
    char small[4];
    EXPECT_TRUE(reader.readString(small, sizeof small)); // fits
    EXPECT_STREQ(small, "abc");
    EXPECT_TRUE(reader.readString(small, sizeof small)); // cut short, consumed whole
    EXPECT_STREQ(small, "def");
    std::vector<u8> big(150, 0xAA);
    EXPECT_FALSE(reader.readBytes(big.data(), big.size())); // more than is left
    EXPECT_TRUE(reader.failed());
    EXPECT_EQ(big[99], 'x');
    for (size_t i = 100; i < big.size(); ++i)
        ASSERT_EQ(big[i], 0) << i; // zeros where the data ran out

    // A string without its terminator.
    std::string open = "unterminated";
    RkMemoryStream openStream(open.data(), open.size(), RkMemoryStream::MODE_READ);
    RkBinaryReader openReader(&openStream, 16);
    char text[32];
    // Returns false at the end of the data, yet the 12 characters read are still stored and
    // terminated.
    EXPECT_FALSE(openReader.readString(text, sizeof text));
    EXPECT_STREQ(text, "unterminated");
    EXPECT_TRUE(openReader.failed());

    // Skips inside the buffer, through the stream, and past the end.
    std::string numbers;
    for (int i = 0; i < 64; ++i)
        numbers += char(i);
    RkMemoryStream numberStream(numbers.data(), numbers.size(), RkMemoryStream::MODE_READ);
    RkBinaryReader skipper(&numberStream, 16);
    // With a 16-byte buffer: skip 3 stays in the buffer. skip 40 takes the 12 buffered bytes and
    // seeks 28 to reach 44. skip 100 from 45 finds only 19 bytes (15 buffered, 4 by seek), so it
    // fails with consumed() at 64.
    EXPECT_TRUE(skipper.skip(3));
    EXPECT_EQ(skipper.readU8(), 3);
    EXPECT_TRUE(skipper.skip(40));
    EXPECT_EQ(skipper.readU8(), 44);
    EXPECT_FALSE(skipper.skip(100));
    EXPECT_TRUE(skipper.failed());
    EXPECT_EQ(skipper.consumed(), 64u);
}

} // namespace
