#version 450
// tLwFilterToneMapSub pass 0: the bright pass of a glare stage, into a quarter image. The mean
// of four taps (the 4 x 4 texels a pixel covers) times gLwFilterParam0.x; what lies above the
// threshold, compressed: b / (offset + b), so the stage images stay within 0..1.

#include "shader/filter/common.glsl"

uniform sampler2D LinearSampler0;
uniform vec4 gLwSampleOffsets[16];
uniform vec4 gLwFilterParam0; // x: scale to exposed linear light, w: luminance threshold
uniform float gLwBrightPassThreshold;
uniform float gLwBrightPassOffset;

void main()
{
    vec3 c = vec3(0.0);
    for (int i = 0; i < 4; ++i)
        c += texture(LinearSampler0, inRegion(vTex + gLwSampleOffsets[i].xy)).rgb;
    c *= 0.25 * gLwFilterParam0.x;
    float l = luminance(c);
    c *= smoothstep(gLwFilterParam0.w, gLwFilterParam0.w * 1.25 + 1e-4, l);
    vec3 b = max(c - gLwBrightPassThreshold, 0.0);
    rdColor0 = vec4(b / max(gLwBrightPassOffset + b, 1e-4), 1.0);
}
