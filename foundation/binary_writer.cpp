/*
 * Values go little-endian into a Temp buffer that flush() hands to the stream. mBufferBase holds
 * the stream position of the buffer's first byte, so tell() stays exact across flushes, direct
 * writes and seeks. References live in one table of (target, word) entries, split into scopes by a
 * stack of start indices. writeRef records a pending entry holding the placeholder's position, and
 * defineTarget patches each such placeholder, in the buffer or by seeking the stream back.
 * Failures set mFailed instead of stopping, and finish() reports them together with references
 * still pending.
 */
#include "foundation/binary_writer.h"

#include <algorithm>
#include <cstring>

#include "foundation/category.h"

RkBinaryWriter::RkBinaryWriter(RkStream* stream, size_t bufferSize, u32 referenceCapacity) : mpStream(stream)
{
    bufferSize = std::max<size_t>(bufferSize, 16); // room for the widest value
    mpBuffer = static_cast<u8*>(rkCategoryAlloc(RkCategory::Temp, bufferSize));
    mCapacity = mpBuffer ? bufferSize : 0;
    if (referenceCapacity > 0) {
        mpReferences = static_cast<Reference*>(
            rkCategoryAlloc(RkCategory::Temp, size_t(referenceCapacity) * sizeof(Reference)));
        mReferenceCapacity = mpReferences ? referenceCapacity : 0;
    }
    // A missing stream or allocation marks the writer failed from the start. With zero capacity,
    // every put goes straight to the stream, and a null stream counts as zero bytes written.
    mFailed = !mpStream || !mpBuffer || (referenceCapacity > 0 && !mpReferences);
    // Starting from the stream's current position makes tell() and patch positions absolute stream
    // positions.
    mBufferBase = mpStream ? mpStream->tell() : 0;
    mScopes[0] = Scope{0, 0};
}

RkBinaryWriter::~RkBinaryWriter()
{
    flush();
    if (mpBuffer)
        rkFreeAnywhere(mpBuffer);
    if (mpReferences)
        rkFreeAnywhere(mpReferences);
}

bool RkBinaryWriter::flush()
{
    if (mBuffered == 0)
        return !mFailed;
    size_t written = mpStream ? mpStream->write(mpBuffer, mBuffered) : 0;
    if (written != mBuffered)
        mFailed = true;
    // The base advances by the full amount even after a short write, keeping tell() consistent;
    // mFailed records the shortfall.
    mBufferBase += mBuffered;
    mBuffered = 0;
    return !mFailed;
}

void RkBinaryWriter::put(const u8* bytes, size_t count)
{
    if (count == 0)
        return;
    // A value that does not fit in the free space flushes first. After that, only counts larger
    // than the whole buffer bypass it: with capacity 16, 20 bytes go direct while 8 are buffered.
    if (count > mCapacity - mBuffered)
        flush();
    if (count <= mCapacity - mBuffered) {
        std::memcpy(mpBuffer + mBuffered, bytes, count);
        mBuffered += count;
        return;
    }
    // At least a whole buffer: straight to the stream.
    size_t written = mpStream ? mpStream->write(bytes, count) : 0;
    if (written != count)
        mFailed = true;
    mBufferBase += count;
}

void RkBinaryWriter::putLittleEndian(u64 value, size_t count)
{
    u8 bytes[8];
    for (size_t i = 0; i < count; ++i)
        bytes[i] = u8(value >> (8 * i));
    put(bytes, count);
}

void RkBinaryWriter::writeU8(u8 value) { put(&value, 1); }
void RkBinaryWriter::writeU16(u16 value) { putLittleEndian(value, 2); }
void RkBinaryWriter::writeU32(u32 value) { putLittleEndian(value, 4); }
void RkBinaryWriter::writeU64(u64 value) { putLittleEndian(value, 8); }

void RkBinaryWriter::writeF32(f32 value)
{
    u32 bits;
    std::memcpy(&bits, &value, 4);
    writeU32(bits);
}

void RkBinaryWriter::writeF64(f64 value)
{
    u64 bits;
    std::memcpy(&bits, &value, 8);
    writeU64(bits);
}

void RkBinaryWriter::writeVec3(const f32* v)
{
    for (int i = 0; i < 3; ++i)
        writeF32(v[i]);
}

void RkBinaryWriter::writeVec4(const f32* v)
{
    for (int i = 0; i < 4; ++i)
        writeF32(v[i]);
}

void RkBinaryWriter::writeBytes(const void* source, size_t count) { put(static_cast<const u8*>(source), count); }

void RkBinaryWriter::writeString(const char* text)
{
    if (text)
        put(reinterpret_cast<const u8*>(text), std::strlen(text));
    writeU8(0);
}

void RkBinaryWriter::align(u32 n)
{
    if (n == 0)
        return;
    static const u8 kZeros[64] = {};
    // With tell() 13 and n 8, (8 - 5) % 8 gives 3 bytes; with tell() 16 it gives (8 - 0) % 8 = 0.
    u64 pad = (n - tell() % n) % n;
    while (pad > 0) {
        size_t piece = size_t(std::min<u64>(pad, sizeof kZeros));
        put(kZeros, piece);
        pad -= piece;
    }
}

u64 RkBinaryWriter::seek(s64 offset, int origin)
{
    flush();
    if (!mpStream)
        return 0;
    // The buffer is empty after flush, so the stream's reported position becomes the new base.
    mBufferBase = mpStream->seek(offset, origin);
    return mBufferBase;
}

u64 RkBinaryWriter::streamSize()
{
    flush();
    return mpStream ? mpStream->getSize() : 0;
}

bool RkBinaryWriter::patchBuffered(size_t offset, u32 value)
{
    // Testing in two steps keeps offset + 4 from overflowing; all four bytes must still be
    // buffered.
    if (offset > mBuffered || mBuffered - offset < 4)
        return false;
    for (int i = 0; i < 4; ++i)
        mpBuffer[offset + size_t(i)] = u8(value >> (8 * i));
    return true;
}

void RkBinaryWriter::patch(u64 position, u32 value)
{
    // A placeholder whose position lies before the base has left the buffer and takes the seeking
    // path.
    if (position >= mBufferBase && patchBuffered(size_t(position - mBufferBase), value))
        return;
    // The placeholder has gone to the stream: write over it there and come back.
    flush();
    if (!mpStream || !mpStream->canSeek()) {
        mFailed = true;
        return;
    }
    u8 bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = u8(value >> (8 * i));
    // The base is the position just past everything flushed, so returning there lets later writes
    // continue in order.
    u64 back = mBufferBase;
    if (mpStream->seek(s64(position), RkStream::kFromStart) != position || mpStream->write(bytes, 4) != 4)
        mFailed = true;
    if (mpStream->seek(s64(back), RkStream::kFromStart) != back)
        mFailed = true;
}

bool RkBinaryWriter::defineTarget(const void* target)
{
    if (!target)
        return false;
    // Only entries from the innermost scope's first index on are searched, so an outer scope's
    // entry for the same target is neither found nor patched.
    const Scope& scope = mScopes[mScopeCount - 1];
    for (u32 i = scope.first; i < mReferenceCount; ++i)
        if (mpReferences[i].target == target && !(mpReferences[i].word & kPending))
            return false;
    // With scope base 100 and tell() 140, the target's offset is 40.
    u64 offset = tell() - scope.base;
    if (offset >= kPending) {
        mFailed = true; // beyond what a reference can hold
        return false;
    }
    bool found = false; // the first pending entry becomes the definition
    for (u32 i = scope.first; i < mReferenceCount;) {
        Reference& entry = mpReferences[i];
        if (entry.target != target) {
            ++i;
            continue;
        }
        // The word without the pending bit is the placeholder's stream position.
        patch(entry.word & ~kPending, u32(offset));
        if (!found) {
            found = true;
            entry.word = u32(offset);
            ++i;
        } else {
            // Later placeholders of the same target are done with: close the gap. Order
            // within the scope does not matter once an entry is resolved.
            entry = mpReferences[--mReferenceCount];
        }
    }
    if (found)
        return true;
    // A target that has no earlier references still needs an entry, so later writeRef calls can
    // find its offset.
    if (mReferenceCount == mReferenceCapacity)
        return false;
    mpReferences[mReferenceCount++] = Reference{target, u32(offset)};
    return true;
}

void RkBinaryWriter::writeRef(const void* target)
{
    if (!target) {
        writeU32(0);
        return;
    }
    const Scope& scope = mScopes[mScopeCount - 1];
    for (u32 i = scope.first; i < mReferenceCount; ++i) {
        // A defined entry holds the offset itself, which is written at once.
        if (mpReferences[i].target == target && !(mpReferences[i].word & kPending)) {
            writeU32(mpReferences[i].word);
            return;
        }
    }
    u64 at = tell();
    // A position of 2^31 or more would overlap the pending bit.
    if (mReferenceCount == mReferenceCapacity || at >= kPending) {
        mFailed = true; // the placeholder could never be patched
    } else {
        mpReferences[mReferenceCount++] = Reference{target, u32(at) | kPending};
    }
    // The zero is written even on failure, so the output layout does not change.
    writeU32(0);
}

bool RkBinaryWriter::pushScope()
{
    if (mScopeCount == kMaxScopes)
        return false;
    // Recording the table count lets popScope drop this scope's entries by truncation.
    mScopes[mScopeCount++] = Scope{mReferenceCount, tell()};
    return true;
}

bool RkBinaryWriter::popScope()
{
    if (mScopeCount == 1)
        return false;
    const Scope& scope = mScopes[--mScopeCount];
    for (u32 i = scope.first; i < mReferenceCount; ++i) {
        // A pending placeholder keeps 0 in the output. mAbandoned carries the count past the
        // truncation so pendingReferences still sees it.
        if (mpReferences[i].word & kPending) {
            ++mAbandoned;
            mFailed = true;
        }
    }
    mReferenceCount = scope.first;
    return true;
}

u32 RkBinaryWriter::pendingReferences() const
{
    u32 count = mAbandoned;
    for (u32 i = 0; i < mReferenceCount; ++i)
        if (mpReferences[i].word & kPending)
            ++count;
    return count;
}

// flush runs first, so a write failure is caught before pending references are counted.
bool RkBinaryWriter::finish() { return flush() && pendingReferences() == 0; }
