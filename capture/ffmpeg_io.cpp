/*
 * Turns FFmpeg error codes into text, lowers FFmpeg's log level once across threads through
 * call_once, and makes a format context fail every nested open, both through its open callback and
 * through its protocol whitelist.
 */
#include "capture/ffmpeg_io.h"

#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

std::string ffmpegError(const char* what, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return std::string(what) + ": " + text;
}

void ffmpegQuiet()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

namespace {

// Every nested open fails with a permission error, whatever name and flags are asked for.
int refuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

} // namespace

void ffmpegRefuseNestedOpens(AVFormatContext* context)
{
    context->io_open = refuseOpen;
    // Code paths that open through protocols directly find none allowed.
    av_freep(&context->protocol_whitelist);
    context->protocol_whitelist = av_strdup("none");
}
