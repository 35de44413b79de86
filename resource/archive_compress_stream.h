#pragma once
// Writes the zlib form of an archive entry (level 6, zlib header) to another stream.
#include <zlib.h>

#include "foundation/stream.h"
#include "resource/archive.h"

class rArchive::CompressStream : public RkStream {
    RK_CLASS(CompressStream)

public:
    CompressStream(); // unusable; the registry needs one
    explicit CompressStream(RkStream& target);
    ~CompressStream() override;

    bool isWritable() const override { return mTarget && mStarted && !mFailed; }
    size_t write(const void* buffer, size_t count) override;
    // Ends the zlib stream and hands the rest to the target. False when anything failed.
    bool finish();
    u64 compressedSize() const { return mWritten; }

private:
    bool drain(int flush);

    RkStream* mTarget = nullptr;
    z_stream mZ{};
    u8 mBuffer[4096];
    u64 mWritten = 0;
    bool mStarted = false;
    bool mFinished = false;
    bool mFailed = false;
};
