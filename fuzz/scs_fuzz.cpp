// Feeds arbitrary bytes to the curve set loader: a file must load or fail cleanly, and every row
// of one that loads must give its factors at any distance, however odd.
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "foundation/memory_stream.h"
#include "sound/sound_curve_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rSoundCurveSet set;
    RkMemoryStream in(data, size);
    if (!set.load(in))
        return 0;
    const f32 distances[] = {0.0f, -1.0f, 0.5f, 100.0f, 1e30f, std::numeric_limits<f32>::infinity(),
                             std::numeric_limits<f32>::quiet_NaN()};
    const s32 rows = s32(set.image().rows.size() < 64 ? set.image().rows.size() : 64);
    for (s32 row = -1; row <= rows; ++row)
        for (f32 d : distances) {
            set.volumeFactor(row, d);
            set.effectFactor(row, d);
            set.lowFrequencyFactor(row, d);
        }
    return 0;
}
