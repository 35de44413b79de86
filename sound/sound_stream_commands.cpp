/*
 * Maps a stream request entry's command number to the action the stream player takes; only stop,
 * pause and resume carry a SoundCommand for the queue.
 */
#include "sound/sound_stream_commands.h"

StreamRequestAction streamRequestAction(u32 command)
{
    using A = StreamRequestAction;
    switch (command) {
    case kStreamPlay:
    case kStreamFadeInPlay:
    case kStreamPrepare: return {A::Start, 0};
    case kStreamStop: return {A::Command, SoundCommand::STOP};
    case kStreamPause: return {A::Command, SoundCommand::PAUSE};
    case kStreamResume: return {A::Command, SoundCommand::RESUME};
    case kStreamRandom: return {A::Random, 0};
    case kStreamFadeOutStop:
    case kStreamFadeTo:
    case kStreamFadeBy:
    case kStreamFadePercent: return {A::Fade, 0};
    // An unknown number gives None with queue command 0.
    default: return {};
    }
}
