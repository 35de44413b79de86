#version 450
// tLwAvgLogCopy pass 0: the log luminance of the quarter scene image, the mean of the 2 x 2
// texels each pixel covers (the luminance of each in the scene's linear light).

#include "shader/filter/common.glsl"
#include "shader/filter/log_encode.glsl"

uniform sampler2D PointSampler0;   // the quarter scene image
uniform vec4 gLwSampleOffsets[16]; // the four texels around the pixel's centre
uniform vec4 gLwToneMapRange;      // y: what a stored 1 stands for

void main()
{
    float range = gLwToneMapRange.y > 0.0 ? gLwToneMapRange.y : 1.0;
    float sum = 0.0;
    for (int i = 0; i < 4; ++i) {
        vec3 c = texture(PointSampler0, inRegion(vTex + gLwSampleOffsets[i].xy)).rgb * range;
        sum += log2(max(luminance(c), 1.0 / 65536.0));
    }
    rdColor0 = encodeLog(sum * 0.25);
}
