#pragma once
// For the picture tests of lit surfaces: a 2 x 2 quad drawn through a standard material with a
// checker texture, tilted back about x, and the light it is lit by, the way the program draws
// one. The quad's unit, its material and its vertex layout come from LitSurface::make.
#include "foundation/fake_frame_clock.h"
#include "foundation/main_system.h"
#include "render/built_shaders_testing.h"
#include "render/commands/trans.h"
#include "render/materials/material.h"
#include "scene/unit.h"

class rTexture;
class sRender;

// A value for a parameter of whatever kind the shader system registered it with.
void setLitParameter(cTrans& trans, const char* name, const f32* vectors, u32 count);
// An ambient term and one point light up and to the right of the quad.
void setLitSurfaceLights(cTrans& trans);

class tLitQuad : public cUnit {
    RK_CLASS(tLitQuad)

public:
    void draw(cDrawContext& context) override;

    cMaterial* mpMaterial = nullptr;
    cTrans::VertexDecl* mpDeclaration = nullptr;
    bool mLights = false; // sets the lights itself (no viewport of the test does)
};

struct LitSurface {
    rTexture* texture = nullptr;
    cMaterial* material = nullptr;
    cTrans::VertexDecl* declaration = nullptr;

    // The checker texture, the material and the vertex layout, on the render system's device.
    void make(sRender& render);
    // A drawable quad unit with them, for scenes 0 to 3.
    tLitQuad* quad() const;
    // Textures go before the device they were made on.
    void release(BuiltShaders& built);
};

// The engine around a picture of the lit surface: the main system, the built shaders, a render
// system (320 x 180 unless asked otherwise) on llvmpipe past its start-up preparation, and the
// surface on its device. Units drawing the surface go before the stage does.
struct LitSurfaceStage {
    FakeFrameClock clock;
    sMain main{&clock};
    BuiltShaders built;
    sRender* render = nullptr;
    LitSurface surface;

    // False (with a test failure) when there is no OpenGL device.
    bool make(u32 width = 320, u32 height = 180);
    ~LitSurfaceStage();
};
