#pragma once
// Shapes as signed distance fields, for the content builder's generators: layers of round cones
// and ellipsoids joined by smooth unions (and carved by smooth subtractions), each layer one
// material of the surface. A layer may be a shell of an earlier one: that layer's surface pushed
// out by a thickness, kept where a region function is negative (clothing over the body), with
// primitives of its own added (a skirt's cone). The surface is where the smallest layer value is
// zero; the layer that gives it names the material there.
//
// Evaluation is local: space is cut into bricks and each brick keeps the primitives that can
// matter near it, so a point asks a few primitives instead of all of them. Values far from the
// surface keep their sign but not their size.
#include <functional>
#include <vector>

#include "foundation/math_vector.h"

struct ShapePrimitive {
    enum Kind : u8 { ROUND_CONE, ELLIPSOID };
    Kind kind = ROUND_CONE;
    // Round cone: from a (radius ra) to b (radius rb). Ellipsoid: centre a, radii along the
    // axes `axis` (rows of an orthonormal frame).
    RkVec3 a, b;
    f32 ra = 0, rb = 0;
    RkVec3 radii;
    RkVec3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    f32 blend = 0;         // smooth-union (or subtraction) radius with the layer so far
    bool subtract = false;
    f32 zScale = 1;        // round cones: squashed along z (an oval cross-section) by this
    f32 shell = 0;         // above 0: only a skin this thick around the surface (a hollow shape)
    u32 layer = 0;
    u32 tag = 0;           // the caller's (a joint, a body part)

    f32 distance(const RkVec3& p) const;
    f32 solidDistance(const RkVec3& p) const; // without the shell
    // A box around the primitive.
    void bounds(RkVec3& lo, RkVec3& hi) const;

    static ShapePrimitive roundCone(const RkVec3& a, f32 ra, const RkVec3& b, f32 rb, f32 blend, u32 layer, u32 tag);
    static ShapePrimitive sphere(const RkVec3& c, f32 r, f32 blend, u32 layer, u32 tag);
    static ShapePrimitive ellipsoid(const RkVec3& c, const RkVec3& radii, f32 blend, u32 layer, u32 tag);
    // An ellipsoid whose second axis (radii.y) lies along `up` and third along `forward`.
    static ShapePrimitive orientedEllipsoid(const RkVec3& c, const RkVec3& radii, const RkVec3& up,
                                            const RkVec3& forward, f32 blend, u32 layer, u32 tag);
};

struct ShapeLayer {
    s32 shellOf = -1;      // the layer this one is a shell of, or -1
    f32 thickness = 0;     // how far out the shell stands
    f32 edgeBlend = 0;     // rounding where the shell ends
    std::function<f32(const RkVec3&)> region; // negative where the shell is; none: everywhere
    std::function<f32(const RkVec3&)> clip;   // negative where the layer's own primitives are kept
};

class ShapeField {
public:
    // Values this far outside mean "no surface near".
    static constexpr f32 kFar = 1e3f;

    std::vector<ShapePrimitive> primitives;
    std::vector<ShapeLayer> layers;

    // Prepares the bricks over the box of every primitive, each `brickSize` wide.
    void prepare(f32 brickSize);
    const RkVec3& boundsMin() const { return mMin; }
    const RkVec3& boundsMax() const { return mMax; }

    // Each layer's value at p (`out` holds layers.size() values); the smallest of them.
    f32 evaluate(const RkVec3& p, f32* out) const;
    f32 evaluate(const RkVec3& p) const;
    // The layer whose value is smallest at p.
    u32 layerAt(const RkVec3& p) const;
    // The gradient of the whole field, or of one layer (central differences over `step`).
    RkVec3 gradient(const RkVec3& p, f32 step) const;
    RkVec3 layerGradient(const RkVec3& p, u32 layer, f32 step) const;
    // Whether a brick has primitives of any layer near it: far bricks hold no surface.
    bool brickEmpty(const RkVec3& p) const;

private:
    f32 evaluateIn(const RkVec3& p, const std::vector<u32>& list, f32* out) const;
    const std::vector<u32>& listAt(const RkVec3& p) const;

    RkVec3 mMin, mMax;
    f32 mBrick = 1;
    u32 mDim[3] = {0, 0, 0};
    std::vector<std::vector<u32>> mLists; // per brick: primitive indices in order
    std::vector<u32> mNone;
};

// Smooth minimum and maximum (polynomial, radius k).
f32 shapeSmoothMin(f32 a, f32 b, f32 k);
f32 shapeSmoothMax(f32 a, f32 b, f32 k);
