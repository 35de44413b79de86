// Feeds arbitrary bytes to the request table loader: a file must load or fail cleanly, and the
// entries, packages and speaker sets of one that loads must be safe to look up and to write again.
#include <cstdint>
#include <cstdlib>

#include "foundation/memory_stream.h"
#include "sound/sound_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rSoundRequest table;
    RkMemoryStream in(data, size);
    if (!table.load(in))
        return 0;
    for (const SoundEffectRequestEntry& e : table.image().entries) {
        if (table.find(e.reqNo) == nullptr)
            std::abort();
        table.package(e); // no resource system: none
        if (const SoundSpeakerSet* set = table.speakerSet(e))
            for (u32 k = 0; k < set->channels; ++k)
                if (set->speakers[k].curve)
                    set->speakers[k].curve->at(0.5f);
    }
    SoundRequestImage again;
    std::string error;
    if (!parseSoundRequestFile(RkBinaryView(encodeSoundRequestFile(table.image())), again, error))
        std::abort();
    return 0;
}
