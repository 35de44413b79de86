/*
 * Encodes interleaved float PCM into an ADPCM sound file. It first checks channels, rate, frame
 * count and loop, then sizes the whole file and encodes every sample into one nibble. The header
 * is filled last, because the loop's predictors and decoder state are only known once encoding has
 * passed them.
 */
#include "tools/fwse_writer.h"

#include <cmath>
#include <cstring>

#include "sound/fwse_format.h"
#include "sound/sound_loop.h"

bool writeFwse(const SoundPcm& pcm, s64 loopStart, s64 loopEnd, std::vector<u8>& out, std::string& error)
{
    const u32 channels = pcm.channels;
    if (channels != 1 && channels != 2 && channels != 6) {
        error = std::to_string(channels) + " channels: ADPCM sounds have 1, 2 or 6";
        return false;
    }
    if (pcm.rate < fwse::kMinRate || pcm.rate > fwse::kMaxRate) {
        error = "sample rate " + std::to_string(pcm.rate) + " Hz is outside 1000 to 192000";
        return false;
    }
    const u64 frames = pcm.frames();
    // Frame counts are capped at 0x7FFFFFFF, the largest signed 32-bit value, and zero frames are
    // refused.
    if (frames == 0 || frames > 0x7FFFFFFF) {
        error = "the sound has no frames, or too many";
        return false;
    }
    std::string refusal;
    const SoundLoop loop = soundLoopFrom(loopStart, loopEnd, s64(frames), refusal, fwse::kLoopFrames);
    if (!refusal.empty()) {
        error = refusal;
        return false;
    }

    fwse::Header h;
    h.channels = channels;
    h.frames = u32(frames);
    h.rate = pcm.rate;
    h.loopStart = s32(loop.start);
    h.loopEnd = s32(loop.end);
    const u64 dataBytes = adpcm::dataBytesFor(frames, channels);
    h.fileSize = u32(fwse::kHeaderSize + dataBytes);
    // The buffer is zeroed at full size so that the nibbles below can simply be OR-ed in.
    out.assign(h.fileSize, 0);
    u8* data = out.data() + fwse::kHeaderSize;

    adpcm::ChannelState state[fwse::kMaxChannels];
    for (u64 f = 0; f < frames; ++f) {
        for (u32 c = 0; c < channels; ++c) {
            const f32 x = pcm.samples[f * channels + c];
            // The negated comparison also sends NaN to -1. Scaling to 16 bits and multiplying by
            // 15 turns 1.0 into 32767 × 15 = 491505 as the encoder's target.
            const f32 clamped = !(x > -1.0f) ? -1.0f : x > 1.0f ? 1.0f : x;
            const s32 target = s32(std::lround(clamped * 32767.0f)) * 15;
            const u32 code = adpcm::encode(state[c], target);
            const u64 nibble = adpcm::nibbleIndex(f, channels, c);
            // An even nibble index fills the high half of its byte, an odd one the low half.
            data[nibble >> 1] |= u8((nibble & 1) ? code : code << 4);
            // For the kLoopFrames frames from the loop start, each channel's decoded predictor is
            // recorded.
            if (loop.loops() && f >= u64(loop.start) && f < u64(loop.start) + fwse::kLoopFrames)
                h.loopFrames[f - u64(loop.start)][c] = state[c].predictor;
        }
        // After the last recorded frame, every channel's full decoder state is stored as the point
        // the decoder resumes from.
        if (loop.loops() && f + 1 == u64(loop.start) + fwse::kLoopFrames)
            for (u32 c = 0; c < channels; ++c)
                h.loopState[c] = state[c];
    }
    u8 header[fwse::kHeaderSize];
    fwse::writeHeader(h, header);
    std::memcpy(out.data(), header, sizeof header);
    return true;
}
