/*
 * Turns a source direction and distance into per-speaker gains for the five main bus speakers.
 * panDirection chains the steps in a fixed order. speakerWeights interpolates between the two
 * speakers that bracket the angle, spreadInterior pulls the weights toward an even spread inside
 * the interior distance, applyCentreVolume moves part of the centre to the front pair, and
 * compensatePower adds a table-driven boost. The segment search finds every angle only while the
 * layout angles stay ordered clockwise.
 */
#include "sound/sound_panning.h"

#include <cmath>
#include <initializer_list>

#include "foundation/math_scalar.h"

using namespace snd;

namespace {

// A clamp that takes NaN to the low end.
f32 clampOrLow(f32 v, f32 low, f32 high) { return !(v >= low) ? low : v > high ? high : v; }

struct LevelTable {
    f32 t[128];
    LevelTable()
    {
        for (int i = 0; i < 127; ++i)
            t[i] = f32(std::round(0.105 * std::sin(3.14159265358979323846 * i / 128.0) * 1e6) / 1e6);
        t[127] = 0.0f;
    }
};
const LevelTable kLevels;

// The unit direction of an angle on the plane used for the interior spread.
void unitDirection(f32 angle, f32& x, f32& y)
{
    // Converts 4096 units per turn to radians, so 0 (left) gives (-1, 0), 1024 (ahead) gives (0,
    // 1) and 2048 (right) gives (1, 0).
    const f32 theta = angle * kRkPi / 2048.0f;
    x = -std::cos(theta);
    y = std::sin(theta);
}

f32 angleOf(const SpeakerLayout& l, u32 speaker)
{
    switch (speaker) {
    case kFrontLeft: return l.frontLeft;
    case kFrontRight: return l.frontRight;
    case kCentre: return kAngleAhead;
    case kRearLeft: return l.rearLeft;
    case kRearRight: return l.rearRight;
    default: return 0.0f;
    }
}

const u32 kMainSpeakers[5] = {kFrontLeft, kCentre, kFrontRight, kRearRight, kRearLeft};

} // namespace

SpeakerLayout speakerLayoutFrom(f32 leftFront, f32 rightFront, f32 leftRear, f32 rightRear)
{
    SpeakerLayout l;
    // Each input is a fraction of a half turn away from ahead: frontLeft = 1024 - 2048 leftFront,
    // so 0.25 gives the default 512. The clamp ranges keep FL before ahead, FR after it and RR
    // before RL, and NaN goes to each range's low end.
    l.frontLeft = clampOrLow((1.0f - leftFront) * 2048.0f - 1024.0f, 0.0f, 1023.0f);
    l.frontRight = clampOrLow(1024.0f + rightFront * 2048.0f, 1025.0f, 2047.0f);
    l.rearLeft = clampOrLow(3072.0f + (1.0f - leftRear) * 2048.0f, 3072.0f, 4095.0f);
    l.rearRight = clampOrLow(1024.0f + rightRear * 2048.0f, 2048.0f, 3071.0f);
    return l;
}

f32 soundDirectionAngle(const RkVec3& p)
{
    if (!std::isfinite(p.x) || !std::isfinite(p.z) || (p.x == 0.0f && p.z == 0.0f))
        return kAngleAhead;
    // For example, p = (1, 0, 0) gives atan2(-1, -0) = -pi/2, so a = 4096 + 1024 + 1024 = 6144,
    // which wraps to 2048.
    const f32 a = 4096.0f - std::atan2(-p.x, -p.z) * 4096.0f / (2.0f * kRkPi) + 1024.0f;
    const f32 wrapped = std::fmod(a, 4096.0f);
    return wrapped < 0.0f ? wrapped + 4096.0f : wrapped;
}

f32 soundDirectionalPosition(f32 angle)
{
    if (!std::isfinite(angle))
        return 0.0f;
    f32 v = std::fmod(angle - kAngleAhead, 4096.0f);
    if (v < 0.0f)
        v += 4096.0f;
    // Folds the two sides together: angle 0 is 3072 units past ahead, which folds to 1024 and
    // gives 0.5.
    if (v > 2048.0f)
        v = 4096.0f - v;
    return v / 2048.0f;
}

SpeakerWeights speakerWeights(const SpeakerLayout& l, f32 angle)
{
    SpeakerWeights out;
    if (!std::isfinite(angle))
        angle = kAngleAhead;
    // Segments clockwise: FL -> C -> FR -> RR -> RL -> (through 0) FL.
    struct Segment {
        f32 from, to;
        u32 a, b;
    };
    const Segment segments[5] = {{l.frontLeft, kAngleAhead, kFrontLeft, kCentre},
                                 {kAngleAhead, l.frontRight, kCentre, kFrontRight},
                                 {l.frontRight, l.rearRight, kFrontRight, kRearRight},
                                 {l.rearRight, l.rearLeft, kRearRight, kRearLeft},
                                 {l.rearLeft, l.frontLeft + 4096.0f, kRearLeft, kFrontLeft}};
    f32 a = angle;
    if (a < l.frontLeft)
        a += 4096.0f; // on the last segment, past 0
    for (const Segment& s : segments) {
        // Segment ends are inclusive and the first match wins, so angle 1024 lands at t = 1 of FL
        // -> C, with first = FL and second = C.
        if (a >= s.from && a <= s.to) {
            const f32 span = s.to - s.from;
            const f32 t = span > 0.0f ? (a - s.from) / span : 0.0f;
            out.w[s.a] = 1.0f - t;
            out.w[s.b] = t;
            out.first = s.a;
            out.second = s.b;
            return out;
        }
    }
    out.w[kCentre] = 1.0f; // unreachable for a layout the setters made
    out.first = out.second = kCentre;
    return out;
}

void spreadInterior(const SpeakerLayout& l, f32 angle, f32 x, SpeakerWeights& w)
{
    // An x of 1 or more, or NaN, leaves the weights unchanged.
    if (!(x < 1.0f))
        return;
    if (!(x > 0.0f))
        x = 0.0f;
    f32 total = 0.0f;
    for (u32 s : kMainSpeakers)
        total += w.w[s];
    // The total moves linearly from its current sum at x = 1 to 1.475 (five times 0.295) at x = 0.
    total += (1.475f - total) * (1.0f - x);
    f32 kept = 0.0f;
    for (u32 s : {w.first, w.second}) {
        if (s == w.second && w.first == w.second)
            break;
        // The bracketing pair is pulled toward 0.295 by 1 - x; when first and second are the same
        // speaker, it is adjusted only once.
        w.w[s] = 0.295f + (w.w[s] - 0.295f) * x;
        kept += w.w[s];
    }
    f32 px, py;
    unitDirection(angle, px, py);
    px *= x;
    py *= x;
    f32 share[kBusChannels] = {};
    f32 shares = 0.0f;
    for (u32 s : kMainSpeakers) {
        if (s == w.first || s == w.second)
            continue;
        f32 sx, sy;
        unitDirection(angleOf(l, s), sx, sy);
        // Each share is 2 minus the distance between the scaled source point and the speaker's
        // unit direction. With the point inside the unit circle this stays at or above 0, and at x
        // = 0 every distance is 1, so the shares are equal.
        share[s] = 2.0f - std::sqrt((px - sx) * (px - sx) + (py - sy) * (py - sy));
        shares += share[s];
    }
    // The other three speakers split whatever the pair did not keep, in proportion to their
    // shares; the low-frequency slot is never written.
    const f32 rest = total - kept;
    for (u32 s : kMainSpeakers)
        if (s != w.first && s != w.second)
            w.w[s] = shares > 0.0f ? rest * share[s] / shares : 0.0f;
}

void applyCentreVolume(f32 centreVolume, SpeakerWeights& w)
{
    const f32 moved = w.w[kCentre] * (1.0f - clampOrLow(centreVolume, 0.0f, 127.0f) / 127.0f);
    w.w[kCentre] -= moved;
    w.w[kFrontLeft] += moved * 0.5f;
    w.w[kFrontRight] += moved * 0.5f;
}

f32 powerCompensationAt(f32 weight)
{
    const f32 scaled = 127.0f * weight;
    const s32 i = !(scaled > 0.0f) ? 0 : scaled >= 127.0f ? 127 : s32(scaled);
    return kLevels.t[i];
}

void compensatePower(f32 g, f32 centreVolume, SpeakerWeights& w)
{
    // Tested before compensation; since t(0) is 0, speakers at weight 0 stay silent afterwards.
    const bool centreUsed = w.w[kCentre] != 0.0f;
    for (f32& weight : w.w)
        weight += powerCompensationAt(weight) * g;
    if (centreUsed) {
        // Centre volume 127 gives a factor of 0.82, and centre volume 0 gives 1.
        const f32 front = 0.82f + 0.18f * (1.0f - clampOrLow(centreVolume, 0.0f, 127.0f) / 127.0f);
        w.w[kFrontLeft] *= front;
        w.w[kCentre] *= front;
        w.w[kFrontRight] *= front;
    }
}

SpeakerWeights panDirection(const SpeakerLayout& layout, f32 angle, f32 distance, f32 interiorDistance,
                            f32 centreVolume)
{
    SpeakerWeights w = speakerWeights(layout, angle);
    f32 g = 1.0f;
    if (interiorDistance > 0.0f && distance < interiorDistance) {
        // At or below zero distance g is 0, which also turns the power compensation off.
        g = distance > 0.0f ? distance / interiorDistance : 0.0f;
        spreadInterior(layout, angle, g, w);
    }
    applyCentreVolume(centreVolume, w);
    compensatePower(g, centreVolume, w);
    return w;
}
