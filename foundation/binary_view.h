#pragma once
// A read-only view of a file held in memory, for the loaders of binary formats. Every read is
// checked against the view: a read that does not fit gives zero (and a text read gives false),
// so a loader that forgets a check still never reads outside the file. Loaders check ranges
// with has() first and fail with a message that says what does not fit.
#include <string>
#include <vector>

#include "foundation/byte_order.h"
#include "foundation/types.h"

class RkStream;

class RkBinaryView {
public:
    RkBinaryView() = default;
    RkBinaryView(const u8* data, u64 size) : mData(data), mSize(data ? size : 0) {}
    explicit RkBinaryView(const std::vector<u8>& bytes) : RkBinaryView(bytes.data(), bytes.size()) {}

    u64 size() const { return mSize; }
    const u8* data() const { return mData; }
    // Whether `count` bytes from `at` lie wholly inside the view; never overflows.
    bool has(u64 at, u64 count) const { return at <= mSize && count <= mSize - at; }
    // Whether `count` records of `recordSize` bytes from `at` lie inside the view.
    bool hasRecords(u64 at, u64 count, u64 recordSize) const
    {
        return at <= mSize && (recordSize == 0 || count <= (mSize - at) / recordSize);
    }

    // Little-endian values; zero when they do not fit.
    u8 u8At(u64 at) const { return has(at, 1) ? mData[at] : 0; }
    u16 u16At(u64 at) const { return has(at, 2) ? rkLoadU16(mData + at) : 0; }
    u32 u32At(u64 at) const { return has(at, 4) ? rkLoadU32(mData + at) : 0; }
    u64 u64At(u64 at) const { return u64(u32At(at)) | u64(u32At(at + 4)) << 32; }
    s32 s32At(u64 at) const { return s32(u32At(at)); }
    f32 f32At(u64 at) const;
    // The bytes from `at`, or null when `count` of them do not fit.
    const u8* bytesAt(u64 at, u64 count) const { return has(at, count) ? mData + at : nullptr; }
    // The part of the view from `at`, `count` bytes long; empty when it does not fit.
    RkBinaryView sub(u64 at, u64 count) const { return has(at, count) ? RkBinaryView(mData + at, count) : RkBinaryView(); }

    // A zero-terminated text that starts at `at` and ends within `maxLength` bytes (the
    // terminator not counted) inside the view; false when it does not.
    bool textAt(u64 at, const char*& out, u64 maxLength = ~u64(0)) const;
    bool textAt(u64 at, std::string& out, u64 maxLength = ~u64(0)) const;

private:
    const u8* mData = nullptr;
    u64 mSize = 0;
};

// Reads the whole of `stream` into `out` when it is at most `limit` bytes; otherwise, or when the
// read comes up short, false with the reason in `error`.
bool rkReadWholeStream(RkStream& stream, u64 limit, std::vector<u8>& out, std::string& error);

// Numbers for load messages: "1234" and "0x000004D2".
std::string rkNumberText(u64 value);
std::string rkHexText(u32 value);
