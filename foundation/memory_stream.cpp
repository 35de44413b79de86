/*
 * Reads and writes a flat byte block through a position, a readable length and a capacity, keeping
 * the position within the length and the length within the capacity. An owned block comes from
 * mCategory and is replaced by a larger copy through grow whenever a write would pass its
 * capacity; the caller's block is never grown or freed, so writes there are cut to what fits.
 */
#include "foundation/memory_stream.h"

#include <algorithm>
#include <cstring>

#include "foundation/category.h"

RK_REGISTER_CLASS(RkMemoryStream, RkStream)

RkMemoryStream::RkMemoryStream() : mMode(MODE_WRITE | MODE_OWNED) { grow(kInitialSize, true); }

// The mode is masked to read and write, so a caller's block is never marked owned and the stream
// never grows or frees it.
RkMemoryStream::RkMemoryStream(void* buffer, size_t size, u32 mode)
    : mpBuffer(static_cast<u8*>(buffer)), mLength(buffer ? size : 0), mCapacity(buffer ? size : 0),
      mMode(mode & (MODE_READ | MODE_WRITE))
{
}

RkMemoryStream::~RkMemoryStream() { close(); }

void RkMemoryStream::close()
{
    if ((mMode & MODE_OWNED) && mpBuffer)
        rkFreeAnywhere(mpBuffer);
    mpBuffer = nullptr;
    mPosition = 0;
    mLength = 0;
    mCapacity = 0;
}

bool RkMemoryStream::grow(size_t atLeast, bool exactly)
{
    if (!(mMode & MODE_OWNED))
        return false;
    // After close the block is null and the capacity 0, so an owned stream allocates afresh on its
    // next write.
    if (atLeast <= mCapacity && mpBuffer)
        return true;
    size_t size = atLeast;
    if (!exactly) {
        // Doubling, so that a run of small writes costs few copies.
        size = std::max(mCapacity, kInitialSize);
        // Doubles until strictly above atLeast: capacity 4096 with atLeast 5000 gives 8192, with
        // atLeast 8192 gives 16384; the SIZE_MAX / 2 bound stops the doubling before it overflows.
        while (size <= atLeast && size <= SIZE_MAX / 2)
            size *= 2;
        size = std::max(size, atLeast);
    }
    auto* block = static_cast<u8*>(rkCategoryAlloc(mCategory, size));
    // On failure the old block and its contents stay in place.
    if (!block)
        return false;
    // Everything written so far moves, not just what lies before the position.
    if (mLength > 0)
        std::memcpy(block, mpBuffer, mLength);
    if (mpBuffer)
        rkFreeAnywhere(mpBuffer);
    mpBuffer = block;
    mCapacity = size;
    return true;
}

size_t RkMemoryStream::read(void* buffer, size_t count)
{
    if (!mpBuffer || !buffer || mPosition >= mLength)
        return 0;
    count = std::min(count, mLength - mPosition);
    std::memcpy(buffer, mpBuffer + mPosition, count);
    mPosition += count;
    return count;
}

size_t RkMemoryStream::write(const void* buffer, size_t count)
{
    if (!(mMode & (MODE_WRITE | MODE_OWNED)) || !buffer || count == 0)
        return 0;
    if (mMode & MODE_OWNED) {
        // The sum is checked before grow so that mPosition + count cannot wrap around.
        if (count > SIZE_MAX - mPosition || !grow(mPosition + count, false))
            return 0;
    } else {
        if (!mpBuffer)
            return 0;
        // The position never passes the capacity, so this cannot underflow; a full block takes 0
        // bytes.
        count = std::min(count, mCapacity - mPosition);
    }
    std::memcpy(mpBuffer + mPosition, buffer, count);
    mPosition += count;
    mLength = std::max(mLength, mPosition);
    return count;
}

void RkMemoryStream::reserve(u64 size)
{
    // The first test keeps a request beyond SIZE_MAX from being cut short by the cast.
    if (size <= SIZE_MAX && size > mCapacity)
        grow(size_t(size), true);
}

u64 RkMemoryStream::seek(s64 offset, int origin)
{
    u64 target;
    switch (origin) {
    case kFromStart: target = rkOffsetBy(0, offset); break;
    case kFromCurrent: target = rkOffsetBy(mPosition, offset); break;
    // From the end a positive offset counts backwards; a negative one lands on the end itself.
    case kFromEnd: target = offset < 0 ? mLength : rkOffsetBy(mLength, -offset); break;
    default: return mPosition;
    }
    // Every target is clamped to the readable length, so a seek cannot open a gap of unwritten
    // bytes.
    mPosition = size_t(std::min<u64>(target, mLength));
    return mPosition;
}
