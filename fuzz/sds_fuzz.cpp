// Feeds arbitrary bytes to the directional set loader: a file must load or fail cleanly, and every
// pair of one that loads must give its factor at any angle, a pair without a curve included.
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "foundation/memory_stream.h"
#include "sound/sound_curve_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rSoundDirectionalSet set;
    RkMemoryStream in(data, size);
    if (!set.load(in))
        return 0;
    const f32 positions[] = {-1.0f, 0.0f, 0.3f, 1.0f, 2.0f, std::numeric_limits<f32>::quiet_NaN()};
    size_t n = 0;
    for (const SoundDirectionalPair& pair : set.image().pairs) {
        if (++n > 64)
            break;
        for (f32 p : positions)
            set.directionalFactor(pair.id, p);
    }
    set.directionalFactor(-12345, 0.5f);
    return 0;
}
