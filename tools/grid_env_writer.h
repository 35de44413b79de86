#pragma once
// Turns the text form of an environment-light grid ("<name>.gel.txt") into a "GEL" file
// (model/grid_env_format.h). One statement a line, '#' starts a comment:
//
//   size 3 1 2                 # samples along x, y, z (1 to 256 each, 65536 in all); first
//   origin -10 0 -5            # where sample 0 0 0 stands (default 0 0 0)
//   spacing 10 4 10            # between neighbouring samples (default 1 1 1, each above 0)
//   fill sky 0.5 0.6 0.8 ground 0.2 0.15 0.1       # every sample
//   sample 2 0 1 ambient 0.3 0.3 0.3               # one sample, by its grid position
//   sample 0 0 1 sky 1 0.9 0.7 ground 0.1 0.1 0.1 up 0 0.8 0.6
//   sample 1 0 0 coefficients <27 numbers>
//
// A sample's light is given as
//   sky r g b ground r g b [up x y z]   the colour from above (the side "up" points to, 0 1 0
//                                       by default) and from below, blending at the horizon
//   ambient r g b                       the same light from every side
//   coefficients <27 numbers>           its nine spherical-harmonics RGB triples
//                                       (model/light_harmonics.h)
// Later statements replace what earlier ones gave a sample; samples given nothing are dark.
#include <string>
#include <vector>

#include "foundation/types.h"

bool buildGridEnvLight(const std::string& text, std::vector<u8>& out, std::string& error);
