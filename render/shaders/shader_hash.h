#pragma once
// The name hash that identifies shader parameters and techniques, in engine code and inside
// compiled shader files alike, so neither needs the other's name tables.
//
// A table T of 4096 words holds the first outputs of a 32-bit Mersenne Twister (standard
// tempering) whose state is seeded with state[0] = 321654, state[i] = 69069 * state[i - 1].
// For a name lower-cased by ASCII rules, with the byte after the last counted as 0:
//     hash = sum of T[((c[i] - 32) << 6 | (c[i + 1] - 32)) & 4095]   (modulo 2^32)
// Bytes count as unsigned; the last pair always lands on T[4064].
#include <string_view>

#include "foundation/types.h"

constexpr u32 kShaderHashTableSize = 4096;

// The 4096 table words, made once on first use.
const u32* rdShaderHashTable();
u32 rdShaderHash(std::string_view name);
