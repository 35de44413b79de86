/*
 * Implements the shared, reference-counted string. Copies add to an atomic count in the block's
 * first four bytes, and release() drops one reference, freeing the block when it was the last.
 * assign() builds the new block before letting go of the old one. The length sits in the next four
 * bytes, and the text starts after the 8-byte header.
 */
#include "foundation/string.h"

#include <atomic>
#include <cstring>

#include "foundation/category.h"

namespace {

constexpr size_t kHeader = 8;
constexpr size_t kExtra = 12; // header and terminator, rounded to whole words

// atomic_ref lets several threads change the plain u32 in the block without losing counts.
std::atomic_ref<u32> countOf(u8* block) { return std::atomic_ref<u32>(*reinterpret_cast<u32*>(block)); }

} // namespace

RkString::RkString(const RkString& other) : mpBlock(other.mpBlock)
{
    if (mpBlock)
        countOf(mpBlock).fetch_add(1, std::memory_order_relaxed);
}

RkString& RkString::operator=(const RkString& other)
{
    u8* block = other.mpBlock;
    if (block)
        countOf(block).fetch_add(1, std::memory_order_relaxed); // before release: other may be *this
    release();
    mpBlock = block;
    return *this;
}

RkString& RkString::operator=(RkString&& other) noexcept
{
    // Without this check a self-move would release the only reference and keep the freed block.
    if (this != &other) {
        release();
        mpBlock = other.mpBlock;
        other.mpBlock = nullptr;
    }
    return *this;
}

bool RkString::assign(const char* text) { return assign(text, text ? std::strlen(text) : 0); }

bool RkString::assign(const char* text, size_t length)
{
    u8* block = nullptr;
    bool ok = true;
    if (text && length > 0) {
        // Keeps length plus kExtra within 32 bits, so neither the stored u32 length nor the
        // allocation size can wrap.
        if (length > size_t(0xFFFFFFFFu) - kExtra) {
            ok = false;
        } else if ((block = static_cast<u8*>(rkCategoryAlloc(RkCategory::String, length + kExtra)))) {
            u32 count = 1, size = u32(length);
            std::memcpy(block, &count, 4);
            std::memcpy(block + 4, &size, 4);
            // The text may live inside the block this string is about to drop.
            std::memcpy(block + kHeader, text, length);
            block[kHeader + length] = 0;
        } else {
            ok = false;
        }
    }
    // Releasing only after the copy keeps a source inside the old block readable; on failure the
    // string ends up empty.
    release();
    mpBlock = block;
    return ok;
}

void RkString::release()
{
    u8* block = mpBlock;
    mpBlock = nullptr;
    // Only the decrement that takes the count from 1 to 0 frees; acq_rel orders every earlier use
    // of the bytes before the free.
    if (block && countOf(block).fetch_sub(1, std::memory_order_acq_rel) == 1)
        rkFreeAnywhere(block);
}

u32 RkString::length() const
{
    u32 size = 0;
    if (mpBlock)
        std::memcpy(&size, mpBlock + 4, 4);
    return size;
}

u32 RkString::refCount() const { return mpBlock ? countOf(mpBlock).load(std::memory_order_relaxed) : 0; }
