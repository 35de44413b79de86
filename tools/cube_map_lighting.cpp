/*
 * Projects a cube map's faces onto the nine lighting harmonics. Every texel is weighted by the
 * exact solid angle it covers and by the basis values at its centre direction. The products are
 * summed in double precision per coefficient and colour channel, then narrowed to 27 floats. Faces
 * past the sixth are ignored, and missing faces add nothing.
 */
#include "tools/cube_map_lighting.h"

#include <cmath>

#include "model/light_harmonics.h"

namespace {

// The direction of face coordinates (u, v) in [-1, 1], v growing downwards.
RkVec3 faceDirection(u32 face, f32 u, f32 v)
{
    switch (face) {
    case 0: return {1, -v, -u};
    case 1: return {-1, -v, u};
    case 2: return {u, 1, v};
    case 3: return {u, -1, -v};
    case 4: return {u, -v, 1};
    default: return {-u, -v, -1};
    }
}

// The solid angle the face's rectangle from the centre to (u, v) covers.
f64 cornerArea(f64 u, f64 v) { return std::atan2(u * v, std::sqrt(u * u + v * v + 1.0)); }

} // namespace

void cubeMapLighting(const std::vector<Rgba8Image>& faces, f32 (&out)[27])
{
    double sum[27] = {};
    for (u32 face = 0; face < 6 && face < faces.size(); ++face) {
        const Rgba8Image& image = faces[face];
        for (u32 y = 0; y < image.height; ++y)
            for (u32 x = 0; x < image.width; ++x) {
                const f64 u0 = 2.0 * x / image.width - 1.0, u1 = 2.0 * (x + 1) / image.width - 1.0;
                const f64 v0 = 2.0 * y / image.height - 1.0, v1 = 2.0 * (y + 1) / image.height - 1.0;
                // Inclusion and exclusion over the four corner areas give the texel's own solid
                // angle. A 1×1 face has corners at ±1, and each term contributes π/6, so the texel
                // covers 4·π/6 = 2π/3, one sixth of the sphere.
                const f64 solidAngle = cornerArea(u0, v0) - cornerArea(u0, v1) - cornerArea(u1, v0) + cornerArea(u1, v1);
                const f32 u = f32(0.5 * (u0 + u1)), v = f32(0.5 * (v0 + v1));
                f32 y9[LightHarmonics::kCoefficients];
                LightHarmonics::basis(rkNormalize(faceDirection(face, u, v)), y9);
                const u8* texel = image.texel(x, y);
                // Coefficient k of channel ch accumulates in sum[k * 3 + ch]. Only the first three
                // bytes of each texel are read, so the fourth never weighs in.
                for (u32 k = 0; k < LightHarmonics::kCoefficients; ++k)
                    for (u32 ch = 0; ch < 3; ++ch)
                        sum[k * 3 + ch] += double(texel[ch]) / 255.0 * y9[k] * solidAngle;
            }
    }
    for (u32 i = 0; i < 27; ++i)
        out[i] = f32(sum[i]);
}
