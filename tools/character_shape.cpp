/*
 * Builds a CharacterShape: body parts used to sort points in space, one layer per material, and a
 * field of blended primitives (ellipsoids, round cones, spheres). Each primitive is tagged with a
 * layer and a joint index. buildCharacterShape runs ShapeBuilder in a fixed order. Parts come
 * first, because partAt and the hair and cloth region lambdas use them. Then come the skin, lips
 * and eyes layers (0, 1, 2), the body primitives on layer 0, an optional hair layer, and one cloth
 * layer per piece. field.prepare runs last. The region lambdas keep a pointer to the
 * CharacterShape they were built in.
 */
#include "tools/character_shape.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The distance from p to the segment a-b and where along it the nearest point lies.
f32 segmentDistance(const RkVec3& p, const RkVec3& a, const RkVec3& b, f32* along)
{
    const RkVec3 ab = b - a;
    const f32 l2 = rkDot(ab, ab);
    const f32 t = l2 > 0 ? rkDot(p - a, ab) / l2 : 0.0f;
    if (along)
        *along = t;
    return rkDistance(p, a + ab * std::clamp(t, 0.0f, 1.0f));
}

// Cubic ease from 0 at e0 to 1 at e1, clamped outside that range.
f32 smoothstep(f32 e0, f32 e1, f32 x)
{
    const f32 t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// `u` is the skeleton's unit, `hs` the unit scaled by the description's head size, and `B` the
// build, which widens body volumes. The builder holds references, and every primitive, part and
// layer goes into `out`.
struct ShapeBuilder {
    const CharacterDescription& d;
    const CharacterSkeleton& s;
    CharacterShape& out;
    f32 u, hs, B;

    ShapeBuilder(const CharacterDescription& d_, const CharacterSkeleton& s_, CharacterShape& o)
        : d(d_), s(s_), out(o), u(s_.unit), hs(s_.unit * d_.head), B(d_.build)
    {
    }

    const CharacterJoint& j(const std::string& name) const { return s.joints[size_t(s.find(name))]; }
    // The joint's skeleton index, stored in each primitive as the joint it belongs to.
    u32 tag(const std::string& name) const { return u32(s.find(name)); }
    RkVec3 at(const std::string& name) const { return j(name).position; }

    void add(const ShapePrimitive& p) { out.field.primitives.push_back(p); }
    void cone(const RkVec3& a, f32 ra, const RkVec3& b, f32 rb, f32 blend, u32 layer, const std::string& joint)
    {
        add(ShapePrimitive::roundCone(a, ra, b, rb, blend, layer, tag(joint)));
    }
    void ellipsoid(const RkVec3& c, const RkVec3& r, f32 blend, u32 layer, const std::string& joint)
    {
        add(ShapePrimitive::ellipsoid(c, r, blend, layer, tag(joint)));
    }
    void oriented(const RkVec3& c, const RkVec3& r, const RkVec3& up, const RkVec3& fwd, f32 blend, u32 layer,
                  const std::string& joint)
    {
        add(ShapePrimitive::orientedEllipsoid(c, r, up, fwd, blend, layer, tag(joint)));
    }
    // Pushes a CharacterLayerInfo and an empty field layer together, so both lists share the
    // returned index.
    u32 layer(CharacterLayerInfo::Kind kind, const RkVec3& color, const std::string& material = {})
    {
        out.layers.push_back({kind, material, color});
        out.field.layers.push_back({});
        return u32(out.layers.size() - 1);
    }

    void parts();
    void body();
    void head();
    void arm(int side);
    void leg(int side);
    void face(u32 lips, u32 eyes);
    void hair(u32 layer);
    void piece(const CharacterPiece& p, u32 layer);
};

// Order matters: parts[0] is the torso, which piece() and its neckline read; parts[1] is the head.
// Then come arm, hand, leg and foot, left side (sign +1) first.
void ShapeBuilder::parts()
{
    // The torso runs from 0.04 units below the hip joints up to the neck.
    const f32 crotchY = at("thigh_l").y - 0.04f * u;
    const RkVec3 neckBase = at("neck");
    out.parts.push_back({CharacterPart::TORSO, 0, {0, crotchY, 0}, neckBase, 0.1f * u * B});
    out.parts.push_back({CharacterPart::HEAD, 0, neckBase, j("head").tip, 0.08f * hs});
    for (int side = 0; side < 2; ++side) {
        const char* sfx = side ? "_r" : "_l";
        const s8 sign = side ? -1 : 1;
        auto name = [&](const char* base) { return std::string(base) + sfx; };
        const RkVec3 shoulder = s.joints[size_t(s.find(name("upperarm")))].position;
        const RkVec3 wrist = s.joints[size_t(s.find(name("hand")))].position;
        const RkVec3 fingers = s.joints[size_t(s.find(name("middle3")))].tip;
        out.parts.push_back({CharacterPart::ARM, sign, shoulder, wrist, 0.032f * u * B});
        out.parts.push_back({CharacterPart::HAND, sign, wrist, fingers, 0.03f * u});
        const RkVec3 hip = s.joints[size_t(s.find(name("thigh")))].position;
        const RkVec3 ankle = s.joints[size_t(s.find(name("foot")))].position;
        const RkVec3 toe = s.joints[size_t(s.find(name("toe")))].tip;
        out.parts.push_back({CharacterPart::LEG, sign, hip, ankle, 0.05f * u * B});
        // The foot's segment starts below and behind the ankle.
        out.parts.push_back({CharacterPart::FOOT, sign, ankle + RkVec3{0, -0.02f * u, -0.05f * u}, toe, 0.035f * u});
    }
}

void ShapeBuilder::body()
{
    // 1 or 0, so each female adjustment is added or left out.
    const f32 fem = d.female ? 1.0f : 0.0f;
    const RkVec3 pelvis = at("pelvis"), spine = at("spine"), chest = at("chest"), neck = at("neck");
    // Example: female, with u, hips and B all 1, gives a hip half-width of 0.094 + 0.012 = 0.106.
    const f32 hipW = (0.094f + 0.012f * fem) * u * d.hips * B;
    const f32 chestW = (0.102f - 0.012f * fem) * u * d.shoulders * B;
    // Hips, belly, ribcage, shoulders.
    ellipsoid(pelvis + RkVec3{0, -0.012f * u, 0}, {hipW, 0.085f * u, 0.068f * u * B}, 0, 0, "pelvis");
    ellipsoid(spine + RkVec3{0, 0, 0.008f * u}, {(0.08f - 0.008f * fem) * u * B, 0.1f * u, 0.06f * u * B},
              0.06f * u, 0, "spine");
    ellipsoid(chest + RkVec3{0, 0.02f * u, 0.006f * u}, {chestW, 0.108f * u, 0.068f * u * B}, 0.06f * u, 0, "chest");
    const RkVec3 shoulderL = at("upperarm_l"), shoulderR = at("upperarm_r");
    cone(shoulderL + RkVec3{-0.02f * u, -0.005f * u, 0}, 0.036f * u * B, shoulderR + RkVec3{0.02f * u, -0.005f * u, 0},
         0.036f * u * B, 0.05f * u, 0, "chest");
    // The neck, and the slope from it to the shoulders.
    cone(neck + RkVec3{0, -0.02f * u, 0}, (0.034f - 0.004f * fem) * u, at("head"), (0.027f - 0.003f * fem) * u,
         0.03f * u, 0, "neck");
    // Side 0 is the left at +x; side 1 mirrors each offset through `sx`.
    for (int side = 0; side < 2; ++side) {
        const f32 sx = side ? -1.0f : 1.0f;
        cone(neck + RkVec3{sx * 0.02f * u, -0.005f * u, -0.012f * u}, 0.024f * u,
             (side ? shoulderR : shoulderL) + RkVec3{-sx * 0.025f * u, 0.01f * u, -0.01f * u}, 0.028f * u, 0.04f * u, 0,
             side ? "clavicle_r" : "clavicle_l");
        // Buttocks, and the chest or breast.
        ellipsoid(pelvis + RkVec3{sx * 0.046f * u, -0.05f * u, -0.045f * u * B},
                  RkVec3{0.05f, 0.056f, 0.045f} * (u * (0.95f + 0.1f * fem) * B), 0.04f * u, 0, "pelvis");
        if (d.female)
            ellipsoid(chest + RkVec3{sx * 0.042f * u, -0.022f * u, 0.055f * u * B}, RkVec3{0.042f, 0.038f, 0.036f} * (u * B),
                      0.035f * u, 0, "chest");
        else
            ellipsoid(chest + RkVec3{sx * 0.048f * u, 0.0f, 0.042f * u * B}, RkVec3{0.05f, 0.045f, 0.03f} * (u * B),
                      0.04f * u, 0, "chest");
    }
}

void ShapeBuilder::head()
{
    const RkVec3 c = s.headCentre;
    const f32 fem = d.female ? 1.0f : 0.0f;
    // Cranium, then the face and jaw below and in front of it.
    ellipsoid(c, RkVec3{0.074f, 0.086f, 0.094f} * hs, 0, 0, "head");
    ellipsoid(c + RkVec3{0, -0.048f, 0.022f} * hs, RkVec3{0.06f - 0.004f * fem, 0.062f, 0.07f} * hs, 0.03f * hs, 0,
              "jaw");
    ellipsoid(c + RkVec3{0, -0.093f, 0.058f} * hs, RkVec3{0.026f - 0.004f * fem, 0.02f, 0.022f} * hs, 0.025f * hs, 0,
              "jaw");
    for (int side = 0; side < 2; ++side) {
        const f32 sx = side ? -1.0f : 1.0f;
        // Cheekbones, the brow and the ears.
        ellipsoid(c + RkVec3{sx * 0.043f, -0.022f, 0.058f} * hs, RkVec3{0.026f, 0.02f, 0.024f} * hs, 0.02f * hs, 0,
                  "head");
        cone(c + RkVec3{sx * 0.012f, 0.024f, 0.082f} * hs, 0.012f * hs, c + RkVec3{sx * 0.05f, 0.022f, 0.07f} * hs,
             0.01f * hs, 0.015f * hs, 0, "head");
        // The ear is tilted back and turned out by the side's sign.
        add(ShapePrimitive::orientedEllipsoid(c + RkVec3{sx * 0.077f, -0.008f, -0.004f} * hs,
                                              RkVec3{0.008f, 0.028f, 0.017f} * hs, {0, 1, 0.25f}, {sx * 0.35f, 0, 1},
                                              0.008f * hs, 0, tag("head")));
    }
    // The nose: bridge, tip and wings.
    cone(c + RkVec3{0, 0.008f, 0.088f} * hs, 0.008f * hs, c + RkVec3{0, -0.03f, 0.104f} * hs, 0.0115f * hs, 0.012f * hs,
         0, "head");
    ellipsoid(c + RkVec3{0, -0.036f, 0.098f} * hs, RkVec3{0.018f, 0.01f, 0.011f} * hs, 0.01f * hs, 0, "head");
    // The mouth's line and the eye sockets.
    ShapePrimitive mouth = ShapePrimitive::ellipsoid(c + RkVec3{0, -0.067f, 0.086f} * hs,
                                                     RkVec3{0.02f, 0.0022f, 0.012f} * hs, 0.004f * hs, 0, tag("jaw"));
    // Subtracted primitives carve the mouth's line into the face.
    mouth.subtract = true;
    add(mouth);
    for (const char* eye : {"eye_l", "eye_r"}) {
        // The sockets sit slightly in front of the eye joints, with radius 0.016 hs. The eyeballs
        // (0.0125 hs) are added later by face() on the eyes layer.
        ShapePrimitive socket = ShapePrimitive::sphere(at(eye) + RkVec3{0, 0, 0.004f * hs}, 0.016f * hs, 0.01f * hs, 0,
                                                       tag("head"));
        socket.subtract = true;
        add(socket);
    }
}

void ShapeBuilder::arm(int side)
{
    const char* sfx = side ? "_r" : "_l";
    auto n = [&](const char* base) { return std::string(base) + sfx; };
    const RkVec3 shoulder = at(n("upperarm")), elbow = at(n("forearm")), wrist = at(n("hand"));
    // Here `fem` is a factor (0.88 or 1) that thins the arm, unlike the 0/1 blend in body().
    const f32 fem = d.female ? 0.88f : 1.0f;
    // The upper arm's direction orients the muscle ellipsoids of both halves of the arm.
    const RkVec3 down = rkNormalize(elbow - shoulder);
    // Deltoid, upper arm with its biceps, elbow, forearm.
    ellipsoid(shoulder + down * (0.02f * u), RkVec3{0.036f, 0.04f, 0.036f} * (u * B * fem), 0.04f * u, 0, n("upperarm"));
    cone(shoulder, 0.03f * u * B * fem, elbow, 0.023f * u * B * fem, 0.03f * u, 0, n("upperarm"));
    add(ShapePrimitive::orientedEllipsoid(rkLerp(shoulder, elbow, 0.5f) + RkVec3{0, 0, 0.008f * u},
                                          RkVec3{0.027f, 0.06f, 0.027f} * (u * B * fem), down, {0, 0, 1}, 0.03f * u, 0,
                                          tag(n("upperarm"))));
    cone(elbow, 0.024f * u * B * fem, wrist, 0.017f * u * fem, 0.025f * u, 0, n("forearm"));
    add(ShapePrimitive::orientedEllipsoid(rkLerp(elbow, wrist, 0.28f), RkVec3{0.027f, 0.065f, 0.023f} * (u * B * fem),
                                          down, {0, 0, 1}, 0.03f * u, 0, tag(n("forearm"))));

    // The palm, fingers and thumb.
    const RkVec3 normal = s.palmNormal[side];
    const RkVec3 handDir = rkNormalize(j(n("hand")).tip - wrist);
    // The palm is centred 52% along the hand bone, facing the skeleton's palm normal.
    add(ShapePrimitive::orientedEllipsoid(wrist + handDir * (rkDistance(j(n("hand")).tip, wrist) * 0.52f),
                                          RkVec3{s.palmWidth * 0.56f, rkDistance(j(n("hand")).tip, wrist) * 0.62f,
                                                 s.palmThickness * 0.62f},
                                          handDir, normal, 0.012f * u, 0, tag(n("hand"))));
    // Each finger has three segments, shaped from their joints' radii and tips. The first segment
    // blends more into the palm than the others.
    for (const char* finger : {"thumb", "index", "middle", "ring", "pinky"})
        for (int k = 1; k <= 3; ++k) {
            const std::string name = std::string(finger) + char('0' + k) + sfx;
            const CharacterJoint& fj = s.joints[size_t(s.find(name))];
            const f32 r = fj.radius;
            add(ShapePrimitive::roundCone(fj.position, r, fj.tip, r * 0.9f, k == 1 ? 0.01f * u : 0.003f * u, 0,
                                          u32(s.find(name))));
        }
}

void ShapeBuilder::leg(int side)
{
    const char* sfx = side ? "_r" : "_l";
    auto n = [&](const char* base) { return std::string(base) + sfx; };
    const f32 sx = side ? -1.0f : 1.0f;
    const f32 fem = d.female ? 1.0f : 0.0f;
    const RkVec3 hip = at(n("thigh")), knee = at(n("calf")), ankle = at(n("foot"));
    const RkVec3 toe = at(n("toe")), toeTip = j(n("toe")).tip;
    // Thigh (fuller towards the hip), knee, calf, ankle.
    cone(hip + RkVec3{sx * 0.005f * u, 0.02f * u, 0}, (0.056f + 0.006f * fem) * u * B, knee, 0.035f * u * B,
         0.05f * u, 0, n("thigh"));
    ellipsoid(rkLerp(hip, knee, 0.35f) + RkVec3{0, 0, 0.018f * u}, RkVec3{0.048f, 0.11f, 0.046f} * (u * B), 0.04f * u,
              0, n("thigh"));
    add(ShapePrimitive::sphere(knee + RkVec3{0, 0, 0.008f * u}, 0.034f * u, 0.03f * u, 0, tag(n("calf"))));
    cone(knee, 0.034f * u * B, ankle, 0.021f * u, 0.03f * u, 0, n("calf"));
    ellipsoid(rkLerp(knee, ankle, 0.3f) + RkVec3{0, 0, -0.022f * u}, RkVec3{0.033f, 0.08f, 0.032f} * (u * B),
              0.035f * u, 0, n("calf"));
    // The foot: heel, arch and the toes.
    const RkVec3 heel = ankle + RkVec3{0, -0.022f * u, -0.03f * u};
    cone(heel, 0.03f * u, toe + RkVec3{0, 0.004f * u, 0}, 0.026f * u, 0.02f * u, 0, n("foot"));
    cone(ankle, 0.03f * u, toe + RkVec3{0, 0.012f * u, -0.03f * u}, 0.028f * u, 0.02f * u, 0, n("foot"));
    cone(toe, 0.025f * u, toeTip, 0.017f * u, 0.015f * u, 0, n("toe"));
}

void ShapeBuilder::face(u32 lips, u32 eyes)
{
    const RkVec3 c = s.headCentre;
    // Two thin ellipsoids on the lips layer, tagged to the jaw, form the upper and lower lip.
    add(ShapePrimitive::ellipsoid(c + RkVec3{0, -0.061f, 0.092f} * hs, RkVec3{0.02f, 0.0055f, 0.009f} * hs, 0, lips,
                                  tag("jaw")));
    add(ShapePrimitive::ellipsoid(c + RkVec3{0, -0.0735f, 0.089f} * hs, RkVec3{0.018f, 0.0065f, 0.009f} * hs,
                                  0.004f * hs, lips, tag("jaw")));
    // Each eyeball is tagged with its own eye joint, which skinWeights gives the whole weight.
    for (const char* eye : {"eye_l", "eye_r"})
        add(ShapePrimitive::sphere(at(eye), 0.0125f * hs, 0, eyes, tag(eye)));
}

void ShapeBuilder::hair(u32 layer)
{
    const RkVec3 c = s.headCentre;
    const std::string& style = d.hairStyle;
    ShapeLayer& l = out.field.layers[layer];
    // `shellOf = 0` ties the hair to layer 0, the skin. Cropped styles get a thinner shell than
    // the others.
    l.shellOf = 0;
    const bool cropped = style == "short" || style == "ponytail" || style == "bun";
    l.thickness = (cropped ? 0.009f : 0.014f) * hs;
    l.edgeBlend = 0.006f * hs;
    const f32 hs_ = hs;
    const CharacterShape* shape = &out;
    // The hairline: high over the forehead, down over the ears and the nape.
    const f32 nape = cropped ? -0.06f : -0.085f;
    // The region value is negative inside and positive outside, in length units. Points on any
    // part but the head are outside at 0.05, and head points are inside above the hairline.
    l.region = [shape, c, hs_, nape](const RkVec3& p) {
        if (shape->parts[shape->partAt(p)].kind != CharacterPart::HEAD)
            return 0.05f;
        const RkVec3 q = (p - c) / hs_;
        const f32 front = smoothstep(0.02f, 0.085f, q.z);      // 1 at the face
        const f32 side = smoothstep(0.04f, 0.075f, std::fabs(q.x));
        // At the back (front 0) the line sits at `nape`, and at the face (front 1) at 0.045.
        // Towards the sides it rises by 0.012 at the front and falls by 0.03 at the back. Example:
        // at the back centre of a cropped style, the line is at -0.06.
        const f32 line = rkLerp(nape, 0.045f, front) + 0.012f * side * front - 0.03f * side * (1 - front);
        return (line - q.y) * hs_;
    };
    // The brows.
    for (int sx : {1, -1})
        add(ShapePrimitive::roundCone(c + RkVec3{sx * 0.016f, 0.032f, 0.085f} * hs, 0.0045f * hs,
                                      c + RkVec3{sx * 0.05f, 0.033f, 0.072f} * hs, 0.0032f * hs, 0, layer, tag("head")));
    // The style's own volume.
    const f32 jawLine = style == "long" ? -0.32f : -0.085f;
    if (style == "bob" || style == "long") {
        add(ShapePrimitive::ellipsoid(c + RkVec3{0, 0.006f, -0.01f} * hs, RkVec3{0.09f, 0.104f, 0.108f} * hs,
                                      0.02f * hs, layer, tag("head")));
        if (style == "long") {
            ShapePrimitive back = ShapePrimitive::roundCone(c + RkVec3{0, -0.02f, -0.045f} * hs, 0.075f * hs,
                                                            c + RkVec3{0, -0.27f, -0.085f} * hs, 0.06f * hs,
                                                            0.04f * hs, layer, tag("head"));
            back.zScale = 0.55f;
            add(back);
        }
        // Negative where a point lies above `jawLine` and is either behind the face plane, which
        // moves back as |x| passes 0.05, or above the fringe height of 0.032.
        l.clip = [c, hs_, jawLine](const RkVec3& p) {
            const RkVec3 q = (p - c) / hs_;
            // Open in front of the face below the fringe; cut straight at the ends.
            const f32 keepBehind = q.z - 0.03f - 0.25f * std::max(0.0f, std::fabs(q.x) - 0.05f);
            const f32 keepAbove = 0.032f - q.y;
            return std::max(std::min(keepBehind, keepAbove), jawLine - q.y) * hs_;
        };
    } else if (style == "ponytail") {
        add(ShapePrimitive::sphere(c + RkVec3{0, 0.02f, -0.1f} * hs, 0.025f * hs, 0.02f * hs, layer, tag("head")));
        add(ShapePrimitive::roundCone(c + RkVec3{0, 0.015f, -0.115f} * hs, 0.026f * hs,
                                      c + RkVec3{0, -0.2f, -0.15f} * hs, 0.012f * hs, 0.01f * hs, layer, tag("head")));
    } else if (style == "bun") {
        add(ShapePrimitive::sphere(c + RkVec3{0, 0.075f, -0.075f} * hs, 0.045f * hs, 0.02f * hs, layer, tag("head")));
    }
}

void ShapeBuilder::piece(const CharacterPiece& p, u32 layer)
{
    ShapeLayer& l = out.field.layers[layer];
    l.shellOf = 0;
    // Jackets, boots, wool and knit get the thicker shell.
    const bool heavy = p.kind == "jacket" || p.kind == "boots" || p.material == "wool" || p.material == "knit";
    l.thickness = (heavy ? 0.012f : 0.007f) * u;
    l.edgeBlend = 0.003f * u;
    // The share of each part the piece covers: [from, to] along the part's axis.
    struct Cover {
        f32 from = 2, to = -2; // empty
    };
    Cover torso, arm, leg, foot, hand;
    const std::string& k = p.kind;
    if (k == "shirt" || k == "jacket") {
        // Shirts and jackets cover the torso from `hem` to `neck` and the arms from the shoulder
        // to `sleeves`.
        torso = {p.hem, p.neck};
        arm = {-1, p.sleeves};
    } else if (k == "trousers" || k == "shorts") {
        // The waistband sits at `waist * 0.7` along the torso.
        torso = {-1, p.waist * 0.7f};
        leg = {-1, p.length};
    } else if (k == "skirt") {
        // The thighs too, where they would push through the cone.
        torso = {-1, p.waist * 0.7f};
        leg = {-1, p.length};
    } else if (k == "boots") {
        // Boots cover the last `length` of each leg down to the ankle, plus the whole foot. Shoes
        // reach just above the ankle.
        leg = {1 - p.length, 2};
        foot = {-1, 2};
        l.thickness = 0.01f * u;
    } else if (k == "shoes") {
        leg = {0.985f, 2};
        foot = {-1, 2};
        l.thickness = 0.008f * u;
    }
    const CharacterShape* shape = &out;
    const bool neckline = k == "shirt" || k == "jacket";
    f32 neckWidth = 0;
    // Set by the last arm part found: 0.6 times its shoulder's distance in x from the torso's
    // base.
    for (const CharacterPart& part : out.parts)
        if (part.kind == CharacterPart::ARM)
            neckWidth = 0.6f * std::fabs(part.a.x - out.parts[0].a.x);
    l.region = [shape, torso, arm, leg, foot, hand, neckline, neckWidth](const RkVec3& q) {
        f32 along = 0;
        const CharacterPart& part = shape->parts[shape->partAt(q, &along)];
        Cover c;
        switch (part.kind) {
        case CharacterPart::TORSO: c = torso; break;
        case CharacterPart::ARM: c = arm; break;
        case CharacterPart::LEG: c = leg; break;
        case CharacterPart::FOOT: c = foot; break;
        case CharacterPart::HAND: c = hand; break;
        default: break;
        }
        // Parts the piece does not cover are outside at 0.05.
        if (c.from > c.to)
            return 0.05f;
        const f32 length = rkDistance(part.a, part.b);
        if (!neckline)
            return std::max(c.from - along, along - c.to) * length;
        // A neckline is one smooth edge across the torso and the shoulders: open above the
        // neck height within `neckWidth` to either side of the body's axis, front and back,
        // whichever part a point is on, and everywhere above the base of the neck.
        const CharacterPart& body = shape->parts[0];
        const RkVec3 axis = body.b - body.a;
        const f32 bodyLength = std::max(rkLength(axis), 1e-6f);
        // The point's fraction of the way up the torso's axis, unclamped.
        const f32 height = rkDot(q - body.a, axis) / (bodyLength * bodyLength);
        const RkVec3 across = q - (body.a + axis * height);
        // Positive, so open, where the point lies above the neckline height `torso.to` and is
        // within `neckWidth` of the axis in x or above the torso's top.
        const f32 opening = std::min((height - torso.to) * bodyLength,
                                     std::max(neckWidth - std::fabs(across.x), (height - 1.0f) * bodyLength));
        // On the torso only the lower edge comes from the cover; the top edge is the opening.
        const f32 value = part.kind == CharacterPart::TORSO ? (c.from - along) * length
                                                            : std::max(c.from - along, along - c.to) * length;
        return std::max(value, opening);
    };
    if (k == "skirt") {
        // A hollow cone from the waist out and down the legs.
        const f32 waistY = rkLerp(shape->parts[0].a.y, shape->parts[0].b.y, p.waist * 0.7f);
        const f32 hipY = at("thigh_l").y;
        const f32 legLength = hipY - at("foot_l").y;
        const f32 hemY = hipY - p.length * legLength;
        const f32 waistR = 0.1f * u * d.hips * B * (d.female ? 1.05f : 1.0f);
        ShapePrimitive skirt = ShapePrimitive::roundCone({0, waistY, -0.005f * u}, waistR, {0, hemY, -0.005f * u},
                                                         waistR * p.flare, 0, layer, tag("pelvis"));
        // The cone is flattened front to back and made a hollow shell of 0.004 units.
        skirt.zScale = 0.75f;
        skirt.shell = 0.004f * u;
        add(skirt);
        // Negative only between the hem and the waist heights.
        l.clip = [hemY, waistY](const RkVec3& q) { return std::max(hemY - q.y, q.y - waistY); };
    }
    if (k == "boots" || k == "shoes") {
        // Soles under both feet.
        for (const char* footName : {"foot_l", "foot_r"}) {
            const RkVec3 ankle = at(footName);
            // Takes the toe as the joint right after the foot in the skeleton's order.
            const RkVec3 toeTip = s.joints[size_t(s.find(footName) + 1)].tip;
            // The sole sits at a fixed height of 0.012 units, from behind the ankle to just past
            // the toe tip.
            const RkVec3 heel{ankle.x, 0.012f * u, ankle.z - 0.055f * u};
            const RkVec3 front{toeTip.x, 0.012f * u, toeTip.z + 0.008f * u};
            ShapePrimitive sole = ShapePrimitive::roundCone(heel, 0.042f * u, front, 0.038f * u, 0.01f * u, layer,
                                                            tag(footName));
            sole.zScale = 1.0f;
            add(sole);
        }
        // Negative below a height of 0.035, not scaled by `u`.
        l.clip = [](const RkVec3& q) { return q.y - 0.035f; };
    }
}

} // namespace

// Picks the part whose surface, taken as segment distance minus radius, is nearest. On a tie the
// earlier part wins. With no parts it returns 0 and leaves `along` at 0.
u32 CharacterShape::partAt(const RkVec3& p, f32* along) const
{
    u32 best = 0;
    f32 bestScore = 1e9f, bestAlong = 0;
    for (u32 i = 0; i < parts.size(); ++i) {
        f32 t;
        const f32 score = segmentDistance(p, parts[i].a, parts[i].b, &t) - parts[i].radius;
        if (score < bestScore) {
            bestScore = score;
            best = i;
            bestAlong = t;
        }
    }
    if (along)
        *along = bestAlong;
    return best;
}

void buildCharacterShape(const CharacterDescription& d, const CharacterSkeleton& s, f32 brick, CharacterShape& out)
{
    // Resetting `out` drops any earlier parts, layers and primitives before the build.
    out = CharacterShape{};
    ShapeBuilder b(d, s, out);
    b.parts();
    const u32 skin = b.layer(CharacterLayerInfo::SKIN, d.skin);
    const u32 lips = b.layer(CharacterLayerInfo::LIPS, d.lips);
    const u32 eyes = b.layer(CharacterLayerInfo::EYES, d.eyes);
    (void)skin;
    b.body();
    b.head();
    b.arm(0);
    b.arm(1);
    b.leg(0);
    b.leg(1);
    b.face(lips, eyes);
    // A bald character gets no hair layer, so the cloth layers come right after the eyes.
    if (d.hairStyle != "bald")
        b.hair(b.layer(CharacterLayerInfo::HAIR, d.hairColor));
    for (const CharacterPiece& p : d.pieces)
        b.piece(p, b.layer(CharacterLayerInfo::CLOTH, p.color, p.material));
    // Runs after every primitive and layer has been added.
    out.field.prepare(brick);
}
