#pragma once
// For the filter tests: an HDR test scene (bright emitters on a dark set) drawn through the
// standard material on llvmpipe, with its depth and velocity images when a filter asks for them,
// seen through a free camera in viewport 0.
#include <memory>
#include <vector>

#include "foundation/fake_frame_clock.h"
#include "foundation/main_system.h"
#include "foundation/math_matrix.h"
#include "render/built_shaders_testing.h"
#include "render/camera_system.h"
#include "render/commands/trans.h"
#include "render/free_camera.h"
#include "render/render_host.h"
#include "scene/unit.h"
#include "scene/unit_system.h"

class cMaterialStandard;
class sRender;

// Boxes lit by one point light and a dim ambient, or glowing by themselves.
class tHdrSet : public cUnit {
    RK_CLASS(tHdrSet)

public:
    struct Box {
        RkVec3 centre, size;
        f32 yaw = 0.0f;        // radians about y
        RkVec3 color{0.5f, 0.5f, 0.5f};
        RkVec3 glow{0, 0, 0};  // light of its own (linear, may exceed 1)
        RkVec3 velocity{0, 0, 0}; // world units per frame
        RkMatrix44 world, previous;
        cMaterialStandard* material = nullptr;
    };

    ~tHdrSet() override;
    void move() override;
    void draw(cDrawContext& context) override;

    // The dark set with its emitters; with `moving`, a bright box crossing the view.
    void build(cTrans::VertexDecl* declaration, bool moving);
    std::vector<Box> mBoxes;
    cTrans::VertexDecl* mpDeclaration = nullptr;
    bool mPaused = false; // boxes keep their places (and their previous ones)
};

enum class HdrScene { Empty, Set, MovingSet };

struct HdrStage {
    FakeFrameClock clock;
    sMain main{&clock};
    BuiltShaders built;
    sRender* render = nullptr;
    std::unique_ptr<sUnit> units;
    std::unique_ptr<sCamera> cameras;
    uFreeCamera* camera = nullptr;
    tHdrSet* set = nullptr;
    cTrans::VertexDecl* declaration = nullptr;

    // The engine on llvmpipe at `width` x `height` in HDR mode `hdrMode`, past its start-up
    // preparation, with the camera in viewport 0 and the scene (the set is null for Empty: only
    // the viewport's clear). False (with a test failure) when there is no OpenGL device.
    bool make(u32 width, u32 height, u32 hdrMode, HdrScene scene = HdrScene::Set);
    // The main loop's order: kick, unit moves, camera, draw phase, finish.
    void frames(u32 count);
    ~HdrStage();
};
