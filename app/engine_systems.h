#pragma once
// The system singletons the main system creates that have no home folder of their own. Each
// keeps its place in the creation, frame and destruction order and offers the hooks the frame
// calls. The collision, path-finding, GPU particle, vibration and tool systems have no further
// duties in this program; the two effect systems only keep their "EffectVolume" setting.
// The game settings live in app/game_system.h, the benchmark runs in app/benchmark_system.h. The others live with their subsystems: input/, render/ (render, shader, camera and primitive
// systems), resource/, scene/ (unit and area systems), model/ (lights), sound/, ui/ (fonts) and
// capture/.
#include <vector>

#include "foundation/system.h"

class sToolBase : public cSystem {
    RK_CLASS(sToolBase)
};

class sTool : public sToolBase {
    RK_CLASS(sTool)
};

class sSkeletonTool : public sTool {
    QT_SYSTEM_BODY(sSkeletonTool)
};

class sEffectBase : public cSystem {
    RK_ABSTRACT_CLASS(sEffectBase)
public:
    enum : s32 { VOLUME_LOW, VOLUME_MEDIUM, VOLUME_HIGH };

    void framePrepare() {}

    // How many effects play; both effect systems publish it as the setting "EffectVolume".
    s32 mEffectVolume = VOLUME_HIGH;

protected:
    sEffectBase();
};

class sEffect : public sEffectBase {
    QT_SYSTEM_BODY(sEffect)
};

class sEffectVFR : public sEffectBase {
    QT_SYSTEM_BODY(sEffectVFR)
};

class sCollision : public cSystem {
    QT_SYSTEM_BODY(sCollision)
    void frameStart() {}
    void move2() {}
};

class sPathFinding : public cSystem {
    QT_SYSTEM_BODY(sPathFinding)
};

class sGpuParticle : public cSystem {
    QT_SYSTEM_BODY(sGpuParticle)
    void setCapacity(u32 particles) { mCapacity = particles; }
    u32 capacity() const { return mCapacity; }
    void frameStart() {}
    void frameEnd() {}

private:
    u32 mCapacity = 0;
};

class sVibration : public cSystem {
    QT_SYSTEM_BODY(sVibration)
};
