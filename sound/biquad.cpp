/*
 * Designs second-order equaliser coefficients by the cookbook formulas, normalised so that a0 is
 * 1, and runs them over samples. set() builds a four-sample step matrix by feeding processScalar
 * one unit input or one unit state value at a time. process() then gets each four outputs as a sum
 * of those columns, weighted by the inputs and the carried state. State is held as x[n-1], x[n-2],
 * y[n-1], y[n-2], so set() must come before process(), and clear() zeroes only that state.
 */
#include "sound/biquad.h"

#include <cmath>

#include "sound/sound_constants.h"

BiquadCoefficients designBiquad(BiquadType type, f32 frequency, f32 q, f32 gainDb)
{
    // A NaN frequency fails the comparison and becomes 10 Hz; the top limit keeps w just below pi
    // at 48 kHz (23900 Hz gives about 0.996 pi).
    const f64 f = !(frequency >= 10.0f) ? 10.0 : frequency > 23900.0f ? 23900.0 : frequency;
    const f64 gain = std::isfinite(gainDb) ? gainDb : 0.0;
    const f64 w = 2.0 * 3.14159265358979323846 * f / snd::kSampleRate;
    const f64 cs = std::cos(w), sn = std::sin(w);
    // Amplitude from decibels over 40, not 20, because the formulas use its square root: +6 dB
    // gives A of about 1.41, and 0 dB gives A = 1, which makes a peaking filter pass the signal
    // unchanged.
    const f64 A = std::pow(10.0, gain / 40.0);
    const f64 passQ = 0.70710677;
    f64 b0, b1, b2, a0, a1, a2;
    switch (type) {
    case BiquadType::LowShelf:
    case BiquadType::HighShelf: {
        const f64 alpha = sn / 2.0 * std::sqrt(2.0); // slope 1
        const f64 root = 2.0 * std::sqrt(A) * alpha;
        // One set of shelf formulas with the sign flipped on the A - 1 and cos terms gives the
        // high shelf from the low shelf.
        const f64 sign = type == BiquadType::LowShelf ? 1.0 : -1.0;
        b0 = A * ((A + 1) - sign * (A - 1) * cs + root);
        b1 = sign * 2 * A * ((A - 1) - sign * (A + 1) * cs);
        b2 = A * ((A + 1) - sign * (A - 1) * cs - root);
        a0 = (A + 1) + sign * (A - 1) * cs + root;
        a1 = -sign * 2 * ((A - 1) + sign * (A + 1) * cs);
        a2 = (A + 1) + sign * (A - 1) * cs - root;
        break;
    }
    case BiquadType::HighPass:
    case BiquadType::LowPass: {
        const f64 alpha = sn / (2.0 * passQ);
        const f64 edge = type == BiquadType::HighPass ? 1.0 + cs : 1.0 - cs;
        b0 = edge / 2;
        b1 = type == BiquadType::HighPass ? -edge : edge;
        b2 = edge / 2;
        a0 = 1 + alpha;
        a1 = -2 * cs;
        a2 = 1 - alpha;
        break;
    }
    case BiquadType::Peaking:
    default: {
        // Q below 0.01, or NaN, becomes 0.01 so that alpha never divides by zero (Q 0 would).
        const f64 qq = !(q >= 0.01f) ? 0.01 : q;
        const f64 alpha = sn / (2.0 * qq);
        b0 = 1 + alpha * A;
        b1 = -2 * cs;
        b2 = 1 - alpha * A;
        a0 = 1 + alpha / A;
        a1 = -2 * cs;
        a2 = 1 - alpha / A;
        break;
    }
    }
    // Dividing every term by a0 is what lets the recursion and the structure store no a0.
    return {f32(b0 / a0), f32(b1 / a0), f32(b2 / a0), f32(a1 / a0), f32(a2 / a0)};
}

void Biquad4::processScalar(const BiquadCoefficients& c, f32 (&s)[4], f32* x, u32 count)
{
    for (u32 i = 0; i < count; ++i) {
        // s[0], s[1] are the last two inputs and s[2], s[3] the last two outputs, the same order
        // as mState and as process()'s state vector.
        const f32 y = c.b0 * x[i] + c.b1 * s[0] + c.b2 * s[1] - c.a1 * s[2] - c.a2 * s[3];
        s[1] = s[0];
        s[0] = x[i];
        s[3] = s[2];
        s[2] = y;
        x[i] = y;
    }
}

void Biquad4::set(const BiquadCoefficients& c)
{
    // Each column is the response of four scalar steps to one unit input or state value.
    auto column = [&c](const f32 (&input)[4], const f32 (&state)[4]) {
        f32 s[4] = {state[0], state[1], state[2], state[3]};
        f32 x[4] = {input[0], input[1], input[2], input[3]};
        processScalar(c, s, x, 4);
        return v4f{x[0], x[1], x[2], x[3]};
    };
    for (int j = 0; j < 4; ++j) {
        f32 unit[4] = {0, 0, 0, 0}, zero[4] = {0, 0, 0, 0};
        unit[j] = 1.0f;
        // By linearity, the four outputs of a step equal the sum of these columns, weighted by the
        // four inputs and the four state values; mInput[j] is the answer to a 1 at input j from
        // zero state.
        mInput[j] = column(unit, zero);
        mState[j] = column(zero, unit);
    }
}

void Biquad4::process(f32* samples, u32 count)
{
    v4f state = v4f{mX1, mX2, mY1, mY2};
    // Steps four samples per pass with no scalar tail.
    for (u32 i = 0; i < count; i += 4) {
        const v4f x = v4Load(samples + i);
        const v4f y = mInput[0] * x[0] + mInput[1] * x[1] + mInput[2] * x[2] + mInput[3] * x[3] +
                      mState[0] * state[0] + mState[1] * state[1] + mState[2] * state[2] + mState[3] * state[3];
        v4Store(samples + i, y);
        // After a step, x[n-1] is the block's last input and x[n-2] the one before; likewise for
        // the outputs, matching processScalar's state order.
        state = v4f{x[3], x[2], y[3], y[2]};
    }
    mX1 = state[0];
    mX2 = state[1];
    mY1 = state[2];
    mY2 = state[3];
}
