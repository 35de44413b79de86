#version 450
// tLwFilterGaussianBlur pass 1: the blurred image laid over the frame: tinted, its alpha the
// strength times the mask (white where the blur shows), for the filter's blend.

#include "shader/filter/common.glsl"

uniform sampler2D LinearSampler0; // the blurred image
uniform sampler2D LinearSampler1; // the mask, over the region
uniform vec4 gLwFilterColor0;     // tint, strength in alpha
uniform vec4 gLwFilterParam1;     // x: 1 with a mask

void main()
{
    vec3 c = texture(LinearSampler0, vTex).rgb * gLwFilterColor0.rgb;
    float mask = gLwFilterParam1.x > 0.5 ? texture(LinearSampler1, vQuad).r : 1.0;
    rdColor0 = vec4(c, clamp(gLwFilterColor0.a * mask, 0.0, 1.0));
}
