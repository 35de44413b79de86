#pragma once
// The benchmark's score: a fixed amount for every frame rendered while the demo plays (the
// demo keeps to real time, so a faster machine renders, and scores, more). The amounts are kept
// as they have always been, a larger one on Intel processors included, so scores compare with
// earlier releases; the harness's average frame rate knows nothing of them.
#include "foundation/types.h"

namespace demo_score {

constexpr f32 kPerFrame = 0.27992386f;
constexpr f32 kPerFrameIntel = 0.36390102f;
constexpr f32 kMax = 99999.0f;
constexpr u32 kHistory = 6; // previous scores kept
constexpr u32 kShown = 3;   // previous scores shown

// The score after one more rendered frame.
f32 addFrame(f32 score, bool intel);
// The whole points of a score, as shown.
s32 points(f32 score);

} // namespace demo_score

// The scores of earlier runs, newest first; the oldest drops out past six.
class ScoreHistory {
public:
    void push(s32 score);
    u32 count() const { return mCount; }
    s32 at(u32 index) const { return index < mCount ? mScores[index] : 0; }

private:
    s32 mScores[demo_score::kHistory] = {};
    u32 mCount = 0;
};
