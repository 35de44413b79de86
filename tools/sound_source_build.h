#pragma once
// Sound sources of the content tree, turned into sound files:
//   "<name>.sew.wav"  and/or "<name>.sew.txt"   make the ADPCM effect "<name>.sew"
//   "<name>.sngw.wav" and/or "<name>.sngw.txt"  make the Ogg Vorbis music "<name>.sngw"
//   "<name>.envw.wav" and/or "<name>.envw.txt"  make the Ogg Vorbis ambience "<name>.envw"
// The WAV is the sound (PCM or float, any rate; 1, 2 or 6 channels). The text holds settings, one
// "key = value" a line, '#' comments:
//   loop_start = <frame>        the loop's first frame (no loop without it)
//   loop_end   = <frame>        the frame after the loop's last (default: the end of the sound)
//   quality    = -0.1 .. 1.0    Ogg Vorbis quality (default 0.5)
// Without a WAV the text makes the sound:
//   seconds = <real> or frames = <count>   its length
//   rate = <Hz> (48000), channels = 1, 2 or 6 (1), amplitude = <0..1> (0.5)
//   tone = <Hz> [<Hz> ...]      sine tones, summed
//   noise = <seed>              white noise from that seed (with tone: added)
//   decay = <seconds>           an exponential fade with this time constant
#include <string>
#include <vector>

#include "foundation/types.h"

bool buildAdpcmSoundSource(const std::string& settings, const std::string& wave, std::vector<u8>& out,
                           std::string& error);
bool buildOggSoundSource(const std::string& settings, const std::string& wave, std::vector<u8>& out,
                         std::string& error);
