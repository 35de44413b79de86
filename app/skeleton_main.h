#pragma once
// The concrete main system: owns the category heaps and every other system, and drives them
// once per frame in a fixed order.
#include "app/benchmark_system.h"
#include "app/engine_systems.h"
#include "app/game_system.h"
#include "capture/capture_system.h"
#include "foundation/main_system.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "input/pad.h"
#include "model/light_system.h"
#include "render/camera_system.h"
#include "render/prim_system.h"
#include "render/render_system.h"
#include "render/shader_system.h"
#include "resource/resource_system.h"
#include "scene/area_system.h"
#include "scene/unit_system.h"
#include "sound/sound_system.h"
#include "ui/font_system.h"

class sSkeletonMain : public sMain {
    RK_CLASS(sSkeletonMain)

public:
    // Observes the life of the systems: "create", "delete", "cleanup", "move" and the frame
    // hooks, each with the system concerned. For diagnostics and tests.
    using Trace = void (*)(const char* step, const cSystem* system);
    static inline Trace sTrace = nullptr;
    static inline sSkeletonMain* sInstance = nullptr;

    explicit sSkeletonMain(RkFrameClock* clock = nullptr);
    ~sSkeletonMain() override;

    void cleanup() override;
    void addProperties(RkPropertyList& list) override;
    void move() override;
    // False when a category heap or a system could not be created.
    bool isComplete() const { return mComplete; }

    // The area the program starts in, unless setStartArea chose another before the start.
    static constexpr const char* kStartArea = "aTitle";
    // False (nothing changed) when `className` is no area class that can be made.
    static bool setStartArea(const char* className);

    sRender* mpRender = nullptr;
    sShader* mpShader = nullptr;
    sUnit* mpUnit = nullptr;
    sSkeletonTool* mpTool = nullptr;
    sArea* mpArea = nullptr;
    sResource* mpResource = nullptr;
    sCamera* mpCamera = nullptr;
    sPad* mpPad = nullptr;
    sMouse* mpMouse = nullptr;
    sKeyboard* mpKeyboard = nullptr;
    sPrim* mpPrim = nullptr;
    sEffect* mpEffect = nullptr;
    sEffectVFR* mpEffectVFR = nullptr;
    sCollision* mpCollision = nullptr;
    sPathFinding* mpPathFinding = nullptr;
    sLight* mpLight = nullptr;
    sGpuParticle* mpGpuParticle = nullptr;
    sSoundN* mpSound = nullptr;
    sCapture* mpCapture = nullptr;
    sVibration* mpVibration = nullptr;
    sBenchmark* mpBenchmark = nullptr;
    sFont* mpFont = nullptr;
    sGame* mpGame = nullptr;

private:
    void loadStartupScene();
    template <class T> void create(T*& member);
    template <class T> void destroy(T*& member);
    void requestStartArea();
    static void trace(const char* step, const cSystem* system)
    {
        if (sTrace)
            sTrace(step, system);
    }

    RkSystemPointer<sSkeletonMain> mGlobal{this};
    bool mCategoriesCreated = false;
    bool mComplete = false;
};
