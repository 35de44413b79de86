#version 450
// tLwFilterDOF pass 1: the blur of the small image, gathered over a disc of taps:
// gLwSampleOffsets[i].xy the tap's offset at the largest blur (texture units), .zw its place on
// the unit disc; gLwFilterParam3.x taps. A tap adds to the pixel when its own blur reaches that
// far; a tap behind the pixel only when the pixel's blur reaches it too, so a sharp foreground
// never takes in the background. With "Shape" Diaphragm the taps are weighted by the diaphragm
// texture where they lie on the disc. Alpha carries the largest foreground blur that reaches
// the pixel, so near blur spreads over what lies behind it.

#include "shader/filter/common.glsl"

uniform sampler2D LinearSampler0;
uniform vec4 gLwSampleOffsets[16];
uniform vec4 gLwFilterParam3; // x: taps
#if Shape == Shape_Diaphragm
uniform sampler2D LinearSampler1;
#endif

float covers(float blur, float distance)
{
    return clamp((blur - distance) * 4.0 + 1.0, 0.0, 1.0);
}

void main()
{
    vec4 centre = texture(LinearSampler0, vTex);
    float centreCoc = centre.a * 2.0 - 1.0;
    int taps = int(gLwFilterParam3.x);
    vec3 sum = centre.rgb;
    float weight = 1.0;
    float nearBlur = max(-centreCoc, 0.0);
    for (int i = 0; i < 16; ++i) {
        if (i >= taps)
            break;
        vec4 tap = texture(LinearSampler0, inRegion(vTex + gLwSampleOffsets[i].xy));
        float coc = tap.a * 2.0 - 1.0;
        float distance = length(gLwSampleOffsets[i].zw);
        float w = covers(abs(coc), distance);
        if (coc > centreCoc + 0.05)
            w *= covers(abs(centreCoc), distance);
#if Shape == Shape_Diaphragm
        w *= texture(LinearSampler1, gLwSampleOffsets[i].zw * 0.5 + 0.5).r;
#endif
        sum += tap.rgb * w;
        weight += w;
        if (coc < 0.0)
            nearBlur = max(nearBlur, -coc * covers(-coc, distance));
    }
    rdColor0 = vec4(sum / weight, nearBlur);
}
