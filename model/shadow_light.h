#pragma once
// The shadow light: a volume without a map that dims the lights of a model standing in it.
// Registers itself with the light system when made and leaves it when deleted; its strength at
// a model's centre feeds the model's shadow-mask table (model/light_selection.h). Each shape
// (point, spot, capsule, cuboid) says how strong it is at a point.
//
// mGroup: it dims only models whose light groups share a bit with it, and its 16 low bits are
// the shadow-mask channels it writes (4 groups of 4 components, bit 4g + c).
#include "model/light_anchor.h"
#include "scene/unit.h"

class sLight;

class uShadowLight : public cUnit {
    RK_ABSTRACT_CLASS(uShadowLight)

public:
    ~uShadowLight() override;

    // Active, drawable and drawn in `scene`.
    bool takesPart(u32 scene) const;
    // The shadow's strength at a world point; 0 where it casts none.
    virtual f32 strengthAt(const RkVec3& point) const = 0;

    sLight* system() const { return mpSystem; }
    void addProperties(RkPropertyList& list) override;

    // Published members.
    u32 mGroup = 1;
    f32 mIntensity = 1.0f;
    LightAnchor mParent; // "mpParent", "mParentNo": shapes are placed in its joint's space

protected:
    // Registers with the light system, when there is one and it has room.
    uShadowLight();

private:
    friend class sLight;
    sLight* mpSystem = nullptr;
    u32 mIndex = 0;
};
