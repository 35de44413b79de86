/*
 * Builds the reflected CRC-32 lookup table at compile time and updates a running CRC with one
 * table lookup per byte. The start value comes from the caller and the result is not inverted, so
 * rkCrc(b, n, rkCrc(a, m)) equals the CRC of a followed by b.
 */
#include "foundation/crc.h"

#include <array>

namespace {

constexpr u32 reflect(u32 value, int bits)
{
    u32 out = 0;
    for (int i = 0; i < bits; ++i)
        if (value & (1u << i))
            out |= 1u << (bits - 1 - i);
    return out;
}

// The textbook construction: reflect the index, eight MSB-first steps, reflect the result.
constexpr std::array<u32, 256> makeTable()
{
    std::array<u32, 256> table{};
    for (u32 i = 0; i < 256; ++i) {
        u32 r = reflect(i, 8) << 24;
        for (int k = 0; k < 8; ++k)
            r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
        // Reflecting the MSB-first remainder yields the LSB-first entry that rkCrc indexes with
        // the low byte.
        table[i] = reflect(r, 32);
    }
    return table;
}

constexpr std::array<u32, 256> kTable = makeTable();

} // namespace

u32 rkCrc(const void* data, size_t size, u32 crc)
{
    const u8* bytes = static_cast<const u8*>(data);
    for (size_t i = 0; i < size; ++i)
        crc = kTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}
