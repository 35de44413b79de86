/*
 * Fills the 4096-word table once from a twister seeded by a multiply chain. The hash of a name is
 * the sum of the table words picked by each pair of lower-cased adjacent bytes.
 */
#include "render/shaders/shader_hash.h"

#include "foundation/ascii_text.h"

namespace {

// The generator as first published: its own seeding rule, then the standard twist and tempering.
class SeededTwister {
public:
    explicit SeededTwister(u32 seed)
    {
        mState[0] = seed;
        // Products wrap modulo 2^32.
        for (u32 i = 1; i < kN; ++i)
            mState[i] = 69069u * mState[i - 1];
    }

    u32 next()
    {
        // mIndex starts at 624, so the first call twists before any output.
        if (mIndex == kN)
            twist();
        u32 y = mState[mIndex++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9D2C5680u;
        y ^= (y << 15) & 0xEFC60000u;
        y ^= y >> 18;
        return y;
    }

private:
    static constexpr u32 kN = 624, kM = 397;

    void twist()
    {
        for (u32 i = 0; i < kN; ++i) {
            u32 y = (mState[i] & 0x80000000u) | (mState[(i + 1) % kN] & 0x7FFFFFFFu);
            mState[i] = mState[(i + kM) % kN] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
        }
        mIndex = 0;
    }

    u32 mState[kN];
    u32 mIndex = kN;
};

struct HashTable {
    u32 words[kShaderHashTableSize];
    HashTable()
    {
        SeededTwister twister(321654u);
        for (u32& word : words)
            word = twister.next();
    }
};

} // namespace

const u32* rdShaderHashTable()
{
    static const HashTable table;
    return table.words;
}

u32 rdShaderHash(std::string_view name)
{
    const u32* table = rdShaderHashTable();
    u32 hash = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        u32 c = u8(rkAsciiLower(name[i]));
        u32 next = i + 1 < name.size() ? u8(rkAsciiLower(name[i + 1])) : 0u;
        // OR merges overlapping bits, so "ab" gives (65 << 6) | 66 = 4162, masked to 66, and
        // hashes to T[66] + T[4064]. Bytes below 32 wrap in the subtraction, and the mask keeps
        // every index inside the table.
        hash += table[((c - 32u) << 6 | (next - 32u)) & 4095u];
    }
    return hash;
}
