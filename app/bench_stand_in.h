#pragma once
// PLACEHOLDER for the benchmark's 3D demo scene until the models are part of the program: a
// stage with a ring of dancing figures made of loose primitives, seen by a camera that circles
// them. The timeline "event\bench_demo" places it; it owns its camera and makes it viewport 0's.
#include "scene/unit.h"
#include "scene/unit_handle.h"

class uBenchStandIn : public cUnit {
    RK_CLASS(uBenchStandIn)

public:
    static constexpr u32 kDancers = 12;

    uBenchStandIn();
    ~uBenchStandIn() override;
    void move() override;
    void kill() override;
    void draw(cDrawContext& context) override;
    void addProperties(RkPropertyList& list) override;

    f32 mTime = 0.0f;   // frames played
    f32 mRadius = 6.0f; // of the ring of figures

private:
    void placeCamera();
    cUnitHandle mCamera;
};
