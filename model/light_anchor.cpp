/*
 * Turns points and directions between a light anchor's joint space and the world, aims lights
 * through it, and decides whether an anchor or a light unit is drawn in a scene. point(), vector()
 * and localPoint() each look the unit up through unit(), so a deleted or dead unit leaves the
 * value as given; rkAimDirection places its target through point().
 */
#include "model/light_anchor.h"

#include "model/light_falloff.h"

uCoord* LightAnchor::unit() const
{
    uCoord* u = mUnit.get<uCoord>();
    return u && u->isAlive() ? u : nullptr;
}

RkVec3 LightAnchor::point(const RkVec3& p) const
{
    const uCoord* u = unit();
    return u ? rkTransformPoint(p, u->getJointMatrix(mJoint)) : p;
}

RkVec3 LightAnchor::vector(const RkVec3& v) const
{
    const uCoord* u = unit();
    return u ? rkTransformVector(v, u->getJointMatrix(mJoint)) : v;
}

RkVec3 LightAnchor::localPoint(const RkVec3& p) const
{
    const uCoord* u = unit();
    RkMatrix44 inverse;
    return u && rkInverse(u->getJointMatrix(mJoint), inverse) ? rkTransformPoint(p, inverse) : p;
}

RkVec3 rkAimDirection(const RkVec3& along, u32 targetMode, const LightAnchor& target, const RkVec3& targetPos,
                      const RkVec3& from)
{
    const RkVec3 axis = rkLightDirection(along);
    if (targetMode == 0)
        return axis;
    return rkLightDirection(target.point(targetPos) - from, axis);
}

bool rkAnchorShown(const LightAnchor& anchor, u32 scene)
{
    if (!anchor.isSet())
        return true;
    const uCoord* u = anchor.unit();
    // A scene of 8 or above never counts as shown.
    return u && u->isDrawn() && scene < 8 && (u->transView() >> scene & 1);
}

bool rkLightTakesPart(const cUnit& unit, u32 scene)
{
    return unit.state() == cUnit::kActive && unit.drawable() && scene < 8 && (unit.transView() >> scene & 1);
}
