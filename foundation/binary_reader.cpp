/*
 * Reads little-endian values through a heap buffer filled from an RkStream. refill moves the
 * unread bytes to the front and reads until the buffer is full or the stream gives nothing, after
 * which the stream is never asked again. need and take build every fixed-size read on top of it.
 * When data runs short, the leftover bytes are dropped, the value reads as zero and mFailed stays
 * set. readBytes and skip move large spans past the buffer, and mConsumed counts every byte handed
 * out, dropped or skipped.
 */
#include "foundation/binary_reader.h"

#include <algorithm>
#include <cstring>

#include "foundation/category.h"

namespace {

// Assembles from the last byte down, so {0x11, 0x22} with n = 2 gives 0x2211 whatever the host
// order.
u64 littleEndian(const u8* p, size_t n)
{
    u64 value = 0;
    for (size_t i = n; i-- > 0;)
        value = (value << 8) | p[i];
    return value;
}

} // namespace

RkBinaryReader::RkBinaryReader(RkStream* stream, size_t bufferSize) : mpStream(stream)
{
    // need() must gather a whole value contiguously in the buffer, so the buffer is never made
    // smaller than that.
    bufferSize = std::max<size_t>(bufferSize, 16); // room for the widest value
    mpBuffer = static_cast<u8*>(rkCategoryAlloc(RkCategory::Temp, bufferSize));
    // If allocation fails the capacity stays 0 and refill refuses, so every read fails and yields
    // zero.
    mCapacity = mpBuffer ? bufferSize : 0;
}

RkBinaryReader::~RkBinaryReader()
{
    if (mpBuffer)
        rkFreeAnywhere(mpBuffer);
}

// Returns true only when new bytes arrived. A zero-byte read from the stream is taken as its end
// and sets mAtEnd for good.
bool RkBinaryReader::refill()
{
    if (!mpStream || !mpBuffer || mAtEnd)
        return false;
    size_t unread = mValid - mPosition;
    // memmove is used because the unread tail and the front of the buffer may overlap.
    std::memmove(mpBuffer, mpBuffer + mPosition, unread);
    mValid = unread;
    mPosition = 0;
    size_t before = mValid;
    while (mValid < mCapacity) {
        size_t got = mpStream->read(mpBuffer + mValid, mCapacity - mValid);
        if (got == 0) {
            mAtEnd = true;
            break;
        }
        mValid += got;
    }
    return mValid > before;
}

bool RkBinaryReader::need(size_t count)
{
    // Asking for more than mCapacity can never succeed: once the buffer is full, refill adds
    // nothing and returns false.
    while (mValid - mPosition < count) {
        if (!refill()) {
            // What is left cannot make up the value: it is dropped, and the value reads as 0.
            mConsumed += mValid - mPosition;
            mPosition = mValid;
            mFailed = true;
            return false;
        }
    }
    return true;
}

const u8* RkBinaryReader::take(size_t count)
{
    if (!need(count))
        return nullptr;
    const u8* p = mpBuffer + mPosition;
    mPosition += count;
    mConsumed += count;
    return p;
}

u8 RkBinaryReader::readU8()
{
    const u8* p = take(1);
    return p ? *p : 0;
}

u16 RkBinaryReader::readU16()
{
    const u8* p = take(2);
    return p ? u16(littleEndian(p, 2)) : 0;
}

u32 RkBinaryReader::readU32()
{
    const u8* p = take(4);
    return p ? u32(littleEndian(p, 4)) : 0;
}

u64 RkBinaryReader::readU64()
{
    const u8* p = take(8);
    return p ? littleEndian(p, 8) : 0;
}

f32 RkBinaryReader::readF32()
{
    // The bits are copied, not converted; a failed read gives all-zero bits, so 0.0f.
    u32 bits = readU32();
    f32 value;
    std::memcpy(&value, &bits, 4);
    return value;
}

f64 RkBinaryReader::readF64()
{
    u64 bits = readU64();
    f64 value;
    std::memcpy(&value, &bits, 8);
    return value;
}

void RkBinaryReader::readVec3(f32* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = readF32();
}

void RkBinaryReader::readVec4(f32* out)
{
    for (int i = 0; i < 4; ++i)
        out[i] = readF32();
}

bool RkBinaryReader::readBytes(void* destination, size_t count)
{
    auto* out = static_cast<u8*>(destination);
    size_t done = 0;
    // Buffered bytes are served first. The rest is then either read straight into the destination
    // or fetched by refilling and looping. A stream that runs dry leaves zeros in the unfilled
    // tail.
    while (done < count) {
        size_t buffered = std::min(mValid - mPosition, count - done);
        if (buffered > 0)
            std::memcpy(out + done, mpBuffer + mPosition, buffered);
        mPosition += buffered;
        mConsumed += buffered;
        done += buffered;
        if (done == count)
            break;
        // A large remainder goes straight to the destination.
        if (count - done >= mCapacity && mpStream && !mAtEnd) {
            while (done < count) {
                size_t got = mpStream->read(out + done, count - done);
                if (got == 0) {
                    mAtEnd = true;
                    break;
                }
                done += got;
                mConsumed += got;
            }
            if (done == count)
                break;
        }
        if (!refill()) {
            std::memset(out + done, 0, count - done);
            mFailed = true;
            return false;
        }
    }
    return true;
}

bool RkBinaryReader::readString(char* destination, size_t capacity)
{
    size_t stored = 0;
    for (;;) {
        if (!need(1)) {
            if (destination && capacity > 0)
                destination[stored] = 0;
            return false;
        }
        char c = char(mpBuffer[mPosition++]);
        ++mConsumed;
        if (c == 0)
            break;
        // Bytes past capacity - 1 are still consumed but dropped, and a null destination just
        // skips the string.
        if (destination && stored + 1 < capacity)
            destination[stored++] = c;
    }
    if (destination && capacity > 0)
        destination[stored] = 0;
    return true;
}

bool RkBinaryReader::skip(u64 count)
{
    u64 buffered = std::min<u64>(mValid - mPosition, count);
    mPosition += size_t(buffered);
    mConsumed += buffered;
    count -= buffered;
    if (count == 0)
        return true;
    // The seek is clamped to the bytes the stream still holds. For example, at 60 of 64 with 85
    // left to skip, it moves 4 and the skip then fails.
    if (mpStream && !mAtEnd && mpStream->canSeek()) {
        u64 here = mpStream->tell();
        u64 size = mpStream->getSize();
        u64 step = here < size ? std::min(count, size - here) : 0;
        mpStream->seek(s64(step), RkStream::kFromCurrent);
        mConsumed += step;
        count -= step;
        if (count == 0)
            return true;
        mAtEnd = true;
    }
    // Without seeking, or after a clamped seek has set mAtEnd, bytes are read and discarded
    // through the buffer until the count or the data runs out.
    while (count > 0) {
        if (mValid == mPosition && !refill())
            break;
        u64 n = std::min<u64>(mValid - mPosition, count);
        mPosition += size_t(n);
        mConsumed += n;
        count -= n;
    }
    if (count > 0)
        mFailed = true;
    return count == 0;
}
