#version 450
// Weighted taps: the sum of gLwFilterParam0.x samples of LinearSampler0 at the pixel's
// coordinate plus gLwSampleOffsets[i].xy, each times gLwSampleWeights[i]. Reductions, blurs and
// star lines are all made of it.

#include "shader/filter/common.glsl"

uniform sampler2D LinearSampler0;
uniform vec4 gLwSampleOffsets[16];
uniform vec4 gLwSampleWeights[16];
uniform vec4 gLwFilterParam0; // x: taps

void main()
{
    int taps = int(gLwFilterParam0.x);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 16; ++i) {
        if (i >= taps)
            break;
        sum += texture(LinearSampler0, inRegion(vTex + gLwSampleOffsets[i].xy)) * gLwSampleWeights[i];
    }
    rdColor0 = sum;
}
