#pragma once
// The lighting coefficients of a cube map ("lighting = auto" in its texture settings), from its
// six faces (+X -X +Y -Y +Z -Z, row 0 at the top, faced as cube-map lookups see them): each
// texel's colour (0 to 1) is taken as the radiance from its direction and projected onto the
// nine spherical harmonics with the texel's solid angle (model/light_harmonics.h), so a
// cube-map light gives the surroundings the map shows.
#include <vector>

#include "tools/texture_pixels.h"

void cubeMapLighting(const std::vector<Rgba8Image>& faces, f32 (&out)[27]);
