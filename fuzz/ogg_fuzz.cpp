// Feeds arbitrary bytes to the Ogg Vorbis sound loader: a file must load or fail cleanly, and one
// that loads streams through a voice's decode buffer (its halves decoded, its loop taken) without
// fault.
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "foundation/memory_stream.h"
#include "sound/sound_source_ogg.h"
#include "sound/stream_voice_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rSoundSourceMusic source;
    RkMemoryStream stream(data, size);
    if (!source.load(stream))
        return 0;
    if (source.mChannels != 1 && source.mChannels != 2 && source.mChannels != 6)
        std::abort();
    static std::vector<f32> memory(size_t(StreamVoiceBuffer::kRingFrames) * 6);
    static f32 windows[6][VoiceResampler::kMaxWindow], outputs[6][240];
    f32* window[6];
    f32* out[6];
    for (int c = 0; c < 6; ++c) {
        window[c] = windows[c];
        out[c] = outputs[c];
    }
    std::mutex decodeLock;
    StreamVoiceBuffer buffer;
    buffer.init(memory.data(), &decodeLock);
    buffer.start(&source, source.loop());
    VoiceResampler resampler;
    // Three halves' worth of blocks, at a pitch that reads ahead faster than real time.
    const u32 step = VoiceResampler::stepFor(700.0f);
    for (u32 block = 0; block < 3 * StreamVoiceBuffer::kHalfFrames / 240 && !buffer.finished(); ++block) {
        if (!resampler.render(buffer, source.mChannels, step, window, out)) {
            if (!buffer.service())
                std::abort(); // not ready, yet nothing asked for: the voice would wait forever
            continue;
        }
        buffer.advance(resampler.consumed());
        buffer.takeRefillSignal();
    }
    buffer.stop();
    return 0;
}
