// Feeds arbitrary bytes to the random table loader: a file must load or fail cleanly, and every
// entry of one that loads must make picks (which always end) among its own request numbers.
#include <cstdint>
#include <cstdlib>

#include "foundation/memory_stream.h"
#include "sound/sound_random.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rSoundRandom table;
    RkMemoryStream in(data, size);
    if (!table.load(in))
        return 0;
    std::vector<SoundRandomEntry> entries = table.entries();
    for (size_t i = 0; i < entries.size() && i < 64; ++i)
        for (int draw = 0; draw < 4; ++draw) {
            const u32 pick = soundRandomPick(entries[i]);
            bool known = false;
            for (u32 k = 0; k < srd::kPairs; ++k)
                known = known || (entries[i].requests[k] == pick && entries[i].percents[k] > 0);
            if (!known)
                std::abort();
        }
    return 0;
}
