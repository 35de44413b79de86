#include "render/render_gamma.h"

#include <algorithm>
#include <cmath>

RdGammaRamp renderGammaRamp(f32 gamma)
{
    f64 exponent = gamma > 0.0f && std::isfinite(gamma) ? 1.0 / gamma : 1.0;
    RdGammaRamp ramp;
    for (u32 i = 0; i < 256; ++i) {
        f64 value = std::floor(65535.0 * std::pow(i / 256.0, exponent));
        // A tiny gamma drives the exponent huge; pow then gives 0, never more than 1.
        u16 entry = u16(std::clamp(std::isfinite(value) ? value : 0.0, 0.0, 65535.0));
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = entry;
    }
    return ramp;
}
