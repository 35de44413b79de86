#pragma once
// Little-endian values in byte buffers (file formats), whatever the machine's order.
#include <vector>

#include "foundation/types.h"

inline u16 rkLoadU16(const u8* p) { return u16(p[0] | p[1] << 8); }
inline u32 rkLoadU32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }
inline void rkStoreU16(u8* p, u16 v)
{
    p[0] = u8(v);
    p[1] = u8(v >> 8);
}
inline void rkStoreU32(u8* p, u32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = u8(v >> (8 * i));
}

// Appending to a growing byte buffer.
inline void rkAppendU16(std::vector<u8>& out, u16 v)
{
    out.push_back(u8(v));
    out.push_back(u8(v >> 8));
}
inline void rkAppendU32(std::vector<u8>& out, u32 v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(u8(v >> (8 * i)));
}
