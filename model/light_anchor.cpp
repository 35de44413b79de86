#include "model/light_anchor.h"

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

bool rkAnchorShown(const LightAnchor& anchor, u32 scene)
{
    if (!anchor.isSet())
        return true;
    const uCoord* u = anchor.unit();
    return u && u->isDrawn() && scene < 8 && (u->transView() >> scene & 1);
}

bool rkLightTakesPart(const cUnit& unit, u32 scene)
{
    return unit.state() == cUnit::kActive && unit.drawable() && scene < 8 && (unit.transView() >> scene & 1);
}
