// The shader log file: written and read back, and refused whole when it is anything else.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/memory_stream.h"
#include "render/shaders/shader_log.h"

namespace {

// Goes through shaderLogWrite into a memory stream and fails the calling test if the write is
// refused.
std::vector<u8> bytesOf(const std::vector<ShaderLogEntry>& entries)
{
    RkMemoryStream out;
    EXPECT_TRUE(shaderLogWrite(out, entries));
    return std::vector<u8>(out.data(), out.data() + out.getSize());
}

TEST(ShaderLog, WrittenLogsReadBack)
{
    // Covers an all-zero entry, a variation wider than 16 bits and the largest pass, 255.
    std::vector<ShaderLogEntry> entries = {{0x12345678, 0, 0}, {0xCAFEBABE, 3, 70000}, {7, 255, 1}};
    std::vector<u8> bytes = bytesOf(entries);
    ASSERT_EQ(bytes.size(), 16u + 3 * 8);
    // Magic, version 1, count 3 and the zero word, each little-endian.
    EXPECT_EQ(std::memcmp(bytes.data(), "SLG\0\1\0\0\0\3\0\0\0\0\0\0\0", 16), 0);
    // The second entry's word is 3 | 0x11170 << 8 = 0x01117003, stored as 03 70 11 01.
    EXPECT_EQ(bytes[16 + 8 + 4], 3);    // pass in the low byte
    EXPECT_EQ(bytes[16 + 8 + 5], 0x70); // variation above: 70000 = 0x11170
    RkMemoryStream in(bytes.data(), bytes.size());
    std::vector<ShaderLogEntry> read;
    std::string error;
    ASSERT_TRUE(shaderLogRead(in, &read, &error)) << error;
    EXPECT_EQ(read, entries);
}

TEST(ShaderLog, AnythingElseIsRefusedWithAReason)
{
    std::vector<u8> good = bytesOf({{1, 2, 3}, {4, 5, 6}});
    // Copies the good two-entry log and changes one byte.
    auto with = [&](size_t at, u8 value) {
        std::vector<u8> b = good;
        b[at] = value;
        return b;
    };
    // Byte 8 is the count's low byte and byte 11 its high byte, so 0x80 there makes a count above
    // two billion. The cut-short log has 31 bytes, which is room for one of its two entries.
    struct Case {
        const char* name;
        std::vector<u8> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "not a shader log"},
        {"bad magic", with(0, 'X'), "not a shader log"},
        {"another version", with(4, 2), "version 2"},
        {"more entries than bytes", with(8, 3), "the 3 entries run past the end"},
        {"an absurd count", with(11, 0x80), "entries run past the end"},
        {"cut short", std::vector<u8>(good.begin(), good.end() - 1), "run past the end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkMemoryStream in(c.bytes.data(), c.bytes.size());
        // Seeded non-empty to show that a refusal clears it.
        std::vector<ShaderLogEntry> read = {{9, 9, 9}};
        std::string error;
        EXPECT_FALSE(shaderLogRead(in, &read, &error));
        EXPECT_TRUE(read.empty());
        // A reason only has to appear somewhere in the message.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(ShaderLog, DamagedLogsAreRefused)
{
    std::vector<u8> log;
    ASSERT_TRUE(rdWriteShaderLog({{1, 2, 3}}, log));
    std::vector<ShaderLogEntry> entries;
    std::string error;
    ASSERT_TRUE(rdReadShaderLog(log.data(), log.size(), entries, error));
    EXPECT_EQ(entries, (std::vector<ShaderLogEntry>{{1, 2, 3}}));
    // 23 bytes leave (23 - 16) / 8 = 0 whole entries for a count of 1.
    EXPECT_FALSE(rdReadShaderLog(log.data(), log.size() - 1, entries, error)); // entry cut short
    log[8] = 0xFF;                                                          // count past the end
    EXPECT_FALSE(rdReadShaderLog(log.data(), log.size(), entries, error));
    // A bad magic is refused before the count is looked at.
    log[0] = 'X';
    EXPECT_FALSE(rdReadShaderLog(log.data(), log.size(), entries, error));
    // A pass of 256 needs nine bits and an entry keeps eight.
    EXPECT_FALSE(rdWriteShaderLog({{1, 256, 0}}, log));
}

} // namespace
