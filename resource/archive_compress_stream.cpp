/*
 * Deflates an archive entry into a target stream. The constructor sets up zlib at level 6 with a
 * 15-bit window and zlib header. write passes input through drain, and finish ends the zlib stream
 * and flushes the target. Output gathers in a 4 KiB buffer that drain writes out when it is full,
 * and mWritten counts those bytes for compressedSize.
 */
#include "resource/archive_compress_stream.h"

RK_REGISTER_CLASS(rArchive::CompressStream, RkStream)

rArchive::CompressStream::CompressStream() = default;

rArchive::CompressStream::CompressStream(RkStream& target) : mTarget(&target)
{
    // If zlib setup fails, mStarted stays false, so isWritable and finish report failure.
    mStarted = deflateInit2(&mZ, 6, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    mZ.next_out = mBuffer;
    mZ.avail_out = sizeof mBuffer;
}

rArchive::CompressStream::~CompressStream()
{
    if (mStarted)
        deflateEnd(&mZ);
}

// Runs deflate until it has taken all input (or ended the stream), writing out full buffers.
bool rArchive::CompressStream::drain(int flush)
{
    for (;;) {
        int result = deflate(&mZ, flush);
        if (result == Z_STREAM_ERROR)
            return false;
        // A partly filled buffer is written out only when Z_FINISH has ended the stream.
        if (mZ.avail_out == 0 || (flush == Z_FINISH && result == Z_STREAM_END)) {
            size_t filled = sizeof mBuffer - mZ.avail_out;
            if (mTarget->write(mBuffer, filled) != filled)
                return false;
            mWritten += filled;
            mZ.next_out = mBuffer;
            mZ.avail_out = sizeof mBuffer;
        }
        // A Z_FINISH call keeps looping while deflate still has output pending.
        if (flush == Z_FINISH ? result == Z_STREAM_END : mZ.avail_in == 0)
            return true;
    }
}

size_t rArchive::CompressStream::write(const void* buffer, size_t count)
{
    if (!isWritable() || mFinished)
        return 0;
    size_t done = 0;
    while (done < count) {
        // Pieces are capped at 2^30 bytes because avail_in is a uInt.
        uInt piece = uInt(std::min<size_t>(count - done, 1u << 30));
        mZ.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(buffer) + done);
        mZ.avail_in = piece;
        if (!drain(Z_NO_FLUSH)) {
            mFailed = true;
            // Returns only the bytes of pieces that were fully handed over.
            return done;
        }
        done += piece;
    }
    return done;
}

bool rArchive::CompressStream::finish()
{
    if (!mStarted || mFailed)
        return false;
    // Repeated calls only report the earlier result.
    if (!mFinished) {
        mZ.next_in = nullptr;
        mZ.avail_in = 0;
        mFailed = !drain(Z_FINISH);
        mFinished = true;
        mTarget->flush();
    }
    return !mFailed;
}
