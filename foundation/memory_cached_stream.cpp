/*
 * Keeps a stream's bytes in a file while only one chunk of them sits in memory. Both read and
 * write go through selectChunk, which writes a dirty chunk back before loading the chunk that
 * holds the position, so the cached chunk is the only place holding bytes the file lacks. The file
 * is opened only by the first writeBack of a dirty chunk, and flush pushes the chunk out and trims
 * the file to mLength.
 */
#include "foundation/memory_cached_stream.h"

#include <algorithm>
#include <cstring>

#include "foundation/category.h"

RK_REGISTER_CLASS(RkMemoryCachedStream, RkStream)

bool RkMemoryCachedStream::open(const char* path, u32 chunkSize)
{
    close();
    if (!path || !*path || std::strlen(path) >= kRkMaxPath || chunkSize == 0)
        return false;
    mpChunk = static_cast<u8*>(rkCategoryAlloc(RkCategory::Temp, chunkSize));
    if (!mpChunk)
        return false;
    std::memset(mpChunk, 0, chunkSize);
    mPath = path;
    mChunkSize = chunkSize;
    mChunkOffset = 0;
    mPosition = 0;
    mLength = 0;
    mDirty = false;
    return true;
}

void RkMemoryCachedStream::close()
{
    if (!mpChunk)
        return;
    flush();
    rkFreeAnywhere(mpChunk);
    mpChunk = nullptr;
    delete mpFile;
    mpFile = nullptr;
    mPath.release();
    mPosition = mLength = mChunkOffset = 0;
    mChunkSize = 0;
}

void RkMemoryCachedStream::writeBack()
{
    if (!mDirty)
        return;
    mDirty = false;
    if (!mpFile) {
        mpFile = new RkFile;
        // Opened only once a dirty chunk must be stored; until then the stream has no file at all.
        mpFile->open(mPath.c_str(), RkFile::MODE_READ | RkFile::MODE_WRITE);
    }
    // Only the part of the chunk below mLength goes to the file: with 65536-byte chunks, mLength
    // 70000 and mChunkOffset 65536, 4464 bytes are written.
    u64 valid = mLength > mChunkOffset ? std::min<u64>(mChunkSize, mLength - mChunkOffset) : 0;
    if (valid == 0)
        return;
    mpFile->seek(s64(mChunkOffset), RkFile::kFileStart);
    mpFile->write(mpChunk, size_t(valid));
}

void RkMemoryCachedStream::selectChunk()
{
    // Nothing to do while the position lies inside the cached chunk; a position exactly at its end
    // belongs to the next chunk.
    if (mPosition >= mChunkOffset && mPosition - mChunkOffset < mChunkSize)
        return;
    writeBack();
    // Chunks start at multiples of the chunk size: position 70000 with 65536-byte chunks selects
    // offset 65536.
    mChunkOffset = mPosition - mPosition % mChunkSize;
    std::memset(mpChunk, 0, mChunkSize);
    if (mpFile) {
        u64 size = mpFile->getSize();
        // A chunk at or past the file's end has never been written back, so it stays zeroed.
        if (mChunkOffset < size) {
            mpFile->seek(s64(mChunkOffset), RkFile::kFileStart);
            mpFile->read(mpChunk, size_t(std::min<u64>(mChunkSize, size - mChunkOffset)));
        }
    }
}

void RkMemoryCachedStream::flush()
{
    if (!mpChunk)
        return;
    writeBack();
    // After setLength lowers the length the file can hold more bytes than the stream, so it is cut
    // to mLength.
    if (mpFile)
        mpFile->setSize(mLength);
}

size_t RkMemoryCachedStream::read(void* buffer, size_t count)
{
    if (!mpChunk || !buffer || mPosition >= mLength)
        return 0;
    // Clamped to the bytes written, so the loop never reads past mLength.
    count = size_t(std::min<u64>(count, mLength - mPosition));
    auto* out = static_cast<u8*>(buffer);
    size_t done = 0;
    while (done < count) {
        selectChunk();
        size_t within = size_t(mPosition - mChunkOffset);
        // Each pass copies at most to the end of the cached chunk; the next pass's selectChunk
        // then moves on to the following chunk.
        size_t n = std::min<size_t>(count - done, mChunkSize - within);
        std::memcpy(out + done, mpChunk + within, n);
        mPosition += n;
        done += n;
    }
    return count;
}

size_t RkMemoryCachedStream::write(const void* buffer, size_t count)
{
    if (!mpChunk || !buffer)
        return 0;
    auto* in = static_cast<const u8*>(buffer);
    size_t done = 0;
    while (done < count) {
        selectChunk();
        size_t within = size_t(mPosition - mChunkOffset);
        size_t n = std::min<size_t>(count - done, mChunkSize - within);
        std::memcpy(mpChunk + within, in + done, n);
        mDirty = true;
        mPosition += n;
        done += n;
        // The length grows only when a write runs past it; overwriting earlier bytes leaves it
        // alone.
        mLength = std::max(mLength, mPosition);
    }
    return count;
}

u64 RkMemoryCachedStream::seek(s64 offset, int origin)
{
    if (!mpChunk)
        return 0;
    u64 target;
    switch (origin) {
    case kFromStart: target = rkOffsetBy(0, offset); break;
    case kFromCurrent: target = rkOffsetBy(mPosition, offset); break;
    // From the end a positive offset counts backwards; a negative one would point past the end, so
    // it becomes mLength + 1, which the check below rejects.
    case kFromEnd: target = offset < 0 ? mLength + 1 : rkOffsetBy(mLength, -offset); break;
    default: return mPosition;
    }
    // A target past the length leaves the position unchanged, and the current position is returned
    // either way.
    if (target <= mLength)
        mPosition = target;
    return mPosition;
}

void RkMemoryCachedStream::setLength(u64 length)
{
    if (length >= mLength)
        return;
    // The cached chunk keeps its bytes beyond the new length; writeBack and flush store only up to
    // mLength.
    mLength = length;
    mPosition = std::min(mPosition, mLength);
}
