#version 450
// tLwFilterBloom pass 1: the bloom levels (each half the size of the one before) added with
// their weights, tinted; drawn over the frame with additive blending.

#include "shader/filter/common.glsl"

uniform sampler2D LinearSampler0;
uniform sampler2D LinearSampler1;
uniform sampler2D LinearSampler2;
uniform sampler2D LinearSampler3;
uniform sampler2D LinearSampler4;
uniform sampler2D LinearSampler5;
uniform sampler2D LinearSampler6;
uniform vec4 gLwFilterParam1; // weights of levels 0-3
uniform vec4 gLwFilterParam2; // weights of levels 4-6
uniform vec4 gLwFilterColor0; // tint, strength in alpha

void main()
{
    vec3 c = texture(LinearSampler0, vTex).rgb * gLwFilterParam1.x;
    c += texture(LinearSampler1, vTex).rgb * gLwFilterParam1.y;
    c += texture(LinearSampler2, vTex).rgb * gLwFilterParam1.z;
    c += texture(LinearSampler3, vTex).rgb * gLwFilterParam1.w;
    c += texture(LinearSampler4, vTex).rgb * gLwFilterParam2.x;
    c += texture(LinearSampler5, vTex).rgb * gLwFilterParam2.y;
    c += texture(LinearSampler6, vTex).rgb * gLwFilterParam2.z;
    rdColor0 = vec4(c * gLwFilterColor0.rgb * gLwFilterColor0.a, 1.0);
}
