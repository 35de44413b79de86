#pragma once
// The surface pictures the prop generator makes: a colour map and a normal map (tangent space,
// (n + 1) / 2, z up) for each pattern, both tiling, from a height field of the pattern:
//   tiles    square tiles with grout and a little unevenness
//   wood     planks with grain and rings
//   metal    brushed metal: fine streaks along u
//   fabric   a woven grid of threads
//   stone    rough stone, lumpy noise
//   plastic  smooth with a faint speckle
//   glow     flat (lamp glass and the like)
// The colour map is the pattern's shading times the tint.
#include <string>

#include "foundation/math_vector.h"
#include "tools/texture_pixels.h"

bool propPatternKnown(const std::string& pattern);
// `size` texels square, a power of two.
void makePropPattern(const std::string& pattern, const RkVec3& tint, u32 size, u32 seed, Rgba8Image& color,
                     Rgba8Image& normal);
