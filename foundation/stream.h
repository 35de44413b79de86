#pragma once
// The byte stream every reader and writer goes through, whatever lies behind it.
#include "foundation/object.h"

class RkStream : public RkObject {
    RK_CLASS(RkStream)

public:
    // Origins of seek(); kFromEnd counts the offset back from the end.
    enum : int { kFromStart = 0, kFromCurrent = 1, kFromEnd = 2 };

    virtual bool isReadable() const { return false; }
    virtual bool isWritable() const { return false; }
    virtual bool canSeek() const { return false; }
    virtual bool isAsync() const { return false; }
    virtual u64 tell() const { return 0; }
    virtual void close() {}
    virtual void flush() {}
    // The bytes read; fewer at the end, 0 when the stream cannot be read.
    virtual size_t read(void*, size_t) { return 0; }
    // May leave the read running; its bytes may be used after wait().
    virtual size_t readAsync(void*, size_t) { return 0; }
    virtual void wait() {}
    // The bytes written; 0 when the stream cannot be written.
    virtual size_t write(const void*, size_t) { return 0; }
    // Room for `size` bytes in all, for streams that grow.
    virtual void reserve(u64) {}
    virtual u64 getSize() const { return 0; }
    // The new position.
    virtual u64 seek(s64, int) { return 0; }
    // Moves on by `count` bytes: seeks when the stream can, otherwise reads and drops them
    // until they are consumed or the stream ends.
    virtual void skip(s64 count);
};

// base + offset, never below 0 (nor above the largest signed 64-bit value).
u64 rkOffsetBy(u64 base, s64 offset);
