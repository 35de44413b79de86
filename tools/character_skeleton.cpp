/*
 * Builds the bind-pose skeleton from a character description, deriving every position from the
 * height and the description's scales. Limb and head lengths scale with the height; the trunk,
 * head and joint radii scale with the upper-body unit. Joints are appended in a fixed order
 * through a small builder that also fills in where each bone ends. A joint's index is its
 * insertion order, while its number is the fixed label given at insertion. Mirrors are paired at
 * the end by index offsets, which depend on that order.
 */
#include "tools/character_skeleton.h"

#include <cmath>

namespace {

// 50 degrees in radians; its cosine and sine give each arm's sideways and downward slope in the
// bind pose.
constexpr f32 kArmDrop = 50.0f * kRkPi / 180.0f; // the arms' angle below the horizontal

// Accumulates joints in insertion order, so the index add returns is the joint's place in
// s.joints, which is what parent and mirror refer to.
struct Builder {
    CharacterSkeleton s;

    // The new joint's tip starts at its own position, which is how a bone end that is not yet set
    // is recognised; a parent of -1 makes a root.
    s32 add(const std::string& name, u8 number, s32 parent, const RkVec3& position, f32 radius)
    {
        CharacterJoint j;
        j.name = name;
        j.number = number;
        j.parent = parent;
        j.position = position;
        j.tip = position;
        j.radius = radius;
        s.joints.push_back(j);
        const s32 index = s32(s.joints.size() - 1);
        // A bone ends at its first child (the chain it leads), unless its end was set already.
        if (parent >= 0 && s.joints[size_t(parent)].tip == s.joints[size_t(parent)].position)
            s.joints[size_t(parent)].tip = position;
        return index;
    }
    // Called on the head and palm before their children are added, so the first child does not
    // replace this end; on the jaw, eyes, last finger joints and toe, which have no children, it
    // simply gives the end.
    void tip(s32 joint, const RkVec3& at) { s.joints[size_t(joint)].tip = at; }
};

} // namespace

// Linear search returning the first joint with that name, or -1 if there is none.
s32 CharacterSkeleton::find(const std::string& name) const
{
    for (size_t i = 0; i < joints.size(); ++i)
        if (joints[i].name == name)
            return s32(i);
    return -1;
}

// Same search by joint number, or -1; the u8 field is compared as u32, so numbers above 255 never
// match.
s32 CharacterSkeleton::findNumber(u32 number) const
{
    for (size_t i = 0; i < joints.size(); ++i)
        if (joints[i].number == number)
            return s32(i);
    return -1;
}

CharacterSkeleton buildCharacterSkeleton(const CharacterDescription& d)
{
    Builder b;
    // The legs take 0.465 H times the legs scale above an ankle at 0.045 H; what is left above the
    // hip is the upper body.
    const f32 H = d.height;
    const f32 ankleY = 0.045f * H;
    const f32 legLength = 0.465f * H * d.legs;
    const f32 hipY = ankleY + legLength;
    // With legs at 1 the remainder is 0.49 H, so u equals H: H = 1.75 gives hipY = 0.8925 and u =
    // 1.75. Legs at 1.2 give hipY = 0.603 H and u ≈ 0.81 H, shrinking trunk and head while the
    // figure still ends at H.
    const f32 u = (H - hipY) / 0.49f; // the upper body's unit: a standard figure's height
    b.s.unit = u;
    const f32 headScale = d.head;

    // The trunk.
    const s32 pelvis = b.add("pelvis", 0, -1, {0, hipY + 0.025f * u, -0.005f * u}, 0.09f * u);
    const s32 spine = b.add("spine", 1, pelvis, {0, hipY + 0.11f * u, -0.01f * u}, 0.085f * u);
    const s32 chest = b.add("chest", 2, spine, {0, hipY + 0.21f * u, -0.005f * u}, 0.09f * u);
    const RkVec3 neckBase{0, hipY + 0.318f * u, -0.012f * u};
    // As the chest's first child, the neck sets the chest's bone end, so the clavicles added later
    // leave it at the neck base.
    const s32 neck = b.add("neck", 3, chest, neckBase, 0.032f * u);
    const s32 head = b.add("head", 4, neck, {0, hipY + 0.36f * u, -0.004f * u}, 0.07f * u * headScale);
    b.s.headCentre = {0, hipY + 0.36f * u + 0.06f * u * headScale, 0.008f * u * headScale};
    // Set before the jaw and eyes are added, so the head bone ends at the top of the figure, y =
    // H, and not at the jaw.
    b.tip(head, {0, H, 0.0f});
    // Face offsets below are multiples of hs, so the features keep their proportions as the head
    // scale changes.
    const f32 hs = u * headScale;
    const s32 jaw = b.add("jaw", 5, head, b.s.headCentre + RkVec3{0, -0.035f, -0.01f} * hs, 0.04f * hs);
    b.tip(jaw, b.s.headCentre + RkVec3{0, -0.105f, 0.06f} * hs);
    const RkVec3 eyeAt = b.s.headCentre + RkVec3{0.032f, 0.0f, 0.066f} * hs;
    const s32 eyeL = b.add("eye_l", 6, head, eyeAt, 0.012f * hs);
    const s32 eyeR = b.add("eye_r", 7, head, {-eyeAt.x, eyeAt.y, eyeAt.z}, 0.012f * hs);
    // The eyes are paired here; the later pass only fills mirrors still at -1, so this pairing
    // survives.
    b.s.joints[size_t(eyeL)].mirror = eyeR;
    b.s.joints[size_t(eyeR)].mirror = eyeL;
    b.tip(eyeL, eyeAt + RkVec3{0, 0, 0.01f * hs});
    b.tip(eyeR, RkVec3{-eyeAt.x, eyeAt.y, eyeAt.z + 0.01f * hs});

    // Arms and hands, left (+x) then right.
    const f32 shoulderHalf = (d.female ? 0.098f : 0.112f) * u * d.shoulders * (0.9f + 0.1f * d.build);
    const f32 upperArm = 0.172f * H * d.arms, foreArm = 0.152f * H * d.arms, hand = 0.108f * H * d.arms;
    b.s.palmWidth = 0.046f * H * (d.female ? 0.92f : 1.0f);
    b.s.palmThickness = 0.016f * H;
    // First numbers of each side's arm and finger chains; the finger numbers run on from these
    // through number++, 15 per side.
    const u8 armNumbers[2] = {10, 20}, fingerNumbers[2] = {30, 50};
    s32 firstArm[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
        const f32 sx = side == 0 ? 1.0f : -1.0f;
        const RkVec3 shoulder{sx * shoulderHalf, neckBase.y - 0.036f * u, -0.018f * u};
        // Out by cos 50° (about 0.64), down by sin 50° (about 0.77) and slightly forward; sx
        // mirrors the x part for the right arm.
        const RkVec3 down = rkNormalize(RkVec3{sx * std::cos(kArmDrop), -std::sin(kArmDrop), 0.06f});
        const s32 clavicle =
            b.add(side ? "clavicle_r" : "clavicle_l", armNumbers[side], chest, {sx * 0.02f * u, neckBase.y - 0.02f * u, 0.01f * u}, 0.03f * u);
        // Kept so the mirror pass can pair this side's 19 arm joints by offset from here.
        firstArm[side] = clavicle;
        const s32 upper = b.add(side ? "upperarm_r" : "upperarm_l", armNumbers[side] + 1, clavicle, shoulder, 0.045f * u);
        const RkVec3 elbow = shoulder + down * upperArm;
        const s32 fore = b.add(side ? "forearm_r" : "forearm_l", armNumbers[side] + 2, upper, elbow, 0.036f * u);
        const RkVec3 wrist = elbow + down * foreArm;
        const s32 palm = b.add(side ? "hand_r" : "hand_l", armNumbers[side] + 3, fore, wrist, 0.024f * u);
        // Set before the thumb is added, so the palm bone ends 0.42 of the hand length past the
        // wrist rather than at the thumb's base.
        b.tip(palm, wrist + down * (hand * 0.42f));
        (void)upper;

        // The palm faces the thigh, the thumb forwards.
        const RkVec3 forward{0, 0, 1};
        // For the left arm this comes out about (-0.77, -0.64, 0), pointing in towards the body;
        // the sx factor makes the right palm face inward as well.
        const RkVec3 palmNormal = rkNormalize(rkCross(down, forward)) * sx;
        b.s.palmNormal[side] = palmNormal;
        // On both sides this comes out close to +z, so spread and splay below measure towards the
        // front.
        const RkVec3 across = rkNormalize(rkCross(palmNormal, down)) * sx; // towards the thumb
        // Per finger from index to little: base offset across the palm, length as a fraction of
        // the hand, and sideways tilt of its direction.
        const f32 spread[4] = {0.36f, 0.12f, -0.12f, -0.34f};
        const f32 lengths[4] = {0.50f, 0.56f, 0.52f, 0.42f};
        const f32 splay[4] = {0.06f, 0.0f, -0.05f, -0.11f};
        const char* const names[5] = {"thumb", "index", "middle", "ring", "pinky"};
        u8 number = fingerNumbers[side];
        // The thumb: from the heel of the palm, forwards and towards the palm.
        {
            const RkVec3 base = wrist + down * (hand * 0.13f) + across * (b.s.palmWidth * 0.3f) +
                                palmNormal * (b.s.palmThickness * 0.25f);
            const RkVec3 dir = rkNormalize(down * 0.62f + across * 0.62f + palmNormal * 0.35f);
            const f32 seg[3] = {0.24f * hand, 0.19f * hand, 0.16f * hand};
            s32 parent = palm;
            RkVec3 at = base;
            for (int k = 0; k < 3; ++k) {
                const std::string name = std::string(names[0]) + char('1' + k) + (side ? "_r" : "_l");
                // Each thumb segment is the child of the previous one and 0.0012 thinner, scaled
                // from a height of 1.75.
                parent = b.add(name, number++, parent, at, (0.0105f - 0.0012f * f32(k)) * H / 1.75f);
                at = at + rkNormalize(dir + palmNormal * (0.12f * f32(k))) * seg[k];
            }
            b.tip(parent, at);
        }
        for (int f = 0; f < 4; ++f) {
            const RkVec3 dir = rkNormalize(down + across * splay[f] + palmNormal * 0.04f);
            // Finger bases sit 0.44 of the hand past the wrist; the index base lies 0.5 × 0.36 ×
            // 1.6 = 0.288 palm widths towards the thumb.
            RkVec3 at = wrist + down * (hand * 0.44f) + across * (b.s.palmWidth * 0.5f * spread[f] * 1.6f);
            const f32 length = lengths[f] * hand;
            const f32 seg[3] = {0.45f * length, 0.31f * length, 0.24f * length};
            s32 parent = palm;
            for (int k = 0; k < 3; ++k) {
                const std::string name = std::string(names[f + 1]) + char('1' + k) + (side ? "_r" : "_l");
                // The little finger (f == 3) starts thinner than the others.
                const f32 radius = ((f == 3 ? 0.0072f : 0.0086f) - 0.0008f * f32(k)) * H / 1.75f;
                parent = b.add(name, number++, parent, at, radius);
                // A little curl towards the palm at each knuckle.
                at = at + rkNormalize(dir + palmNormal * (0.10f + 0.14f * f32(k))) * seg[k];
            }
            // The fingertip bone ends one segment past the last joint.
            b.tip(parent, at);
        }
    }

    // Legs and feet.
    const f32 hipHalf = (d.female ? 0.094f : 0.086f) * u * d.hips * (0.92f + 0.08f * d.build);
    const u8 legNumbers[2] = {70, 80};
    s32 firstLeg[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
        const f32 sx = side == 0 ? 1.0f : -1.0f;
        const RkVec3 hip{sx * hipHalf, hipY, 0.0f};
        // Ankles sit slightly wider than the hips and slightly behind them, at the fixed ankle
        // height.
        const RkVec3 ankle{sx * (hipHalf + 0.012f * H), ankleY, -0.018f * H};
        // The knee is just past halfway from hip to ankle and pushed a little forward.
        const RkVec3 knee = rkLerp(hip, ankle, 0.515f) + RkVec3{0, 0, 0.008f * H};
        const s32 thigh = b.add(side ? "thigh_r" : "thigh_l", legNumbers[side], pelvis, hip, 0.07f * u);
        firstLeg[side] = thigh;
        b.add(side ? "calf_r" : "calf_l", legNumbers[side] + 1, thigh, knee, 0.05f * u);
        // thigh + 1 is the calf's index, since the calf was added straight after the thigh.
        const s32 foot = b.add(side ? "foot_r" : "foot_l", legNumbers[side] + 2, thigh + 1, ankle, 0.035f * u);
        // The y part cancels the ankle height, putting the toe base 0.012 H above the ground.
        const RkVec3 toeBase = ankle + RkVec3{sx * 0.008f * H, 0.012f * H - ankleY, 0.098f * H};
        const s32 toe = b.add(side ? "toe_r" : "toe_l", legNumbers[side] + 3, foot, toeBase, 0.022f * u);
        b.tip(toe, toeBase + RkVec3{sx * 0.003f * H, 0, 0.042f * H});
    }

    // Mirrors: centre joints onto themselves, each side onto the other.
    for (size_t i = 0; i < b.s.joints.size(); ++i)
        if (b.s.joints[i].mirror < 0)
            b.s.joints[i].mirror = s32(i);
    // 4 arm joints plus 3 for each of 5 fingers, and thigh, calf, foot, toe; pairing by offset
    // relies on both sides adding the same joints contiguously in the same order.
    const u32 armJoints = 4 + 15, legJoints = 4;
    for (u32 k = 0; k < armJoints; ++k) {
        b.s.joints[size_t(firstArm[0]) + k].mirror = firstArm[1] + s32(k);
        b.s.joints[size_t(firstArm[1]) + k].mirror = firstArm[0] + s32(k);
    }
    for (u32 k = 0; k < legJoints; ++k) {
        b.s.joints[size_t(firstLeg[0]) + k].mirror = firstLeg[1] + s32(k);
        b.s.joints[size_t(firstLeg[1]) + k].mirror = firstLeg[0] + s32(k);
    }
    (void)spine;
    return b.s;
}
