#version 450
// tLwFilterBloom pass 0: what lies above the threshold, at half the size: the mean of four taps
// (the 2 x 2 texels a pixel covers when they are offset by half a texel) minus the threshold,
// in the scene's stored units.

#include "shader/filter/common.glsl"

uniform sampler2D LinearSampler0;
uniform vec4 gLwSampleOffsets[16];
uniform float gLwBrightPassThreshold;

void main()
{
    vec3 c = vec3(0.0);
    for (int i = 0; i < 4; ++i)
        c += texture(LinearSampler0, inRegion(vTex + gLwSampleOffsets[i].xy)).rgb;
    c *= 0.25;
    float l = luminance(c);
    // Above the threshold by luminance, keeping the colour.
    c *= max(l - gLwBrightPassThreshold, 0.0) / max(l, 1e-5);
    rdColor0 = vec4(c, 1.0);
}
