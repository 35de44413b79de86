#pragma once
// The system singletons the main system creates. Most of them gain their work as the engine
// grows; until then each keeps its place in the creation, frame and destruction order and
// offers the hooks the frame calls. The collision, path-finding, GPU particle, vibration and tool
// systems have no further duties in this program; the two effect systems only keep their
// "EffectVolume" setting. The input systems live in input/, the render and shader systems
// in render/, the resource system in resource/, the unit and area systems in scene/.
#include <vector>

#include "app/system.h"
#include "render/shader_log.h"

class cTrans;
union TransParamValue;

// The hooks the render system calls; the viewports arrive with the camera work.
class sCamera : public cSystem {
    QT_SYSTEM_BODY(sCamera)
    static constexpr u32 kViewports = 8;
    // Whether viewport `index` is drawn this frame, and into which scene (0-7).
    bool viewportActive(u32) const { return false; }
    u32 viewportScene(u32 index) const { return index; }
    // Sets the viewport's camera, region and clears into a recorder that begins its scene.
    void setupViewport(u32, cTrans&) {}

    void addProperties(RkPropertyList& list) override;

    u32 mBlankColor = 0xFF000000; // the screen no viewport covers
};

class sToolBase : public cSystem {
    RK_CLASS(sToolBase)
};

class sTool : public sToolBase {
    RK_CLASS(sTool)
};

class sSkeletonTool : public sTool {
    QT_SYSTEM_BODY(sSkeletonTool)
};

class sPrim : public cSystem {
    QT_SYSTEM_BODY(sPrim)
    void frameStart() {}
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

class sLight : public cSystem {
    QT_SYSTEM_BODY(sLight)
};

class sCapture : public cSystem {
    QT_SYSTEM_BODY(sCapture)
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

class sSoundN : public cSystem {
    QT_SYSTEM_BODY(sSoundN)
};

class sVibration : public cSystem {
    QT_SYSTEM_BODY(sVibration)
};

class sBenchmark : public cSystem {
    QT_SYSTEM_BODY(sBenchmark)
    struct BenchmarkEntry {
        const char* name; // may be empty
        const char* areaClassName;
        u32 frames;
    };
    static constexpr u32 kMaxBenchmarks = 16;
    bool registerBenchmark(const char* name, const char* areaClassName, u32 frames);
    u32 benchmarkCount() const { return mCount; }
    const BenchmarkEntry& benchmark(u32 index) const { return mEntries[index]; }

private:
    BenchmarkEntry mEntries[kMaxBenchmarks] = {};
    u32 mCount = 0;
};

class sFont : public cSystem {
    QT_SYSTEM_BODY(sFont)
};

class sGame : public cSystem {
    QT_SYSTEM_BODY(sGame)
};
