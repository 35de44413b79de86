/*
 * Sets up a voice's volume fade and decides whether a command's filters select a voice.
 */
#include "sound/sound_voice.h"

void SoundVoice::fadeTo(f32 target, u32 ms, bool stop)
{
    // A negative or NaN target fails `target > 0` and becomes 0.
    fadeTarget = !(target > 0.0f) ? 0.0f : target > kMaxFadeLevel ? kMaxFadeLevel : target;
    fadeRate = ms > 0 ? (fadeTarget - fadeLevel) / f32(ms) : 0.0f;
    if (ms == 0)
        fadeLevel = fadeTarget;
    stopAfterFade = stop;
}

bool SoundCommand::matches(const SoundVoice& voice) const
{
    return voice.allocated && (!table || voice.table == table) && (requestNo < 0 || voice.requestNo == requestNo) &&
           (owner == -1 || voice.owner == owner);
}
