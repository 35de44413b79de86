#pragma once
// The shader log "shaderlog.slg": which technique passes and variations were used, so that their
// shaders can be made ahead of use. Little-endian: magic "SLG\0", version 1, entry count, a zero
// word, then per entry a technique identifier and a word with the pass in bits 0-7 and the
// variation above.
#include <string>
#include <vector>

#include "foundation/types.h"

class RkStream;

struct ShaderLogEntry {
    u32 technique;
    u32 pass;
    u32 variation;
    bool operator==(const ShaderLogEntry&) const = default;
};

constexpr u32 kShaderLogMagic = 0x00474C53; // "SLG\0"
constexpr u32 kShaderLogVersion = 1;
constexpr u32 kShaderLogMaxEntries = 1u << 20;

// Reads a whole log. False, with `error` saying why and `entries` left empty, for anything that
// is not a complete log of this version.
bool shaderLogRead(RkStream& stream, std::vector<ShaderLogEntry>* entries, std::string* error);
// False when the stream did not take every byte.
bool shaderLogWrite(RkStream& stream, const std::vector<ShaderLogEntry>& entries);
