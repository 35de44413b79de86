#pragma once
// Renders the sections of a score (music_score.h) with FluidSynth and a General MIDI sound font
// into 48 kHz stereo sound, ready for its writer:
//   - a looping section plays its bars once; the sound that rings on after the last bar (notes
//     releasing, reverberation) is laid over its beginning, so the loop from the first frame to
//     the frame after the last bar joins without a seam;
//   - a section played once keeps its ringing end, trimmed where it falls silent.
// Each section is brought to its level (RMS over the sound) without its peaks passing -1 dB of
// full scale. The same score renders the same sound every time.
#include <string>

#include "tools/music_score.h"
#include "tools/sound_pcm.h"

constexpr u32 kMusicRate = 48000;
constexpr const char* kSoundFontFolder = "/usr/share/sounds/sf2";

struct RenderedSection {
    SoundPcm pcm;         // stereo for loops; mono for sounds played once
    s64 loopStart = -1;   // frames
    s64 loopEnd = -1;     // exclusive
};

// False with the reason when the sound font cannot be loaded.
bool renderMusicSection(const MusicScore& score, const MusicSection& section, RenderedSection& out, std::string& error);
