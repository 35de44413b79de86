#pragma once
// A stream kept in a file, of which one chunk at a time lives in memory: for output too large
// to hold whole. The file is created (or emptied) the first time a chunk has to go to it.
#include "foundation/file.h"
#include "foundation/stream.h"
#include "foundation/string.h"

class RkMemoryCachedStream : public RkStream {
    RK_CLASS(RkMemoryCachedStream)

public:
    static constexpr u32 kDefaultChunkSize = 64 * 1024;

    RkMemoryCachedStream() = default;
    ~RkMemoryCachedStream() override { close(); }
    RkMemoryCachedStream(const RkMemoryCachedStream&) = delete;
    RkMemoryCachedStream& operator=(const RkMemoryCachedStream&) = delete;

    // An empty stream backed by the file at `path`. Closes what is open first. False for a
    // path that does not fit, a chunk size of 0 or no memory.
    bool open(const char* path, u32 chunkSize = kDefaultChunkSize);

    bool isReadable() const override { return mpChunk != nullptr; }
    bool isWritable() const override { return mpChunk != nullptr; }
    bool canSeek() const override { return mpChunk != nullptr; }
    u64 tell() const override { return mPosition; }
    // Flushes and lets go of the chunk; the file keeps the stream's bytes.
    void close() override;
    // Writes the chunk back and cuts the file to the stream's length.
    void flush() override;
    size_t read(void* buffer, size_t count) override;
    size_t readAsync(void* buffer, size_t count) override { return read(buffer, count); }
    size_t write(const void* buffer, size_t count) override;
    // The highest position written.
    u64 getSize() const override { return mLength; }
    // A position beyond the length is ignored.
    u64 seek(s64 offset, int origin) override;
    // Lowers the length to `length` when that is smaller.
    void setLength(u64 length);

    u32 chunkSize() const { return mChunkSize; }
    const char* path() const { return mPath.c_str(); }

private:
    // Makes the chunk that holds mPosition the cached one.
    void selectChunk();
    void writeBack();

    u8* mpChunk = nullptr;
    u64 mPosition = 0;
    u32 mChunkSize = 0;
    u64 mChunkOffset = 0;
    u64 mLength = 0;
    RkString mPath;
    RkFile* mpFile = nullptr;
    bool mDirty = false;
};
