#pragma once
// The content builder's music: a score ("<name>.score.txt", music_score.h) becomes one sound
// file per section in the score's folder -- "<section>.sngw" (Ogg Vorbis, looping over its bars
// with the loop points in its comments) or "<section>.sew" (ADPCM, played once). Sections render
// side by side on the machine's processors.
#include <string>
#include <vector>

#include "foundation/types.h"

struct BuiltMusicFile {
    std::string relative; // in the output tree
    std::vector<u8> bytes;
};

// `base`: the score's relative path without ".score.txt". False with the reason.
bool buildMusicScore(const std::string& text, const std::string& base, std::vector<BuiltMusicFile>& out, std::string& error);
