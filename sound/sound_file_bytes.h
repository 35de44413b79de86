#pragma once
// The byte image of a sound table file as its encoder lays it out: zeroed records appended, then
// their little-endian fields stored at their offsets.
#include <bit>
#include <string>
#include <vector>

#include "foundation/byte_order.h"
#include "foundation/types.h"

class SoundFileBytes {
public:
    size_t size() const { return mBytes.size(); }
    std::vector<u8>& bytes() { return mBytes; }

    // Appends `count` zero bytes; their offset.
    size_t append(size_t count)
    {
        const size_t at = mBytes.size();
        mBytes.resize(at + count, 0);
        return at;
    }
    // Appends a zero-terminated text; its offset.
    size_t appendText(const std::string& text)
    {
        const size_t at = append(text.size() + 1);
        text.copy(reinterpret_cast<char*>(mBytes.data() + at), text.size());
        return at;
    }
    void alignTo(size_t n) { append((n - mBytes.size() % n) % n); }

    void putU8(size_t at, u8 v) { mBytes[at] = v; }
    void putU16(size_t at, u16 v) { rkStoreU16(mBytes.data() + at, v); }
    void putS16(size_t at, s16 v) { putU16(at, u16(v)); }
    void putU32(size_t at, u32 v) { rkStoreU32(mBytes.data() + at, v); }
    void putS32(size_t at, s32 v) { putU32(at, u32(v)); }
    void putF32(size_t at, f32 v) { putU32(at, std::bit_cast<u32>(v)); }

private:
    std::vector<u8> mBytes;
};
