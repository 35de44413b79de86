#pragma once
// The environment-light grid file ("GEL", extension "gel", little-endian):
//
//   0   4    magic "GEL" and a zero byte
//   4   2    version 1
//   6   2    reserved (0)
//   8   2    sample count along x (1 to 256)   10  2  along y   12  2  along z
//  14   2    reserved (0)
//  16  12    origin: where sample (0, 0, 0) stands (3 floats)
//  28  12    spacing: the distance between neighbouring samples along x, y, z (3 floats, > 0)
//  40        the samples, x fastest, then y, then z: 27 floats each, the nine spherical-harmonics
//            coefficients of the light arriving there as RGB triples (model/light_harmonics.h)
//
// At most kMaxSamples samples; every float finite. rGridEnvLight (model/grid_env_light_data.h)
// reads it; tools/grid_env_writer.h describes the text the content builder makes it from.
#include "foundation/types.h"

namespace gel {

constexpr u32 kMagic = 0x004C4547; // "GEL\0"
constexpr u16 kVersion = 1;
constexpr u32 kHeaderSize = 40;
constexpr u32 kMaxAxis = 256;
constexpr u32 kMaxSamples = 65536;
constexpr u32 kSampleFloats = 27;
constexpr u32 kSampleSize = kSampleFloats * 4;

} // namespace gel
