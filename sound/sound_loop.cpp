/*
 * Turns stored loop points into a checked SoundLoop, and reads those points out of text comments.
 * soundLoopFromComments extracts the raw start and end, -1 where absent. soundLoopFrom then checks
 * them against the sound's length.
 */
#include "sound/sound_loop.h"

#include <cstring>

// The checks run in order and only the first failure is reported. For example, start 10, end -1
// and 100 frames give the loop [10, 100).
SoundLoop soundLoopFrom(s64 start, s64 end, s64 frames, std::string& refusal, s64 minLength)
{
    refusal.clear();
    SoundLoop loop;
    if (start == -1)
        return loop;
    if (end == -1)
        end = frames;
    if (start < 0 || start >= frames)
        refusal = "loop start " + std::to_string(start) + " lies outside the sound's " + std::to_string(frames) +
                  " frames";
    else if (end <= start)
        refusal = "loop end " + std::to_string(end) + " is not after loop start " + std::to_string(start);
    else if (end > frames)
        refusal = "loop end " + std::to_string(end) + " lies beyond the sound's " + std::to_string(frames) + " frames";
    else if (end - start < minLength)
        refusal = "the loop is " + std::to_string(end - start) + " frames long, shorter than " +
                  std::to_string(minLength);
    // Any refusal leaves the default start of -1, so loops() is false and the sound plays once.
    if (refusal.empty()) {
        loop.start = start;
        loop.end = end;
    }
    return loop;
}

namespace {

// The decimal number after the first `key` in any comment, or -1.
s64 findValue(const char* const* comments, int count, const char* key)
{
    const size_t keyLength = std::strlen(key);
    for (int i = 0; i < count; ++i) {
        const char* found = comments[i] ? std::strstr(comments[i], key) : nullptr;
        if (!found)
            continue;
        const char* p = found + keyLength;
        // A key followed by a non-digit returns -1 at once, even if a later comment holds a valid
        // value.
        if (*p < '0' || *p > '9')
            return -1;
        s64 value = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            value = value * 10 + (*p - '0');
            // Stopping past 2^40 also keeps value * 10 well inside s64.
            if (value > (s64(1) << 40)) // far beyond any sound: not a position
                return -1;
        }
        return value;
    }
    return -1;
}

} // namespace

void soundLoopFromComments(const char* const* comments, int count, s64& start, s64& end)
{
    start = findValue(comments, count, "LoopStart=");
    end = findValue(comments, count, "LoopEnd=");
}
