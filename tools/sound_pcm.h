#pragma once
// Sound in the builder: interleaved float samples (full scale 1.0) at a rate.
#include <string>
#include <vector>

#include "foundation/types.h"

struct SoundPcm {
    u32 rate = 48000;
    u32 channels = 1;
    std::vector<f32> samples; // frames x channels, interleaved

    u64 frames() const { return channels ? samples.size() / channels : 0; }
};

// A RIFF WAVE file of integer PCM (8, 16, 24 or 32 bits) or 32-bit float, plain or extensible.
// False (with the reason) for anything else.
bool readWave(const std::string& bytes, SoundPcm& out, std::string& error);
// 16-bit PCM WAV bytes of `pcm` (for tests and tools that hand sound on).
std::vector<u8> writeWave16(const SoundPcm& pcm);
