/*
 * Implements the out-of-line reads of RkBinaryView and the helpers that load a whole stream and
 * format numbers for load messages. f32At and the string textAt build on the bounds-checked reads,
 * so a float outside the view reads as zero and a text with no terminator in range is refused.
 */
#include "foundation/binary_view.h"

#include <cstdio>
#include <cstring>

#include "foundation/stream.h"

f32 RkBinaryView::f32At(u64 at) const
{
    const u32 bits = u32At(at);
    f32 value;
    // Copying the bits avoids reading the integer through a float pointer.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool RkBinaryView::textAt(u64 at, const char*& out, u64 maxLength) const
{
    if (at >= mSize)
        return false;
    const u64 room = mSize - at;
    // The search covers the text plus its terminator, or the rest of the view if that is shorter.
    // At 5 with maxLength 5 it looks at 6 bytes.
    const u64 span = maxLength < room ? maxLength + 1 : room;
    if (!std::memchr(mData + at, 0, size_t(span)))
        return false;
    out = reinterpret_cast<const char*>(mData + at);
    return true;
}

bool RkBinaryView::textAt(u64 at, std::string& out, u64 maxLength) const
{
    const char* text = nullptr;
    if (!textAt(at, text, maxLength))
        return false;
    out.assign(text);
    return true;
}

bool rkReadWholeStream(RkStream& stream, u64 limit, std::vector<u8>& out, std::string& error)
{
    const u64 size = stream.getSize();
    if (size > limit) {
        error = "the file is larger than " + rkNumberText(limit) + " bytes";
        return false;
    }
    out.resize(size_t(size));
    // An empty stream skips the read and succeeds with an empty vector.
    if (size && stream.read(out.data(), out.size()) != out.size()) {
        error = "the file could not be read";
        out.clear();
        return false;
    }
    return true;
}

std::string rkNumberText(u64 value) { return std::to_string(value); }

std::string rkHexText(u32 value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(value));
    return text;
}
