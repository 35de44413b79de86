#pragma once
// Movies of the content tree: "<name>.movie.txt" makes the clip "<name>.movie" (capture/
// movie_resource.h) from pictures and sound the builder makes itself, encoded with FFmpeg. A
// "<name>.movie" of any format FFmpeg reads is copied as it is. Settings, one "key = value" a
// line, '#' comments:
//   width = 320, height = 180     the picture (2 to 1920 x 1080)
//   fps = 30                      frames per second (1 to 120)
//   frames = 60                   pictures (1 to 36000)
//   codec = vp9                   vp9 (WebM, Opus sound), h264 (MP4, AAC) or ffv1 (AVI, PCM)
//   sound = on                    on or off
//   tone = 220                    the hum under the sound (Hz)
//   marker = 15                   every n-th picture (from 0) shows a white marker in its lower
//                                 right corner while the sound plays a 1 kHz burst (0: none)
// Each picture shows a gradient moving across it and, along its top, its number as a row of
// cells, bit 0 on the left: white for 1, black for 0 (movieCodeCells of them across).
#include <string>
#include <vector>

#include "foundation/types.h"

struct MovieSource {
    u32 width = 320, height = 180;
    u32 fps = 30;
    u32 frames = 60;
    std::string codec = "vp9";
    bool sound = true;
    u32 tone = 220;
    u32 marker = 15;
};

// Cells of the number along the top of a picture, and their height in pixels.
constexpr u32 kMovieCodeCells = 12;
u32 movieCodeHeight(u32 height);

bool parseMovieSource(const std::string& text, MovieSource& out, std::string& error);
// Picture `frame` as blue, green, red, alpha rows, top first.
void drawMoviePicture(const MovieSource& source, u32 frame, std::vector<u8>& bgra);
// The sound of the whole clip: 48000 Hz, two channels, interleaved.
std::vector<s16> makeMovieSound(const MovieSource& source);
bool buildMovie(const MovieSource& source, std::vector<u8>& out, std::string& error);
// The converter for "<name>.movie.txt".
bool buildMovieSource(const std::string& settings, std::vector<u8>& out, std::string& error);
