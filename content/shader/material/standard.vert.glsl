#version 450
// tLwMaterialStandard, vertex stage. Positions and normals are object-space floats; the simple
// lights are lit here.

#include "shader/material/simple_lights.glsl"
#include "shader/material/skinning.glsl"

uniform mat4 gLwViewProj;
uniform mat4 gLwViewI; // its translation row is the camera position
uniform vec4 gLwFogParam; // distance fog start, end, 1 / (end - start)

layout(location = 0) in vec4 inPosition;
layout(location = 4) in vec3 inNormal;
#if Bump == Bump_NormalMap
layout(location = 5) in vec4 inTangent; // w: the bitangent's sign
#endif
layout(location = 9) in vec2 inTex;

layout(location = 0) out vec3 vToEye;
layout(location = 1) out vec3 vWorldPos;
layout(location = 2) out vec3 vNormal;
layout(location = 3) out vec2 vTex;
layout(location = 4) out vec4 vTangent;
layout(location = 5) out float vFog;
layout(location = 6) out vec3 vSimpleLight;

void main()
{
    mat3x4 world = objectToWorld();
    vec3 position = vec4(inPosition.xyz, 1.0) * world;
    vWorldPos = position;
    vNormal = vec4(inNormal, 0.0) * world;
    vSimpleLight = simpleLights(position, normalize(vNormal));
#if Bump == Bump_NormalMap
    vTangent = vec4(vec4(inTangent.xyz, 0.0) * world, inTangent.w);
#else
    vTangent = vec4(0.0);
#endif
    vTex = inTex;
    vec3 eye = vec3(gLwViewI[0].w, gLwViewI[1].w, gLwViewI[2].w);
    vToEye = eye - position;
    vFog = clamp((length(vToEye) - gLwFogParam.x) * gLwFogParam.z, 0.0, 1.0);
    gl_Position = vec4(position, 1.0) * gLwViewProj;
}
