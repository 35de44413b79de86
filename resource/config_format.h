#pragma once
// The settings-default table file ("CFG"), shared by its loader and its writer.
#include "foundation/types.h"

namespace cfg {
constexpr u32 kMagic = 0x00474643; // "CFG\0"
constexpr u16 kVersion = 1;
constexpr u32 kHeaderSize = 12;   // magic, version, section count, string-area offset
constexpr u32 kSectionSize = 16;  // name, columns, rows, label array, row array
} // namespace cfg
