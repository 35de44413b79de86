#version 450
// tLwAvgLogCopy pass 1: the mean of encoded log luminances, gLwFilterParam0.x of them around
// the pixel's centre.

#include "shader/filter/common.glsl"
#include "shader/filter/log_encode.glsl"

uniform sampler2D PointSampler0;
uniform vec4 gLwSampleOffsets[16];
uniform vec4 gLwFilterParam0; // x: taps

void main()
{
    int taps = int(gLwFilterParam0.x);
    float sum = 0.0;
    for (int i = 0; i < 16; ++i) {
        if (i >= taps)
            break;
        sum += decodeLog(texture(PointSampler0, inRegion(vTex + gLwSampleOffsets[i].xy)));
    }
    rdColor0 = encodeLog(sum / float(max(taps, 1)));
}
