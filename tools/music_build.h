#pragma once
// The content builder's music: a score ("<name>.score.txt", music_score.h) becomes one sound
// file per section in the score's folder -- "<section>.sngw" (Ogg Vorbis, looping over its bars
// with the loop points in its comments) or "<section>.sew" (ADPCM, played once). Sections render
// side by side on the machine's processors.
//
// Rendering takes seconds, so with a cache folder the files of a score are kept there under a key
// of the score's text, the sound font file and the builder itself (its size and time): a build
// whose score, font and builder are unchanged takes them from there. A score keeps only its
// latest rendering.
#include <string>
#include <vector>

#include "foundation/types.h"

struct BuiltMusicFile {
    std::string relative; // in the output tree
    std::vector<u8> bytes;
};

// `base`: the score's relative path without ".score.txt"; `cacheFolder` empty: no cache. False
// with the reason.
bool buildMusicScore(const std::string& text, const std::string& base, std::vector<BuiltMusicFile>& out, std::string& error,
                     const std::string& cacheFolder = "");
