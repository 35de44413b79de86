#include "resource/archive_decompress_stream.h"

#include <cstdio>

RK_REGISTER_CLASS(rArchive::DecompressStream, RkStream)

rArchive::DecompressStream::DecompressStream() = default;

rArchive::DecompressStream::DecompressStream(RkStream& source, u64 fileLength)
    : mSource(&source), mFileLength(fileLength)
{
    for (auto& buffer : mBuffers)
        buffer = std::make_unique<u8[]>(arc::kChunkSize);
}

rArchive::DecompressStream::~DecompressStream()
{
    if (mStarted)
        inflateEnd(&mZ);
    finishPending();
}

void rArchive::DecompressStream::finishPending()
{
    for (Chunk& chunk : mChunks)
        if (chunk.pending) {
            mSource->wait();
            chunk.pending = false;
        }
}

void rArchive::DecompressStream::prefetch(u64 start, int buffer)
{
    Chunk& chunk = mChunks[buffer];
    if (start >= mFileLength || chunk.start == start)
        return;
    finishPending();
    if (mSource->tell() != start)
        mSource->seek(s64(start), kFromStart);
    u32 length = u32(std::min<u64>(arc::kChunkSize, mFileLength - start));
    chunk.start = start;
    chunk.length = u32(mSource->readAsync(mBuffers[buffer].get(), length));
    chunk.pending = true;
}

int rArchive::DecompressStream::ensureChunk(u64 start)
{
    for (int i = 0; i < 2; ++i) {
        if (mChunks[i].start != start)
            continue;
        if (mChunks[i].pending) {
            mSource->wait();
            mChunks[i].pending = false;
        }
        prefetch(start + arc::kChunkSize, 1 - i);
        return i;
    }
    finishPending();
    mSource->seek(s64(start), kFromStart);
    u32 length = u32(std::min<u64>(arc::kChunkSize, mFileLength - start));
    mChunks[0] = {start, u32(mSource->read(mBuffers[0].get(), length)), false};
    prefetch(start + arc::kChunkSize, 1);
    return 0;
}

void rArchive::DecompressStream::begin(const arc::Record& record)
{
    if (mStarted)
        inflateEnd(&mZ);
    mZ = z_stream{};
    mStarted = inflateInit(&mZ) == Z_OK;
    mFailed = !mStarted;
    mEnded = false;
    mEntryOffset = record.offset;
    mCompressedSize = record.compressedSize;
    mInflatedSize = record.inflatedSize;
    mCompressedFed = 0;
    mDelivered = 0;
    mCurrent = -1;
}

// Hands the inflater the next piece of the entry's compressed data.
bool rArchive::DecompressStream::feedInput()
{
    if (mCompressedFed >= mCompressedSize)
        return false;
    u64 position = mEntryOffset + mCompressedFed;
    u64 chunkStart = position - position % arc::kChunkSize;
    mCurrent = ensureChunk(chunkStart);
    const Chunk& chunk = mChunks[mCurrent];
    u64 within = position - chunkStart;
    if (within >= chunk.length)
        return false; // the file ended early
    u32 available = u32(std::min<u64>(chunk.length - within, mCompressedSize - mCompressedFed));
    mZ.next_in = mBuffers[mCurrent].get() + within;
    mZ.avail_in = available;
    mCompressedFed += available;
    return true;
}

size_t rArchive::DecompressStream::read(void* buffer, size_t count)
{
    if (!mStarted || mFailed || mEnded || count == 0 || mDelivered >= mInflatedSize)
        return 0;
    count = size_t(std::min<u64>(count, mInflatedSize - mDelivered));
    mZ.next_out = static_cast<Bytef*>(buffer);
    mZ.avail_out = uInt(count);
    while (mZ.avail_out > 0) {
        if (mZ.avail_in == 0 && !feedInput()) {
            std::fprintf(stderr, "Archive entry data ends early.\n");
            mFailed = true;
            break;
        }
        int result = inflate(&mZ, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            mEnded = true;
            break;
        }
        if (result != Z_OK && !(result == Z_BUF_ERROR && mZ.avail_in == 0)) {
            std::fprintf(stderr, "inflate: %s : %d\n", mZ.msg ? mZ.msg : "???", result);
            mFailed = true;
            break;
        }
    }
    size_t produced = count - mZ.avail_out;
    mDelivered += produced;
    return produced;
}

bool rArchive::DecompressStream::end()
{
    // Everything delivered: the stream must also end here, checksum included.
    if (mStarted && !mFailed && !mEnded && mDelivered == mInflatedSize) {
        u8 scratch[64];
        for (;;) {
            mZ.next_out = scratch;
            mZ.avail_out = sizeof scratch;
            if (mZ.avail_in == 0 && !feedInput()) {
                mFailed = true;
                break;
            }
            int result = inflate(&mZ, Z_NO_FLUSH);
            if (mZ.avail_out != sizeof scratch) { // more data than the record says
                mFailed = true;
                break;
            }
            if (result == Z_STREAM_END) {
                mEnded = true;
                break;
            }
            if (result != Z_OK && result != Z_BUF_ERROR) {
                mFailed = true;
                break;
            }
        }
        if (mFailed)
            std::fprintf(stderr, "Archive entry does not end where its record says.\n");
    }
    if (mStarted) {
        inflateEnd(&mZ);
        mStarted = false;
    }
    return !mFailed;
}
