#pragma once
// An ambient light sampled on a grid (rGridEnvLight): a model takes the samples around its
// centre, blended, times the colour. Inside the grid's box it gets them whole; outside, the
// weight falls linearly to 0 at mAffectiveRadius from the box (0: the box alone), where the
// reach test stops it.
#include "model/light_unit.h"

class rGridEnvLight;

class uGridEnvLight : public uLight {
    RK_CLASS(uGridEnvLight)

public:
    uGridEnvLight() : uLight(KIND_OTHER) { mAttr = ATTR_AMBIENT; }
    ~uGridEnvLight() override;

    bool reaches(const LightTarget& target, const LightView& view) const override;
    void addHarmonics(const LightTarget& target, const LightView& view, f32 dimming,
                      LightHarmonics& out) const override;
    void addProperties(RkPropertyList& list) override;

    // How much of the grid's light a point receives (0 to 1).
    f32 weightAt(const RkVec3& point) const;

    rGridEnvLight* grid() const { return mpGridEnvLight; }
    // Takes a reference on `grid` (through the resource system) and lets go of the old one.
    void setGrid(rGridEnvLight* grid);

    // Published member.
    f32 mAffectiveRadius = 1.0f;

private:
    rGridEnvLight* mpGridEnvLight = nullptr;
};
