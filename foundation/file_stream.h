#pragma once
// A stream over an RkFile the caller owns and keeps alive.
#include "foundation/file.h"
#include "foundation/stream.h"

class RkFileStream : public RkStream {
    RK_CLASS(RkFileStream)

public:
    RkFileStream() = default;
    explicit RkFileStream(RkFile* file) : mpFile(file) {}

    void setFile(RkFile* file) { mpFile = file; }
    RkFile* file() const { return mpFile; }

    bool isReadable() const override { return mpFile && mpFile->isReadable(); }
    bool isWritable() const override { return mpFile && mpFile->isWritable(); }
    bool canSeek() const override { return isReadable() || isWritable(); }
    bool isAsync() const override { return mpFile && mpFile->isAsync(); }
    u64 tell() const override { return mpFile ? mpFile->tell() : 0; }
    // Closes the file, which stays the caller's, and lets go of it.
    void close() override;
    size_t read(void* buffer, size_t count) override;
    size_t readAsync(void* buffer, size_t count) override;
    void wait() override;
    size_t write(const void* buffer, size_t count) override;
    u64 getSize() const override { return mpFile ? mpFile->getSize() : 0; }
    // kFromEnd counts back from the end, as the file does. 0 for an unknown origin.
    u64 seek(s64 offset, int origin) override;

private:
    RkFile* mpFile = nullptr;
};
