#version 450
// tLwMaterialZPass, vertex stage: the position exactly as the material drawing computes it, and
// the texture coordinate cut-out materials clip by. tLwMaterialSky draws with it too.

#include "shader/material/model_position.glsl"

uniform mat4 gLwViewProj;

layout(location = 9) in vec2 inTex;

layout(location = 0) out vec2 vTex;

void main()
{
    mat3x4 world;
    vec3 position = worldPosition(world);
    vTex = inTex;
    gl_Position = vec4(position, 1.0) * gLwViewProj;
}
