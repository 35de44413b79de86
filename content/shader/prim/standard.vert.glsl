#version 450
// tLwPrimStandard, vertex stage: world or virtual-screen positions, colour, fades.

uniform mat4 gLwViewProj;
uniform vec4 ViewZ;
uniform vec4 InvViewportSize;
uniform vec4 gLwPrimType0;
uniform vec4 gLwPrimType1;
uniform vec4 DepthBlend;
uniform vec4 gLwFogParam;

layout(location = 0) in vec4 inPosition;
layout(location = 7) in vec4 inColor;
layout(location = 9) in vec4 inTex;
layout(location = 10) in vec4 inExtra;

layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vTex;
layout(location = 2) out float vDepth;
layout(location = 3) out float vFog;
layout(location = 4) out vec4 vExtra;
layout(location = 5) out vec2 vParallax;

void main()
{
    vColor = inColor;
    vTex = inTex.xy + gLwPrimType1.xy;
    vExtra = inExtra / 255.0;
#if Space == Space_Screen
    // Virtual-screen pixels to the viewport; pixel edges, so a quad covers whole pixels.
    vec2 p = inPosition.xy * gLwPrimType0.xy + gLwPrimType0.zw - 0.5;
    gl_Position = vec4(p.x * 2.0 * InvViewportSize.x - 1.0, 1.0 - p.y * 2.0 * InvViewportSize.y, inPosition.z, 1.0);
    vDepth = 0.0;
    vFog = 0.0;
    vParallax = vec2(0.0);
#else
    vec4 world = vec4(inPosition.xyz, 1.0);
    gl_Position = world * gLwViewProj;
    vDepth = dot(world, ViewZ);
    vFog = clamp((vDepth - gLwFogParam.x) * gLwFogParam.z, 0.0, 1.0);
    // Fade in near the camera and out far away; an empty range fades nothing.
    float nearFade = DepthBlend.y > 0.0 ? clamp((vDepth - DepthBlend.x) * DepthBlend.y, 0.0, 1.0) : 1.0;
    float farFade = DepthBlend.w > 0.0 ? 1.0 - clamp((vDepth - DepthBlend.z) * DepthBlend.w, 0.0, 1.0) : 1.0;
    vColor.a *= nearFade * farFade;
    // Where the eye looks through the primitive, for camera-facing parallax.
    vParallax = gl_Position.xy / max(gl_Position.w, 1e-4);
#endif
}
