// Feeds arbitrary bytes to the stream request table loader: a file must load or fail cleanly, and
// the records and speaker sets of one that loads must be safe to look up and to write again.
#include <cstdint>
#include <cstdlib>

#include "foundation/memory_stream.h"
#include "sound/sound_stream_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rSoundStreamRequest table;
    RkMemoryStream in(data, size);
    if (!table.load(in))
        return 0;
    for (const SoundStreamRequestEntry& e : table.image().entries) {
        if (table.find(e.reqNo) == nullptr)
            std::abort();
        const SoundStreamFileRecord* record = table.record(e);
        if (record && (record->channels != 1 && record->channels != 2 && record->channels != 6))
            std::abort();
        if (table.acquireStreamFile(e)) // no resource system: none
            std::abort();
        if (const SoundSpeakerSet* set = table.speakerSet(e))
            for (u32 k = 0; k < set->channels; ++k)
                if (set->speakers[k].curve)
                    set->speakers[k].curve->at(0.25f);
    }
    SoundStreamRequestImage again;
    std::string error;
    if (!parseSoundStreamRequestFile(RkBinaryView(encodeSoundStreamRequestFile(table.image())), again, error))
        std::abort();
    return 0;
}
