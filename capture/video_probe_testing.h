#pragma once
// For tests: what FFmpeg finds in a video file when it decodes all of it.
#include <string>
#include <vector>

#include "foundation/types.h"

struct VideoProbe {
    std::string container, videoCodec, audioCodec;
    u32 width = 0, height = 0;
    u64 videoFrames = 0;
    u32 audioChannels = 0, audioRate = 0;
    u64 audioSamples = 0;                 // per channel
    std::vector<std::vector<u8>> pictures; // the first ones kept, as RGB rows top first
};

// Decodes every packet of `path`; keeps the first `keep` pictures. False, with `error`, when the
// file cannot be read.
bool probeVideo(const std::string& path, VideoProbe& out, std::string& error, u32 keep = 0);
