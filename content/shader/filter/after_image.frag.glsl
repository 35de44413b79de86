#version 450
// tLwFilterToneMapSub pass 3: the after-image, what stays in the eye of bright light: the bright
// image now, or the after-image of the frame before faded, whichever is brighter.

#include "shader/filter/common.glsl"

uniform sampler2D LinearSampler0; // the bright image
uniform sampler2D LinearSampler1; // the after-image so far
uniform vec4 gLwFilterParam0;     // x: sensitivity, y: what is left of the old one this frame

void main()
{
    vec3 now = texture(LinearSampler0, vTex).rgb * gLwFilterParam0.x;
    vec3 before = texture(LinearSampler1, vTex).rgb * gLwFilterParam0.y;
    rdColor0 = vec4(max(now, before), 1.0);
}
