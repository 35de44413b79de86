#pragma once
// For the model unit's drawing tests: a render system on the null device over the built data
// (the shader archive and the generated models), one viewport whose scene kind and camera the
// test chooses, and the draws of a recorded frame read back in replay order with their
// technique, key, state words, geometry, and the model primitive and material each one draws.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/fake_frame_clock.h"
#include "foundation/main_system.h"
#include "model/model_resource.h"
#include "model/model_unit.h"
#include "render/built_shaders_testing.h"
#include "render/commands/trans_camera.h"
#include "render/commands/trans_records.h"
#include "render/render_viewports.h"
#include "scene/unit_handle.h"
#include "scene/unit_system.h"

class sRender;

struct ModelDraw {
    std::string technique; // the name of the technique the shaders came from
    u32 variation = 0;     // the skinning switch's value (the first switch)
    u32 pass = 0, priority = 0;
    u32 blend = 0, drawState = 0;
    s32 baseVertex = 0;
    u32 startIndex = 0, primitiveCount = 0;
    bool clipped = false;
    f32 plane[4] = {};
    s32 primitive = -1, material = -1; // of the model whose strip starts at startIndex
    const TransDrawRecord* record = nullptr;
    const sShader* shaders = nullptr;

    // The value the draw hands the named parameter (null data: the draw's shaders read none).
    TransParamValue value(const char* name) const;
    // A float4 parameter's value; zeros when the draw has none.
    RkVec4 float4(const char* name) const;
};

// The viewport the stage draws: the whole render size, the test's camera and scene kind.
struct ModelDrawView : RenderViewports {
    TransCamera camera;
    u32 kind = 1;
    bool active(u32 index) const override { return index == 0; }
    u32 scene(u32) const override { return 0; }
    void setup(u32 index, cTrans& trans) override;
    bool screenRegion(u32 index, RdRect* region) const override;
    u32 blankColor() const override { return 0xFF000000; }
};

class ModelDrawStage {
public:
    ModelDrawStage();
    ~ModelDrawStage();

    // A unit of class T showing the built model `path` (under nativePC, without its suffix) at
    // the origin, drawn in every scene kind; null (with a failure) when the model is missing.
    template <class T> T* add(const char* path)
    {
        rModel* model = load(path);
        if (!model)
            return nullptr;
        T* unit = new T();
        unit->setModel(model);
        place(unit);
        return unit;
    }
    // Looks from `eye` at `target` (a 40 degree field of view, 4:3).
    void look(const RkVec3& eye, const RkVec3& target);
    // Moves the units and records one frame in this scene kind; its draws in replay order.
    std::vector<ModelDraw> frame(u32 sceneKind = 1);
    // The draws of `technique` only.
    static std::vector<ModelDraw> only(const std::vector<ModelDraw>& draws, const char* technique);

    BuiltShaders built;

private:
    rModel* load(const char* path);
    void place(uModel* unit);
    std::vector<ModelDraw> readBack() const;

    FakeFrameClock mClock;
    std::unique_ptr<sMain> mMain;
    sRender* mRender = nullptr;
    std::unique_ptr<sUnit> mUnits;
    ModelDrawView mView;
    std::vector<rModel*> mModels;
    std::vector<cUnitHandle> mShown; // units may go before the stage
};
