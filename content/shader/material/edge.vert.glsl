#version 450
// tLwMaterialEdge, vertex stage: the model's position (shader/material/model_position.glsl)
// pushed out along its normal by the outline's width.

#include "shader/material/model_position.glsl"

uniform mat4 gLwViewProj;
uniform mat4 gLwViewI;      // its translation row is the camera position
uniform vec4 gLwEdgeParam;  // x width, y 1: kept on screen

layout(location = 4) in vec4 inNormal;

void main()
{
    mat3x4 world;
    vec3 position = worldPosition(world);
    vec3 normal = vec4(unpackDirection(inNormal.xyz), 0.0) * world;
    float len = length(normal);
    normal = len > 0.0 ? normal / len : vec3(0.0);
    float width = gLwEdgeParam.x;
    if (gLwEdgeParam.y > 0.5) {
        vec3 eye = vec3(gLwViewI[0].w, gLwViewI[1].w, gLwViewI[2].w);
        width *= length(eye - position);
    }
    gl_Position = vec4(position + normal * width, 1.0) * gLwViewProj;
}
