/*
 * Checks RkBinaryView's bounded reads, range tests and text reads, and rkReadWholeStream's size
 * limit, on small fixed byte arrays.
 */
#include "foundation/binary_view.h"

#include <gtest/gtest.h>

#include "foundation/memory_stream.h"

namespace {

TEST(BinaryView, ReadsInsideTheViewAndZeroOutsideIt)
{
    const u8 bytes[] = {0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F, 'a', 'b', 0, 'c'};
    const RkBinaryView b(bytes, sizeof bytes);
    EXPECT_EQ(b.u32At(0), 0x12345678u);
    EXPECT_EQ(b.u16At(2), 0x1234u);
    EXPECT_EQ(b.f32At(4), 1.0f);
    // u64At takes the word at 0 (0x12345678) as the low half and the word at 4, the bits of 1.0f
    // (0x3F800000), as the high half.
    EXPECT_EQ(b.u64At(0), 0x3F80000012345678ull);
    // Reads that reach past the end, or whose offset would wrap, give zero.
    EXPECT_EQ(b.u32At(9), 0u);
    // An offset of all ones fails through at <= mSize, so at + 2 is never computed and cannot
    // wrap.
    EXPECT_EQ(b.u16At(~u64(0)), 0u);
    EXPECT_EQ(b.u8At(12), 0u);
    EXPECT_EQ(b.bytesAt(8, 5), nullptr);
    // Bytes 10 to 12 would need 13 bytes of a 12-byte view, so the result is empty. sub(8, 4)
    // starts at 'a', so its byte 1 is 'b'.
    EXPECT_EQ(b.sub(10, 3).size(), 0u);
    EXPECT_EQ(b.sub(8, 4).u8At(1), 'b');
}

TEST(BinaryView, RangesNeverPassByWrapping)
{
    const std::vector<u8> bytes(64);
    const RkBinaryView b(bytes);
    struct Case {
        u64 at, count, recordSize;
        bool fits;
    } cases[] = {
        {0, 64, 1, true},           {0, 65, 1, false},         {64, 0, 1, true},
        {65, 0, 1, false},          {8, 14, 4, true},          {8, 15, 4, false},
        {~u64(0), 2, 1, false},     {0, u64(1) << 62, 4, false}, // 2^62 records of 4 bytes wrap to 0
        {16, ~u64(0), 0, true},     // records of no size take no room
    };
    // For {8, 14, 4}, 56 bytes remain after 8 and 56 / 4 is 14, so 14 records fit and 15 do not.
    // hasRecords divides rather than multiplies, so 2^62 records of 4 bytes cannot wrap to 0.
    for (const Case& c : cases)
        EXPECT_EQ(b.hasRecords(c.at, c.count, c.recordSize), c.fits) << c.at << " " << c.count << " " << c.recordSize;
    EXPECT_FALSE(b.has(1, ~u64(0)));
}

TEST(BinaryView, TextsEndInsideTheViewAndWithinTheirLength)
{
    const u8 bytes[] = {'n', 'a', 'm', 'e', 0, 'l', 'o', 'n', 'g', 'e', 'r', 0, 'c', 'u', 't'};
    const RkBinaryView b(bytes, sizeof bytes);
    std::string text;
    EXPECT_TRUE(b.textAt(0, text));
    EXPECT_EQ(text, "name");
    EXPECT_TRUE(b.textAt(5, text, 6));
    EXPECT_EQ(text, "longer");
    EXPECT_FALSE(b.textAt(5, text, 5)); // one byte too long
    EXPECT_FALSE(b.textAt(12, text));   // no terminator before the end
    // Offset 15 equals the size, so textAt fails before searching.
    EXPECT_FALSE(b.textAt(15, text));
}

TEST(BinaryView, WholeStreamsUpToALimit)
{
    // The array is ten bytes, the first three set and the rest zero. The stream is exactly 10
    // bytes long, so a limit of 10 fits and 9 does not.
    const u8 data[10] = {1, 2, 3};
    std::vector<u8> out;
    std::string error;
    RkMemoryStream fits(data, sizeof data);
    EXPECT_TRUE(rkReadWholeStream(fits, 10, out, error));
    EXPECT_EQ(out.size(), 10u);
    EXPECT_EQ(out[2], 3);
    RkMemoryStream large(data, sizeof data);
    EXPECT_FALSE(rkReadWholeStream(large, 9, out, error));
    EXPECT_EQ(error, "the file is larger than 9 bytes");
}

} // namespace
