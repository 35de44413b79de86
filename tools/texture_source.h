#pragma once
// Texture sources of the content tree, turned into "TEX", "RTX" and "2TX" files.
//
// "<name>.tex.png" and "<name>.tex.txt" make "<name>.tex"; either may stand alone. The PNG is the
// picture (top row first). The text holds settings, one "key = value" a line, '#' comments:
//   format   = A8R8G8B8 (default), X8R8G8B8, A8B8G8R8, X8B8G8R8, R5G6B5, X1R5G5B5, A1R5G5B5,
//              A4R4G4B4, A8, L8, A8L8, DXT1, DXT3 or DXT5
//   mips     = full (default) or a level count
//   kind     = 2d (default), 1d (a picture 1 texel high), cube (the six faces side by side,
//              +X -X +Y -Y +Z -Z) or volume (the slices from top to bottom)
//   depth    = the slice count of a volume
//   encode   = 0 to 7, handed to the shaders with the texture
//   range    = four numbers the shaders scale samples by (default 1 1 1 1)
//   lighting = 27 numbers, a cube map's 9 RGB lighting coefficients (model/light_harmonics.h),
//              or "auto": projected from the faces themselves (tools/cube_map_lighting.h)
// Without a PNG the text makes the picture:
//   size     = <width>x<height> (of one face or slice)
//   color    = AARRGGBB, or six of them for the faces of a cube map
//   noise    = <seed>: random texels from that seed instead of a colour
//   curve    = x:y x:y ...: a monotone curve through these points (x from 0 to 1, rising),
//              each texel grey at the curve's value (R32F: the value itself; the only way to
//              make R32F textures); 1d and 2d textures
//   shape    = ramp (default: x runs along the width, 0 at the first column, 1 at the last)
//              or radial (x is the distance from the centre, 1 at the middle of the nearer edge)
//
// "<name>.rtex.txt" makes the render-target description "<name>.rtex":
//   kind = 1d, 2d (default) or cube; format (default A8R8G8B8); mips (default 1); encode; range
//   size = <width>x<height>, or ratio = <x> [<y>]: fractions of the render size (0 < ratio <= 16)
// "<name>.tex2.txt" (comments only) makes "<name>.tex2", a texture the program fills at run time.
#include <string>
#include <vector>

#include "foundation/types.h"

// `settings` and `picture` are the two files' contents; an absent file is an empty string.
bool buildTextureSource(const std::string& settings, const std::string& picture, std::vector<u8>& out,
                        std::string& error);
bool buildRenderTargetSource(const std::string& settings, std::vector<u8>& out, std::string& error);
bool buildRuntimeTextureSource(const std::string& settings, std::vector<u8>& out, std::string& error);
