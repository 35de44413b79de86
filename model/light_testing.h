#pragma once
// For the light tests: a light system and a unit system whose line 0 the test's lights stand on,
// made active by one move; a light added to a unit system of the test's own; and a shadow light
// of a fixed strength.
#include <gtest/gtest.h>

#include "model/light_system.h"
#include "model/shadow_light.h"
#include "scene/unit_system.h"

// A new light of class T of this colour and strength on line 1 of `units`.
template <class T> T* addLight(sUnit& units, const RkVec3& color, f32 factor)
{
    T* light = new T();
    light->mColor = {color, factor};
    EXPECT_TRUE(units.addUnit(light, 1));
    return light;
}

// A shadow light as strong as mStrength everywhere.
class tFixedShadowLight : public uShadowLight {
    RK_CLASS(tFixedShadowLight)

public:
    f32 strengthAt(const RkVec3&) const override { return mStrength; }
    f32 mStrength = 1.0f;
};

struct LightStage {
    sLight lights; // made first, so the units (and lights) go before it
    sUnit units;

    // A new unit of class T on line 0; active after activate().
    template <class T> T* add()
    {
        T* unit = new T();
        units.addUnit(unit, 0);
        return unit;
    }
    // Every unit added so far becomes active.
    void activate() { units.move(); }
};
