#pragma once
// A unit that a light follows and the joint of it: points and directions given in that joint's
// space while the unit lives, in the world once it is gone or when none is set. Kept as a
// handle, so a deleted unit only reads as none.
#include "foundation/property.h"
#include "scene/coord_unit.h"
#include "scene/unit_handle.h"

class LightAnchor {
public:
    // The unit while it is alive, else null.
    uCoord* unit() const;
    void setUnit(uCoord* unit) { mUnit = cUnitHandle(unit); }
    bool isSet() const { return !mUnit.isEmpty(); }

    RkVec3 point(const RkVec3& p) const;
    RkVec3 vector(const RkVec3& v) const;
    // A world point in the joint's space (the inverse of point()); the point itself when there
    // is no unit or its matrix cannot be inverted.
    RkVec3 localPoint(const RkVec3& p) const;

    s32 mJoint = -1; // negative: the unit's own world matrix

private:
    cUnitHandle mUnit;
};

// Publishes the anchor's unit as a reference property named `name` (only coordinate units are
// taken).
template <class Owner, LightAnchor Owner::*Member>
RkProperty* rkAddAnchorUnit(RkPropertyList& list, const char* name, Owner* owner)
{
    return list.addAccessor(
        name, RK_PT_CLASSREF, RK_PA_REFERENCE, owner,
        [](RkObject* o, void* out) { *static_cast<RkObject**>(out) = (static_cast<Owner*>(o)->*Member).unit(); },
        [](RkObject* o, const void* in) {
            (static_cast<Owner*>(o)->*Member).setUnit(rkCast<uCoord>(*static_cast<RkObject* const*>(in)));
        });
}

// The unit direction a light aimed by `targetMode` shines in from `from`: 0 along `along`
// (straight down when it has none), otherwise towards `targetPos` placed by `target`, keeping
// `along` when it stands on that point.
RkVec3 rkAimDirection(const RkVec3& along, u32 targetMode, const LightAnchor& target, const RkVec3& targetPos,
                      const RkVec3& from);

// Whether the anchor's unit is shown in `scene`: alive, active, drawable and drawn there. An
// anchor with no unit set counts as shown.
bool rkAnchorShown(const LightAnchor& anchor, u32 scene);

// Whether a light or shadow unit takes part in `scene`: active, drawable and drawn there.
bool rkLightTakesPart(const cUnit& unit, u32 scene);
