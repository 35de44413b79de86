#pragma once
// Second-order filters of the equalisers, designed by the standard audio-equaliser cookbook
// formulas at 48 kHz and run four samples at a time: the four outputs of a step are a fixed
// linear function of the four inputs and the filter's state, so a step is eight four-wide
// multiply-adds instead of a chain of dependent scalar ones.
#include "sound/simd4.h"

enum class BiquadType : u32 { Peaking = 0, LowShelf = 1, HighPass = 2, HighShelf = 3, LowPass = 4 };

struct BiquadCoefficients {
    // y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2]
    f32 b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

// Frequency clamped to 10..23900 Hz, Q (peaking only) to at least 0.01; the shelves have slope 1
// and the pass filters Q 0.70710677.
BiquadCoefficients designBiquad(BiquadType type, f32 frequency, f32 q, f32 gainDb);

class Biquad4 {
public:
    void set(const BiquadCoefficients& c);
    void clear() { mX1 = mX2 = mY1 = mY2 = 0.0f; }
    // In place over `count` samples (a multiple of 4), 16-byte aligned.
    void process(f32* samples, u32 count);
    // The same one sample at a time, the plain recursion (for tests).
    static void processScalar(const BiquadCoefficients& c, f32 (&state)[4], f32* samples, u32 count);

private:
    // Outputs of one four-sample step as columns: one per input sample, one per state value.
    v4f mInput[4] = {};
    v4f mState[4] = {}; // x[n-1], x[n-2], y[n-1], y[n-2]
    f32 mX1 = 0, mX2 = 0, mY1 = 0, mY2 = 0;
};
