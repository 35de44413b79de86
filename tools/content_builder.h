#pragma once
// Builds the data tree (a "nativePC" and a "resource" folder under one root) from the sources
// in content/: each source is turned into its engine format by the converter for its suffix;
// shader text ("*.glsl") is read by the technique descriptions that name it; anything else is
// copied as it is.
#include <string>

struct ContentBuildReport {
    size_t converted = 0;
    size_t copied = 0;
    std::string error; // empty on success
};

// Writes the tree to `outputRoot` as a whole: it is built beside it and swapped in only when
// every source converted, so the output never mixes old and new data. The music's renderings are
// kept in "<outputRoot>.cache" and taken from there while score, sound font and builder stay the
// same (tools/music_build.h).
ContentBuildReport buildContent(const std::string& contentRoot, const std::string& outputRoot);
