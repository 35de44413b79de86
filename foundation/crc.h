#pragma once
// The engine CRC: reflected CRC-32 (polynomial 0xEDB88320), started at 0xFFFFFFFF and NOT
// inverted at the end. Class ids and resource path hashes are built from it.
#include <string_view>

#include "foundation/types.h"

u32 rkCrc(const void* data, size_t size, u32 start = 0xFFFFFFFFu);
inline u32 rkCrc(std::string_view text) { return rkCrc(text.data(), text.size()); }
