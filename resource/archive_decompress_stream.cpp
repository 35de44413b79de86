/*
 * Inflates archive entries in file order from one source stream through two chunk buffers. begin
 * aims the stream at a record. read pulls inflated bytes and calls feedInput whenever the inflater
 * needs input. feedInput finds the chunk holding the next compressed byte through ensureChunk,
 * which either reuses a buffered chunk or reads it synchronously, then starts an asynchronous read
 * of the following chunk into the other buffer. finishPending waits out any such read before a
 * buffer is reused or the stream is destroyed.
 */
#include "resource/archive_decompress_stream.h"

RK_REGISTER_CLASS(rArchive::DecompressStream, RkStream)

rArchive::DecompressStream::DecompressStream() = default;

rArchive::DecompressStream::DecompressStream(RkStream& source, u64 fileLength)
    : mSource(&source), mFileLength(fileLength)
{
    for (auto& buffer : mBuffers)
        buffer = std::make_unique<u8[]>(arc::kChunkSize);
}

rArchive::DecompressStream::~DecompressStream() { finishPending(); }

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
    // Does nothing past the end of the file or when the buffer already holds that chunk.
    if (start >= mFileLength || chunk.start == start)
        return;
    // A pending read is waited out before the source is seeked or read again.
    finishPending();
    if (mSource->tell() != start)
        mSource->seek(s64(start), kFromStart);
    // The last chunk may be short: in a 300 KiB file, the chunk at 256 KiB holds 44 KiB.
    u32 length = u32(std::min<u64>(arc::kChunkSize, mFileLength - start));
    chunk.start = start;
    chunk.length = u32(mSource->readAsync(mBuffers[buffer].get(), length));
    chunk.pending = true;
}

int rArchive::DecompressStream::ensureChunk(u64 start)
{
    // On a hit, waits for the chunk if it is still arriving, then prefetches the next chunk into
    // the other buffer.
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
    // On a miss, such as the first entry or a jump forward, reads the chunk synchronously into
    // buffer 0.
    finishPending();
    mSource->seek(s64(start), kFromStart);
    u32 length = u32(std::min<u64>(arc::kChunkSize, mFileLength - start));
    mChunks[0] = {start, u32(mSource->read(mBuffers[0].get(), length)), false};
    prefetch(start + arc::kChunkSize, 1);
    return 0;
}

void rArchive::DecompressStream::begin(const arc::Record& record)
{
    mInflater.start();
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
    // Chunks are aligned: position 0x25000 gives chunkStart 0x20000 and within 0x5000.
    u64 chunkStart = position - position % arc::kChunkSize;
    mCurrent = ensureChunk(chunkStart);
    const Chunk& chunk = mChunks[mCurrent];
    u64 within = position - chunkStart;
    if (within >= chunk.length)
        return false; // the file ended early
    // Limited to the entry's remaining compressed bytes, so the inflater never sees the next
    // entry's data.
    u32 available = u32(std::min<u64>(chunk.length - within, mCompressedSize - mCompressedFed));
    mInflater.supply(mBuffers[mCurrent].get() + within, available);
    mCompressedFed += available;
    return true;
}

size_t rArchive::DecompressStream::read(void* buffer, size_t count)
{
    if (count == 0 || mDelivered >= mInflatedSize)
        return 0;
    count = size_t(std::min<u64>(count, mInflatedSize - mDelivered));
    size_t produced = mInflater.read(buffer, count, [this] { return feedInput(); });
    mDelivered += produced;
    return produced;
}

bool rArchive::DecompressStream::end()
{
    bool ok = !mInflater.failed();
    // The end of the zlib stream is only checked when the full inflated size has been delivered.
    if (ok && mInflater.active() && mDelivered == mInflatedSize)
        ok = mInflater.checkEnd([this] { return feedInput(); });
    mInflater.stop();
    return ok;
}
