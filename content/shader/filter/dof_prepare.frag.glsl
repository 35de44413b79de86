#version 450
// tLwFilterDOF pass 0: the scene at the blur image's size (the mean of four taps) with the
// circle of confusion of the nearest of the depths it covers in alpha (0.5 in focus).

#include "shader/filter/common.glsl"
#include "shader/filter/dof.glsl"

uniform sampler2D LinearSampler0; // the scene
uniform sampler2D PointSampler0;  // the depth image
uniform vec4 gLwSampleOffsets[16];

void main()
{
    vec3 c = vec3(0.0);
    float nearest = 1.0;
    for (int i = 0; i < 4; ++i) {
        vec2 uv = inRegion(vTex + gLwSampleOffsets[i].xy);
        c += texture(LinearSampler0, uv).rgb;
        nearest = min(nearest, decodeDepth(texture(PointSampler0, uv)));
    }
    rdColor0 = vec4(c * 0.25, circleOfConfusion(nearest) * 0.5 + 0.5);
}
