#pragma once
// Writes ADPCM sound files ("sew", sound/fwse_format.h) from PCM: each sample becomes the code
// whose decoding comes nearest (the encoder runs the decoder as it goes), and a loop stores the
// 32 decoded frames from its start and the decoder's state after them, exactly what the decoder
// resumes from.
#include <string>
#include <vector>

#include "tools/sound_pcm.h"

// `loopStart` -1: no loop; `loopEnd` -1 with a loop start: to the end. False (with the reason)
// for 0 or more than 6 channels (or 3 to 5), a rate the loader refuses, or a loop that cannot
// play (shorter than 32 frames included).
bool writeFwse(const SoundPcm& pcm, s64 loopStart, s64 loopEnd, std::vector<u8>& out, std::string& error);
