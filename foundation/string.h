#pragma once
// The engine string: an immutable byte string shared by reference. The text lives in one block
// from "Array/String": {u32 reference count, u32 length, the bytes, a terminating zero}. The
// empty string is no block at all, so it costs nothing and needs no release.
//
// The count is atomic: copies may be made and dropped on several threads at once, although the
// text itself is never changed after assignment.
#include <string_view>

#include "foundation/types.h"

class RkString {
public:
    RkString() = default;
    RkString(const char* text) { assign(text); } // NOLINT: converting on purpose, like a literal
    RkString(const char* text, size_t length) { assign(text, length); }
    RkString(const RkString& other);
    RkString(RkString&& other) noexcept : mpBlock(other.mpBlock) { other.mpBlock = nullptr; }
    ~RkString() { release(); }
    RkString& operator=(const RkString& other);
    RkString& operator=(RkString&& other) noexcept;
    RkString& operator=(const char* text)
    {
        assign(text);
        return *this;
    }

    // A null or empty text gives the empty string. False (and the empty string) when the
    // text is too long or no memory is left.
    bool assign(const char* text);
    bool assign(const char* text, size_t length);
    // Drops this reference; the block goes when the last one does.
    void release();

    const char* c_str() const { return mpBlock ? reinterpret_cast<const char*>(mpBlock) + 8 : ""; }
    u32 length() const;
    bool empty() const { return mpBlock == nullptr; }
    std::string_view view() const { return {c_str(), length()}; }
    // References held on the block; 0 for the empty string.
    u32 refCount() const;

    friend bool operator==(const RkString& a, const RkString& b) { return a.view() == b.view(); }
    friend bool operator==(const RkString& a, const char* b) { return a.view() == std::string_view(b ? b : ""); }

private:
    u8* mpBlock = nullptr;
};
