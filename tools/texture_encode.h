#pragma once
// One texture level in its file form, from an 8-bit RGBA picture of that level's size.
#include <vector>

#include "render/device/pixel_format.h"
#include "tools/texture_pixels.h"

// Whether the builder writes `format` from 8-bit pictures: the 8-bit and packed 16-bit colour
// formats, A8, L8, A8L8 and DXT1, DXT3, DXT5 (DXT1 keeps no alpha).
bool canEncodeFormat(RdFormat format);

// The level's bytes in the layout rdLevelLayout gives (rows on 4-byte boundaries; DXT blocks over
// the edge repeat the edge texels). The format must be one canEncodeFormat accepts.
std::vector<u8> encodeLevel(const Rgba8Image& level, RdFormat format);
