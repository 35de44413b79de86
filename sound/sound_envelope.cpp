/*
 * Steps an ADSR envelope through numbered stages once per frame. The start stages 1, 3, 5 and 7
 * only set level and rate, then fall straight into their running stage. One advance() call can
 * therefore cross several stages, but it spends the frame's time in only one running stage.
 */
#include "sound/sound_envelope.h"

namespace {

// Clamps to 0..1; NaN fails the first test and becomes 0.
f32 clampLevel(f32 v) { return !(v > 0.0f) ? 0.0f : v > 1.0f ? 1.0f : v; }

} // namespace

void SoundEnvelope::start(const SoundEnvelopeShape& shape)
{
    stage = 1;
    level = shape.attackMs > 0 ? 0.0f : 1.0f;
    rate = 0.0f;
}

bool SoundEnvelope::advance(const SoundEnvelopeShape& shape, f32 ms)
{
    // sustainLevel -50 gives 0.5. Values outside -100..0 are clamped, so -150 gives 0 and 20 gives
    // 1.
    const f32 sustain = clampLevel(f32(shape.sustainLevel + 100) * 0.01f);
    bool timeUsed = false; // a frame's time is spent in one running stage only
    for (;;) {
        switch (stage) {
        case 1:
            // Resets the level here, so the first advance() overrides whatever start() set.
            level = shape.attackMs > 0 ? 0.0f : 1.0f;
            // Rate is per millisecond: attack 20 gives 0.05, so a 10 ms frame reaches 0.5.
            rate = shape.attackMs > 0 ? 1.0f / f32(shape.attackMs) : 1.0f;
            stage = 2;
            continue;
        case 2:
            if (timeUsed)
                break;
            level = clampLevel(level + rate * ms);
            timeUsed = true;
            // Reaching 1 moves on to the decay start; the decay spends no time until the next
            // frame.
            if (level >= 1.0f) {
                stage = 3;
                continue;
            }
            break;
        case 3:
            level = 1.0f;
            rate = shape.decayMs > 0 ? 1.0f / f32(shape.decayMs) : 1.0f;
            stage = 4;
            continue;
        case 4:
            if (timeUsed)
                break;
            level = clampLevel(level - rate * ms);
            timeUsed = true;
            // The test is strict. With decay 100 and sustain 0.5, the level sits at exactly 0.5
            // after 50 ms and stays in decay; the next frame drops to 0.4, and stage 5 snaps it
            // back to 0.5.
            if (level < sustain) {
                stage = 5;
                continue;
            }
            break;
        case 5:
            level = sustain;
            // A negative time gives a negative rate: level 0.5 over -40 ms falls by 0.125 per 10
            // ms frame.
            rate = shape.sustainMs == 0 ? 0.0f
                   : shape.sustainMs < 0 ? level / f32(shape.sustainMs)
                                         : (1.0f - level) / f32(shape.sustainMs);
            stage = 6;
            continue;
        case 6:
            if (!timeUsed) {
                level = clampLevel(level + rate * ms);
                timeUsed = true;
            }
            // A rising or held sustain never reaches 0, so such a voice ends only through release.
            return level <= 0.0f;
        case 7:
            if (shape.releaseMs > 0) {
                // The rate comes from the level at release, so the fall takes releaseMs from any
                // level.
                rate = level / f32(shape.releaseMs);
            } else {
                // Without a release time, the level drops to 0 and stage 8 reports done in the
                // same call.
                level = 0.0f;
                rate = 0.0f;
            }
            stage = 8;
            continue;
        case 8:
            if (!timeUsed) {
                level = clampLevel(level - rate * ms);
                timeUsed = true;
            }
            return level <= 0.0f;
        default:
            // Any unknown stage restarts the envelope from stage 1.
            stage = 1;
            continue;
        }
        // A running stage that breaks out has not finished the voice.
        return false;
    }
}
