#pragma once
// A stream over a block of memory: either the caller's, of fixed size, or one the stream owns
// and grows by doubling. What can be read is what has been written (or, over the caller's
// block, the whole block): never bytes nobody wrote.
#include "foundation/stream.h"

class RkMemoryStream : public RkStream {
    RK_CLASS(RkMemoryStream)

public:
    enum : u32 { MODE_READ = 1, MODE_WRITE = 2, MODE_OWNED = 4 };
    static constexpr size_t kInitialSize = 4096;

    // An owned, growing stream (mode 6) starting with 4096 bytes from "Temp", empty.
    RkMemoryStream();
    // Over the caller's block, all of it readable. Mode 3 reads and writes in place, mode 1
    // only reads; the block never grows.
    RkMemoryStream(void* buffer, size_t size, u32 mode = MODE_READ | MODE_WRITE);
    RkMemoryStream(const void* buffer, size_t size) : RkMemoryStream(const_cast<void*>(buffer), size, MODE_READ) {}
    ~RkMemoryStream() override;
    RkMemoryStream(const RkMemoryStream&) = delete;
    RkMemoryStream& operator=(const RkMemoryStream&) = delete;

    bool isReadable() const override { return (mMode & MODE_READ) && mpBuffer && mLength > 0; }
    bool isWritable() const override { return (mMode & MODE_WRITE && mpBuffer) || (mMode & MODE_OWNED); }
    bool canSeek() const override { return true; }
    u64 tell() const override { return mPosition; }
    // Frees an owned block; an owned stream can be written again afterwards.
    void close() override;
    size_t read(void* buffer, size_t count) override;
    size_t readAsync(void* buffer, size_t count) override { return read(buffer, count); }
    // An owned block grows to hold everything; the caller's block takes what fits.
    size_t write(const void* buffer, size_t count) override;
    // Grows an owned block to exactly `size` bytes when it is smaller.
    void reserve(u64 size) override;
    // The readable extent: the highest byte written.
    u64 getSize() const override { return mLength; }
    // Stays within 0 and the readable extent.
    u64 seek(s64 offset, int origin) override;

    const u8* data() const { return mpBuffer; }
    size_t capacity() const { return mCapacity; }
    u32 mode() const { return mMode; }

private:
    bool grow(size_t atLeast, bool exactly);

    u8* mpBuffer = nullptr;
    size_t mPosition = 0;
    size_t mLength = 0;
    size_t mCapacity = 0;
    u32 mMode = 0;
    RkCategory mCategory = RkCategory::Temp; // where an owned block comes from
};
