#version 450
// tLwMaterialSky, vertex stage: the model's position (shader/material/model_position.glsl) and
// texture coordinate.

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
