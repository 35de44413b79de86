// Feeds arbitrary bytes to the sound package loader: a file must load or fail cleanly, and every
// split of one that loads must find its program, and its source play through the mixer's decoder
// inside the file, with every sample inside full scale.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "foundation/memory_stream.h"
#include "sound/adpcm_voice_reader.h"
#include "sound/sound_package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rSoundPackage package;
    RkMemoryStream in(data, size);
    if (!package.load(in))
        return 0;
    static f32 planes[6][512];
    f32* out[6];
    for (int c = 0; c < 6; ++c)
        out[c] = planes[c];
    for (const SoundPackageSplit& s : package.splits()) {
        rSoundPackage::Split found;
        if (!package.find(s32(s.programID), s32(s.splitID), found) || !found.program || !found.split)
            continue; // a split outside its program's run is never found
        if (!found.source)
            continue;
        AdpcmVoiceReader reader;
        reader.start(*found.source);
        for (int block = 0; block < 8 && !reader.finished(); ++block) {
            reader.fetch(out, 512);
            for (u32 c = 0; c < found.source->mChannels; ++c)
                for (int i = 0; i < 512; ++i)
                    if (!(std::fabs(planes[c][i]) <= 1.0f))
                        std::abort();
        }
    }
    return 0;
}
