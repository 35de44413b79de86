#pragma once
// Placeholders for the shader system's screen clear and screen copy techniques, which the
// render system draws the frame's last steps with: a quad over the viewport in one colour, and
// a quad that copies a texture into the viewport. They stand in until the shader system loads
// the real techniques; their GLSL follows render/shader_interface.h.
#include "render/trans_buffers.h"
#include "render/trans_sampler_state.h"
#include "render/trans_technique.h"

// Parameter slots the placeholders read (the top of the table, clear of the shader system's
// own registrations) and their sampler-state slots.
enum : u32 {
    GL_SCREEN_PARAM_HALF_PIXEL = 509, // float4: half a destination pixel in texture units (x, y)
    GL_SCREEN_PARAM_COLOR = 510,      // float4: the clear colour (r, g, b, a)
    GL_SCREEN_PARAM_SOURCE = 511,     // sampler: the texture to copy
    GL_SCREEN_SAMPLER_LINEAR = 0,
    GL_SCREEN_SAMPLER_SLOTS = 1,
};

struct GlScreenTechniques {
    cTrans::Technique* clear = nullptr;
    cTrans::Technique* copy = nullptr;
    cTrans::VertexDecl* declaration = nullptr;
    cTrans::VertexBuffer* quad = nullptr; // four corners, top left first, as a strip
    TransSamplerState samplers[GL_SCREEN_SAMPLER_SLOTS];

    GlScreenTechniques() = default;
    ~GlScreenTechniques() { release(); }
    GlScreenTechniques(const GlScreenTechniques&) = delete;
    GlScreenTechniques& operator=(const GlScreenTechniques&) = delete;

    // False when an element could not be made (a full list).
    bool make(TransElementRegistry& registry);
    void release();
    // The quad, drawn as a triangle strip of two triangles.
    cTrans::Geometry geometry() const;
};
