#pragma once
// The light unit: registers itself with the light system when made and leaves it when deleted.
// When a model draws, the light system asks each light whether and how it lights the model
// (model/light_selection.h). Subclasses set the kind and say where they stand.
//
// mAttr bits: 1 adds the light to the ambient term, 2 negates its colour, 3 a per-pixel light,
// 4 a simple light (point lights only), 6 the light's own reach test runs first.
// mGroup: the light reaches a model only when it shares a bit with the model's light groups;
// its 16 low bits also choose the shadow-mask channels that dim it.
// mPriority: among the lights that qualify for the per-pixel or simple limit, higher priorities
// are taken first, equal ones in the order of the light list.
// mLightMask: the channels of the light mask (the four shadow channels receivers read) that
// darken this light; the selection hands the channels its chosen lights use to the materials
// as their light-mask selector.
// mColor: the colour, its fourth component the diffuse factor (mDiffuseFactor) that scales it.
#include "foundation/math_vector.h"
#include "model/direct_light.h"
#include "scene/unit.h"

class sLight;

class uLight : public cUnit {
    RK_ABSTRACT_CLASS(uLight)

public:
    enum Attr : u8 {
        ATTR_AMBIENT = 1u << 1,
        ATTR_NEGATIVE = 1u << 2,
        ATTR_PER_PIXEL = 1u << 3,
        ATTR_SIMPLE = 1u << 4,
        ATTR_REACH_TEST = 1u << 6,
    };
    enum Kind : u8 { KIND_OTHER = 0, KIND_INFINITE = 1, KIND_POINT = 2, KIND_SPOT = 3 };

    ~uLight() override;

    Kind kind() const { return mKind; }
    u8 kindValue() const { return mKind; }
    // Active, drawable and drawn in `scene`.
    bool takesPart(u32 scene) const;
    // mColor.rgb x mDiffuseFactor, negated with ATTR_NEGATIVE; 0 for channels that are not
    // numbers.
    RkVec3 color() const;
    // Where a light of kinds 1 to 3 stands for this model; false when it cannot light it now.
    virtual bool direct(const LightTarget& target, const LightView& view, DirectLight& out) const;
    // The light's own reach test: whether any of the model's sphere can receive its light.
    virtual bool reaches(const LightTarget& target, const LightView& view) const;
    // Adds the light's share of the model's ambient term, its colours scaled by `dimming` (the
    // shadow masks' dimming, 0 to 1).
    virtual void addHarmonics(const LightTarget& target, const LightView& view, f32 dimming,
                              LightHarmonics& out) const;

    // The light system this light is registered with, or null.
    sLight* system() const { return mpSystem; }

    void addProperties(RkPropertyList& list) override;

    f32 diffuseFactor() const { return mColor.w; }
    // `rgb` x mDiffuseFactor, negated with ATTR_NEGATIVE; 0 for channels that are not numbers.
    RkVec3 scaledColor(const RkVec4& rgb) const;
    void setDiffuseFactor(f32 factor) { mColor.w = factor; }

    // Published members.
    u8 mAttr = ATTR_PER_PIXEL;
    u16 mPriority = 0;
    u32 mGroup = 3;
    RkVec4 mLightMask{1, 0, 0, 0};
    RkVec4 mColor{1, 1, 1, 1};

protected:
    // Registers with the light system, when there is one and it has room.
    explicit uLight(Kind kind);

private:
    friend class sLight;
    Kind mKind;
    sLight* mpSystem = nullptr;
    u32 mIndex = 0; // in the system's list while registered
};
