#pragma once
// Writes Ogg Vorbis sound files for the music and ambience sources ("sngw", "envw"): variable
// bit rate at a quality, with the loop points as the comments "LoopStart=" and "LoopEnd=".
#include <string>
#include <vector>

#include "tools/sound_pcm.h"

struct OggWriteOptions {
    f32 quality = 0.5f;  // -0.1 .. 1.0
    s64 loopStart = -1;  // frames; -1 writes no loop comments
    s64 loopEnd = -1;    // -1 with a loop start: only "LoopStart=" is written
};

// False (with the reason) for 1 to 8 channels not given, a rate outside 1000..192000 Hz or an
// encoder that refuses the quality.
bool writeOggVorbis(const SoundPcm& pcm, const OggWriteOptions& options, std::vector<u8>& out, std::string& error);
