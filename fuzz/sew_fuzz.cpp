// Feeds arbitrary bytes to the ADPCM sound loader: a file must load or fail cleanly, and one that
// loads plays through the mixer's decoder, looping, with every sample inside full scale.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "foundation/memory_stream.h"
#include "sound/adpcm_voice_reader.h"
#include "sound/sound_source_adpcm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rSoundSourceSE source;
    RkMemoryStream stream(data, size);
    if (!source.load(stream))
        return 0;
    if (source.mChannels == 0 || source.mChannels > 6)
        std::abort();
    static f32 planes[6][1024];
    f32* out[6];
    for (int c = 0; c < 6; ++c)
        out[c] = planes[c];
    AdpcmVoiceReader reader;
    reader.start(source);
    // Past the end once, so a loop is taken (bounded for long sounds).
    const u64 frames = source.mTotalFrames + 2048 < (1u << 20) ? source.mTotalFrames + 2048 : (1u << 20);
    for (u64 done = 0; done < frames && !reader.finished(); done += 1024) {
        reader.fetch(out, 1024);
        for (u32 c = 0; c < source.mChannels; ++c)
            for (int i = 0; i < 1024; ++i)
                if (!(std::fabs(planes[c][i]) <= 1.0f))
                    std::abort();
    }
    return 0;
}
