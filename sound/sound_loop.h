#pragma once
// Loop points of sounds: frames [start, end) repeat, end being exclusive. A loop that cannot
// play is refused, with a message, and the sound plays once.
#include <string>

#include "foundation/types.h"

struct SoundLoop {
    s64 start = -1; // -1: no loop
    s64 end = -1;

    bool loops() const { return start >= 0; }
};

// The loop of a sound of `frames` frames from its stored points. A start of -1 means no loop; an
// end of -1 with a start loops to the end of the sound. Anything else that cannot play (an end
// at or before the start, a start beyond the sound, a loop shorter than `minLength`) gives no
// loop and sets `refusal`.
SoundLoop soundLoopFrom(s64 start, s64 end, s64 frames, std::string& refusal, s64 minLength = 1);

// The loop points of Ogg Vorbis comments: "LoopStart=" and "LoopEnd=" followed by decimal frames,
// searched as substrings, the first match of each winning; -1 where absent or not a number.
void soundLoopFromComments(const char* const* comments, int count, s64& start, s64& end);
