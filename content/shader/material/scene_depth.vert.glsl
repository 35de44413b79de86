#version 450
// tLwMaterialZPass, vertex stage: the position as the standard material places it.

#include "shader/material/skinning.glsl"

uniform mat4 gLwViewProj;

layout(location = 0) in vec4 inPosition;

void main()
{
    vec3 position = vec4(inPosition.xyz, 1.0) * objectToWorld();
    gl_Position = vec4(position, 1.0) * gLwViewProj;
}
