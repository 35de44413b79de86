#version 450
// tLwMaterialVelocity, vertex stage: where a rigid surface is now and where it was a frame ago,
// both through their own frame's world and camera.

uniform mat3x4 gLwWorld;
uniform mat3x4 gLwPrevWorld;
uniform mat4 gLwViewProj;
uniform mat4 gLwPrevViewProj;

layout(location = 0) in vec4 inPosition;
layout(location = 0) out vec4 vNow;
layout(location = 1) out vec4 vBefore;

void main()
{
    vec4 p = vec4(inPosition.xyz, 1.0);
    vNow = vec4(p * gLwWorld, 1.0) * gLwViewProj;
    vBefore = vec4(p * gLwPrevWorld, 1.0) * gLwPrevViewProj;
    gl_Position = vNow;
}
