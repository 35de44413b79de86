#include "tools/motion_cycles.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace {

using rig::degrees;

constexpr f32 kTau = 2 * kRkPi;
constexpr f32 kFramesPerMinute = 1800; // the nominal 30 frames a second

f32 smooth(f32 t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
f32 frac(f32 x) { return x - std::floor(x); }

// Sets a joint's rotation on top of what the pose gave it (the new rotation applied first).
void add(MotionPose& p, u8 number, const RkQuat& q)
{
    const auto it = p.rotations.find(number);
    p.rotations[number] = it == p.rotations.end() ? q : rkNormalize(q * it->second);
}

// What every generator shares: the skeleton's measures and the common parts of a pose.
struct Body {
    explicit Body(const MotionRig& r) : rig(r), leg(r.legLength())
    {
        ankle[0] = r.bind(rig::FOOT_L);
        ankle[1] = r.bind(rig::FOOT_R);
        // The elbow's hinge: level and across the forearm, so bending brings the hand forward.
        const RkVec3 forearm = r.bind(rig::HAND_L) - r.bind(rig::FOREARM_L);
        elbowAxis = rkLength(forearm) > 1e-6f ? rkNormalize(rkCross(rkNormalize(forearm), {0, 0, 1})) : RkVec3{1, 0, 0};
    }

    // Places foot `s` at `local` (in the character's own frame at the root) on the path.
    void foot(MotionPose& p, u32 s, const RkVec3& local, f32 yaw = 0, f32 pitch = 0) const
    {
        p.solveFeet = true;
        p.ankle[s] = p.rootPosition + rkRotate(local, rig::yaw(p.rootYaw));
        p.footYaw[s] = p.rootYaw + yaw;
        p.footPitch[s] = pitch;
    }
    // Both feet where they stand at rest, `spread` further apart each.
    void plant(MotionPose& p, f32 spread = 0) const
    {
        foot(p, 0, ankle[0] + RkVec3{spread, 0, 0});
        foot(p, 1, ankle[1] - RkVec3{spread, 0, 0});
    }
    // An arm: `raise` degrees up from hanging relaxed (sideways), `swing` degrees forward,
    // the elbow bent by `elbow` degrees.
    void arm(MotionPose& p, u32 s, f32 raise, f32 swing, f32 elbow) const
    {
        add(p, rig::side(rig::UPPERARM_L, s),
            rig::onSide(rig::roll(degrees(raise - 32)) * rig::pitch(degrees(-swing)), s));
        add(p, rig::side(rig::FOREARM_L, s), rig::onSide(rkQuatAxisAngle(elbowAxis, degrees(elbow)), s));
    }
    // Breathing at `phase` (radians): the chest rises and the shoulders with it.
    void breathe(MotionPose& p, f32 phase) const
    {
        const f32 b = 0.5f - 0.5f * std::cos(phase);
        add(p, rig::SPINE, rig::pitch(degrees(-0.8f * b)));
        add(p, rig::CHEST, rig::pitch(degrees(-1.2f * b)));
        for (u32 s = 0; s < 2; ++s)
            add(p, rig::side(rig::CLAVICLE_L, s), rig::onSide(rig::roll(degrees(1.5f * b)), s));
        p.pelvisShift.y += 0.002f * b;
    }
    // The upper body leaning forward (degrees) through spine and chest; the head stays level.
    void lean(MotionPose& p, f32 forward, f32 twist = 0, f32 side = 0) const
    {
        add(p, rig::SPINE, rig::pitch(degrees(forward * 0.5f)) * rig::yaw(degrees(twist * 0.5f)) *
                               rig::roll(degrees(side * 0.5f)));
        add(p, rig::CHEST, rig::pitch(degrees(forward * 0.5f)) * rig::yaw(degrees(twist * 0.5f)) *
                               rig::roll(degrees(side * 0.5f)));
        add(p, rig::HEAD, rig::pitch(degrees(-forward * 0.8f)));
    }

    const MotionRig& rig;
    f32 leg;
    RkVec3 ankle[2];
    RkVec3 elbowAxis{1, 0, 0};
};

// A stepping foot's place along one stride: planted for the share `stance` of the cycle (from
// ahead of the hip to further behind it, the heel peeling off the ground at the end), then
// swung forward.
struct Stride {
    f32 length;   // how far the root moves in one cycle
    f32 stance;   // share of the cycle a foot is down
    f32 lift;     // swing height
    f32 heel;     // how high the heel lifts before the toes leave
    f32 footLength;

    static constexpr f32 kAhead = 0.4f;  // share of the stance sweep ahead of the hip
    static constexpr f32 kHeelOff = 0.6f; // share of the stance before the heel lifts

    f32 sweep() const { return length * stance; }
    f32 ahead() const { return sweep() * kAhead; }
    f32 behind() const { return sweep() * (1 - kAhead); }

    // Phase p in [0, 1) of one foot: its offset along the path from under the hip, its height
    // and its toe pitch.
    void at(f32 p, f32& along, f32& height, f32& pitch) const
    {
        if (p < stance) {
            const f32 s = p / stance;
            along = ahead() - sweep() * s;
            height = heel * smooth((s - kHeelOff) / (1 - kHeelOff));
            pitch = std::atan2(height, footLength);
            return;
        }
        const f32 u = (p - stance) / (1 - stance);
        along = -behind() + sweep() * smooth(u);
        height = heel * (1 - smooth(u * 3)) + lift * std::sin(kRkPi * u);
        pitch = std::atan2(heel, footLength) * (1 - smooth(u * 2)) - degrees(12) * std::sin(kRkPi * u) * u;
    }
};

struct Gait {
    f32 speed, stance, lift, heel, bob, sway, hipYaw, lean, armSwing, elbow;
};

MotionCycle gaitCycle(const Body& body, u32 frames, const Gait& g)
{
    const f32 length = g.speed * f32(frames) / 30;
    const f32 footLength = std::max(0.05f, rkDistance(body.rig.bind(rig::TOE_L), body.ankle[0]));
    const Stride stride{length, g.stance, g.lift * body.leg, g.heel * body.leg, footLength};
    // The hips sink as far as the feet at the ends of the stance need to stay in reach.
    const f32 reach = 0.97f * body.leg;
    const f32 height = body.rig.hipHeight() - body.ankle[0].y;
    const f32 front = height - std::sqrt(std::max(0.0f, reach * reach - stride.ahead() * stride.ahead()));
    const f32 back = height - stride.heel - std::sqrt(std::max(0.0f, reach * reach - stride.behind() * stride.behind()));
    const f32 low = std::max({front, back, 0.02f * body.leg});
    return {frames, 0, [=](f32 f) {
        MotionPose p;
        const f32 t = f / f32(frames);
        p.rootPosition = {0, 0, length * t};
        for (u32 s = 0; s < 2; ++s) {
            f32 along, lift, pitch;
            stride.at(frac(t + 0.5f * f32(s)), along, lift, pitch);
            body.foot(p, s, body.ankle[s] + RkVec3{0, lift, along}, 0, pitch);
        }
        // Lowest as the feet change over, highest over one foot.
        const f32 up = 0.5f - 0.5f * std::cos(2 * kTau * t);
        p.pelvisShift = {g.sway * body.leg * std::sin(kTau * (t + 0.05f)), -low + g.bob * body.leg * up, 0};
        add(p, rig::PELVIS, rig::yaw(-degrees(g.hipYaw) * std::cos(kTau * t)));
        body.lean(p, g.lean, 1.6f * g.hipYaw * std::cos(kTau * t));
        for (u32 s = 0; s < 2; ++s) {
            const f32 swing = -g.armSwing * std::cos(kTau * (t + 0.5f * f32(s)));
            body.arm(p, s, 0, swing, g.elbow + std::max(swing, 0.0f) * 0.5f);
        }
        return p;
    }};
}

// Steps on the spot while turning by `turn` radians a cycle, `steps` steps a cycle.
MotionPose turningStep(const Body& body, f32 t, f32 turn, u32 steps, f32 lift)
{
    MotionPose p;
    p.rootYaw = turn * t;
    const f32 perStep = turn / f32(steps);
    for (u32 s = 0; s < 2; ++s) {
        // Each foot steps every second step; planted, it stays where the body faced mid-stance.
        const f32 own = t * f32(steps) * 0.5f - 0.5f * f32(s);
        const f32 n = std::floor(own), q = own - n;
        const f32 planted = 2 * perStep * (n + 0.5f * f32(s) + 0.7f);
        const f32 angle = q < 0.4f ? planted - 2 * perStep * (1 - smooth(q / 0.4f)) : planted;
        const f32 height = q < 0.4f ? lift * body.leg * std::sin(kRkPi * q / 0.4f) : 0;
        const RkVec3 onPath = rkRotate(body.ankle[s], rig::yaw(angle)) + RkVec3{0, height, 0};
        p.solveFeet = true;
        p.ankle[s] = onPath;
        p.footYaw[s] = angle;
    }
    p.pelvisShift.y = -0.03f * body.leg;
    return p;
}

MotionCycle idle(const Body& body, u32 frames)
{
    return {frames, 0, [=](f32 f) {
        MotionPose p;
        const f32 t = f / f32(frames);
        body.breathe(p, kTau * 2 * t);
        // Weight shifts from foot to foot once a loop; the head glances around.
        p.pelvisShift.x += 0.012f * body.leg * std::sin(kTau * t);
        p.pelvisShift.y -= 0.012f * body.leg;
        add(p, rig::PELVIS, rig::roll(degrees(1.5f) * std::sin(kTau * t)));
        add(p, rig::HEAD, rig::yaw(degrees(8) * std::sin(kTau * t + 1)) * rig::pitch(degrees(2) * std::sin(kTau * 2 * t)));
        for (u32 s = 0; s < 2; ++s)
            body.arm(p, s, 1.5f * std::sin(kTau * 2 * t), 2, 8);
        body.plant(p, 0.01f);
        return p;
    }};
}

MotionCycle wave(const Body& body, u32 frames)
{
    return {frames, 0, [=](f32 f) {
        MotionPose p;
        const f32 t = f / f32(frames);
        body.breathe(p, kTau * t);
        body.arm(p, 0, 0, 2, 10);
        body.arm(p, 1, 150, 15, 0);
        add(p, rig::FOREARM_R, rig::mirror(rig::roll(degrees(25 + 25 * std::sin(kTau * 3 * t)))));
        body.lean(p, 0, 0, -2);
        p.pelvisShift.y = -0.01f * body.leg;
        body.plant(p, 0.01f);
        return p;
    }};
}

MotionCycle bow(const Body& body, u32 frames)
{
    return {frames, -1, [=](f32 f) {
        MotionPose p;
        const f32 t = f / f32(frames);
        const f32 b = t < 0.3f ? smooth(t / 0.3f) : t < 0.6f ? 1.0f : smooth((0.9f - t) / 0.3f);
        add(p, rig::PELVIS, rig::pitch(degrees(35 * b)));
        body.lean(p, 12 * b);
        add(p, rig::HEAD, rig::pitch(degrees(18 * b)));
        // The hips go back as the body folds, so the weight stays over the feet.
        p.pelvisShift = {0, -0.03f * body.leg * b, -0.1f * body.leg * b};
        for (u32 s = 0; s < 2; ++s)
            body.arm(p, s, -4 * b, 5 + 25 * b, 10);
        body.plant(p);
        return p;
    }};
}

// ---- dances: t runs over the loop, beat() gives the beat count and its phase.

struct Dance {
    u32 beats;
    f32 beat(f32 t) const { return t * f32(beats); }
};

MotionPose bounce(const Body& body, const Dance& d, f32 t)
{
    MotionPose p;
    const f32 b = d.beat(t);
    const f32 dip = 0.5f + 0.5f * std::cos(kTau * b); // lowest on the beat
    p.pelvisShift.y = -0.02f * body.leg - 0.05f * body.leg * dip;
    add(p, rig::HEAD, rig::pitch(degrees(8 * dip)));
    for (u32 s = 0; s < 2; ++s) {
        const f32 pump = 0.5f - 0.5f * std::cos(kRkPi * (b + f32(s)));
        body.arm(p, s, 20 + 90 * pump, 20, 70 - 40 * pump);
    }
    body.lean(p, 6 * dip);
    body.plant(p, 0.04f);
    return p;
}

MotionPose stepTouch(const Body& body, const Dance& d, f32 t)
{
    MotionPose p;
    const f32 b = std::fmod(d.beat(t), 4.0f);
    const f32 width = 0.28f * body.leg;
    // Beat 0: the right foot steps out; 1: the left closes; 2: the left steps back; 3: the right closes.
    const f32 right = b < 1 ? smooth(b * 2) : b < 3 ? 1.0f : 1 - smooth((b - 3) * 2);
    const f32 left = b < 1 ? 0.0f : b < 2 ? smooth((b - 1) * 2) : b < 3 ? 1 - smooth((b - 2) * 2) : 0.0f;
    const f32 liftR = (b < 0.5f || (b >= 3 && b < 3.5f)) ? std::sin(kRkPi * std::fmod(b, 1.0f) * 2) : 0.0f;
    const f32 liftL = (b >= 1 && b < 1.5f) || (b >= 2 && b < 2.5f) ? std::sin(kRkPi * std::fmod(b, 1.0f) * 2) : 0.0f;
    body.foot(p, 1, body.ankle[1] + RkVec3{-width * right, 0.08f * body.leg * liftR, 0});
    body.foot(p, 0, body.ankle[0] + RkVec3{-width * left, 0.08f * body.leg * liftL, 0});
    const f32 dip = 0.5f + 0.5f * std::cos(kTau * b);
    p.pelvisShift = {-width * 0.5f * (left + right), -0.03f * body.leg - 0.03f * body.leg * dip, 0};
    add(p, rig::PELVIS, rig::roll(degrees(4 * (right - left - 0.5f))));
    const f32 clap = 0.5f - 0.5f * std::cos(kTau * b);
    for (u32 s = 0; s < 2; ++s)
        body.arm(p, s, 10 + 30 * clap, 35 * clap, 60);
    body.lean(p, 3, 0, 6 * (left - right + 0.5f));
    return p;
}

MotionPose sway(const Body& body, const Dance& d, f32 t)
{
    MotionPose p;
    const f32 b = d.beat(t);
    const f32 s = std::sin(kRkPi * b); // side to side over two beats
    p.pelvisShift = {0.06f * body.leg * s, -0.03f * body.leg - 0.015f * body.leg * std::fabs(s), 0};
    add(p, rig::PELVIS, rig::roll(degrees(-6 * s)));
    body.lean(p, 0, 0, 10 * s);
    for (u32 a = 0; a < 2; ++a)
        body.arm(p, a, 150 + (a ? -12 : 12) * s, 5, 20);
    body.plant(p, 0.06f);
    return p;
}

MotionPose twist(const Body& body, const Dance& d, f32 t)
{
    MotionPose p;
    const f32 b = d.beat(t);
    const f32 turn = std::sin(kRkPi * b); // one way on a beat, back on the next
    add(p, rig::PELVIS, rig::yaw(degrees(25 * turn)));
    body.lean(p, 4, -35 * turn);
    p.pelvisShift.y = -0.06f * body.leg - 0.02f * body.leg * (0.5f + 0.5f * std::cos(kTau * b));
    for (u32 s = 0; s < 2; ++s)
        body.arm(p, s, 35, (s ? -30 : 30) * turn, 90);
    body.plant(p, 0.07f);
    // The feet pivot a little with the hips.
    p.footYaw[0] += degrees(10 * turn);
    p.footYaw[1] += degrees(10 * turn);
    return p;
}

MotionPose march(const Body& body, const Dance& d, f32 t)
{
    MotionPose p;
    const f32 b = d.beat(t);
    for (u32 s = 0; s < 2; ++s) {
        // Left knee on even beats, right on odd ones.
        const f32 own = std::fmod(b + 2 - f32(s), 2.0f);
        const f32 up = own < 1 ? std::sin(kRkPi * own) : 0.0f;
        body.foot(p, s, body.ankle[s] + RkVec3{0, 0.28f * body.leg * up, 0.12f * body.leg * up}, 0,
                  degrees(20) * up);
        const f32 punch = 0.5f - 0.5f * std::cos(kRkPi * (b + f32(s)));
        body.arm(p, s, 10 + 60 * punch, 40 * punch, 90 - 60 * punch);
    }
    const f32 dip = 0.5f + 0.5f * std::cos(kTau * b);
    p.pelvisShift.y = -0.03f * body.leg - 0.02f * body.leg * dip;
    body.lean(p, 2);
    return p;
}

MotionPose spin(const Body& body, const Dance& d, f32 t)
{
    MotionPose p = turningStep(body, t, kTau, d.beats, 0.07f);
    const f32 b = d.beat(t);
    for (u32 s = 0; s < 2; ++s)
        body.arm(p, s, 70 + 10 * std::sin(kTau * b), 0, 15);
    p.pelvisShift.y -= 0.02f * body.leg * (0.5f + 0.5f * std::cos(kTau * b));
    return p;
}

using DanceMove = MotionPose (*)(const Body&, const Dance&, f32);
const std::map<std::string, DanceMove> kDances = {
    {"bounce", bounce}, {"steptouch", stepTouch}, {"sway", sway},
    {"twist", twist},   {"march", march},         {"spin", spin},
};

} // namespace

const std::vector<std::string>& motionCycleNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n{"idle", "walk", "run", "turn", "wave", "bow"};
        for (const auto& [name, move] : kDances)
            n.push_back(name);
        return n;
    }();
    return names;
}

bool makeMotionCycle(const std::string& name, const CycleSettings& s, const MotionRig& rig, MotionCycle& out,
                     std::string& error)
{
    const Body body(rig);
    auto frames = [&](u32 own) { return s.frames ? s.frames : own; };
    auto speed = [&](f32 own) { return s.speed > 0 ? s.speed : own; };
    if (name == "idle") {
        out = idle(body, frames(120));
    } else if (name == "walk") {
        out = gaitCycle(body, frames(34), {speed(1.25f), 0.6f, 0.1f, 0.06f, 0.015f, 0.018f, 5, 3, 22, 15});
    } else if (name == "run") {
        out = gaitCycle(body, frames(22), {speed(3.0f), 0.38f, 0.25f, 0.08f, 0.03f, 0.012f, 8, 10, 40, 80});
    } else if (name == "turn") {
        const f32 angle = degrees(s.angle);
        const u32 n = frames(40);
        out = {n, 0, [body, angle, n](f32 f) {
                   MotionPose p = turningStep(body, f / f32(n), angle, 2, 0.06f);
                   for (u32 side = 0; side < 2; ++side)
                       body.arm(p, side, 2, 3, 12);
                   body.breathe(p, kTau * f / f32(n));
                   return p;
               }};
    } else if (name == "wave") {
        out = wave(body, frames(60));
    } else if (name == "bow") {
        out = bow(body, frames(60));
    } else if (const auto it = kDances.find(name); it != kDances.end()) {
        if (s.frames) {
            error = "a dance lasts its beats at its tempo: give \"beats\" and \"tempo\" instead of \"frames\"";
            return false;
        }
        if (!(s.tempo >= 30 && s.tempo <= 300) || s.beats < 1 || s.beats > 64) {
            error = "a dance takes a tempo of 30 to 300 beats a minute and 1 to 64 beats";
            return false;
        }
        const u32 n = std::max(1u, u32(std::lround(f32(s.beats) * kFramesPerMinute / s.tempo)));
        const Dance dance{s.beats};
        const DanceMove move = it->second;
        out = {n, 0, [body, dance, move, n](f32 f) { return move(body, dance, f / f32(n)); }};
    } else {
        error = "no motion generator is called \"" + name + "\"";
        return false;
    }
    if (out.frames < 2 || out.frames > 100000) {
        error = "a cycle takes 2 to 100000 frames";
        return false;
    }
    return true;
}
