#pragma once
// Buffered little-endian reading from a stream, for loaders of binary files.
//
// Running out of data is never silent: the read yields zeros (never bytes of an earlier
// refill), and failed() stays true from then on, so a loader can check once at the end.
#include "foundation/stream.h"

class RkBinaryReader {
public:
    static constexpr size_t kDefaultBufferSize = 4096;

    // Reads `stream` from its current position. The buffer comes from "Temp".
    explicit RkBinaryReader(RkStream* stream, size_t bufferSize = kDefaultBufferSize);
    virtual ~RkBinaryReader();
    RkBinaryReader(const RkBinaryReader&) = delete;
    RkBinaryReader& operator=(const RkBinaryReader&) = delete;

    virtual u16 readU16();
    virtual u32 readU32();
    virtual u64 readU64();
    virtual s16 readS16() { return s16(readU16()); }
    virtual s32 readS32() { return s32(readU32()); }
    virtual s64 readS64() { return s64(readU64()); }
    virtual f32 readF32();
    virtual f64 readF64();
    // Three or four f32 into `out`.
    virtual void readVec3(f32* out);
    virtual void readVec4(f32* out);

    u8 readU8();
    // False (and zeros where the data ran out) when fewer than `count` bytes were left.
    bool readBytes(void* destination, size_t count);
    // Consumes a zero-terminated string and stores at most capacity - 1 of its bytes, always
    // terminated. False when the data ends before the terminator.
    bool readString(char* destination, size_t capacity);
    // False when fewer than `count` bytes were left; the reader is then at the end.
    bool skip(u64 count);

    // True once any read has run past the end of the data.
    bool failed() const { return mFailed; }
    // Bytes consumed since the reader was made.
    u64 consumed() const { return mConsumed; }
    RkStream* stream() const { return mpStream; }

private:
    bool refill();
    // Makes `count` contiguous bytes available at mpBuffer + mPosition.
    bool need(size_t count);
    const u8* take(size_t count);

    RkStream* mpStream;
    u8* mpBuffer = nullptr;
    size_t mPosition = 0;
    size_t mValid = 0;
    size_t mCapacity = 0;
    u64 mConsumed = 0;
    bool mFailed = false;
    bool mAtEnd = false; // the stream has given everything it has
};
