#pragma once
// What the capture's writer and the movie player share around FFmpeg: its messages, its log
// level, and a format context that never opens anything by name (a demuxer asking to open a
// nested file or address, as playlists do, is refused).
extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include <string>

// "what: FFmpeg's text for `code`".
std::string ffmpegError(const char* what, int code);
// FFmpeg says only what went wrong, on standard error; called before any use.
void ffmpegQuiet();
// Every attempt of `context` to open another resource fails.
void ffmpegRefuseNestedOpens(AVFormatContext* context);
