#pragma once
// The shader log "shaderlog.slg" in the resource root: the technique pass and variation pairs
// to create ahead of use. Little-endian:
//   "SLG\0", u32 version 1, u32 entry count, u32 0,
//   then per entry: u32 technique name hash, u32 pass (bits 0-7) | variation << 8.
#include <string>
#include <vector>

#include "foundation/types.h"

namespace slg {
inline constexpr u32 kMagic = 0x00474C53; // "SLG\0"
inline constexpr u32 kVersion = 1;
inline constexpr u32 kHeaderSize = 16;
inline constexpr u32 kEntrySize = 8;
} // namespace slg

struct ShaderLogEntry {
    u32 technique = 0;
    u32 pass = 0;
    u32 variation = 0;
    bool operator==(const ShaderLogEntry&) const = default;
};

// The same through a stream, for the render system's log file. False, with `error` saying why
// and `entries` left empty, for anything that is not a complete log.
class RkStream;
bool shaderLogRead(RkStream& stream, std::vector<ShaderLogEntry>* entries, std::string* error);
// False when the stream did not take every byte, or an entry does not fit.
bool shaderLogWrite(RkStream& stream, const std::vector<ShaderLogEntry>& entries);

// False with a message when the bytes are no shader log or its entries run past the end.
bool rdReadShaderLog(const u8* data, size_t size, std::vector<ShaderLogEntry>& out, std::string& error);
// Passes above 255 and variations above 2^24 - 1 do not fit an entry: false.
bool rdWriteShaderLog(const std::vector<ShaderLogEntry>& entries, std::vector<u8>& out);
