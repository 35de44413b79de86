/*
 * Adds the per-frame amount to a score capped at kMax, truncates it to whole points, and keeps
 * earlier scores newest first.
 */
#include "app/demo_score.h"

#include <algorithm>

#include "foundation/math_scalar.h"

namespace demo_score {

f32 addFrame(f32 score, bool intel) { return std::min(score + (intel ? kPerFrameIntel : kPerFrame), kMax); }

s32 points(f32 score) { return rkTruncToS32(score); }

} // namespace demo_score

void ScoreHistory::push(s32 score)
{
    // At most five entries survive the shift, so the oldest of six falls off when a seventh
    // arrives.
    const u32 keep = std::min(mCount, demo_score::kHistory - 1);
    for (u32 i = keep; i > 0; --i)
        mScores[i] = mScores[i - 1];
    mScores[0] = score;
    mCount = keep + 1;
}
