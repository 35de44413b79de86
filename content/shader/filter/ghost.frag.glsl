#version 450
// tLwFilterToneMapSub pass 2: lens ghosts. Each ghost is the bright image scaled about the
// region's centre by gLwSampleScales[i].x (negative: mirrored through it), tinted by
// gLwSampleWeights[i] and faded by the ghost mask where it lands; the distortion spreads red
// outwards and blue inwards.

#include "shader/filter/common.glsl"

uniform sampler2D LinearSampler0; // the bright image
uniform sampler2D LinearSampler1; // the ghost mask
uniform vec4 gLwSampleScales[16];
uniform vec4 gLwSampleWeights[16];
uniform vec4 gLwFilterParam0; // x: distortion, y: ghosts

vec3 ghostAt(vec2 p, float distortion)
{
    float r = texture(LinearSampler0, inRegion(fromQuad(p * (1.0 + distortion) + 0.5))).r;
    float g = texture(LinearSampler0, inRegion(fromQuad(p + 0.5))).g;
    float b = texture(LinearSampler0, inRegion(fromQuad(p * (1.0 - distortion) + 0.5))).b;
    return vec3(r, g, b);
}

void main()
{
    vec2 q = vQuad - 0.5;
    int ghosts = int(gLwFilterParam0.y);
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 16; ++i) {
        if (i >= ghosts)
            break;
        vec2 p = q * gLwSampleScales[i].x;
        float mask = texture(LinearSampler1, p + 0.5).r;
        sum += ghostAt(p, gLwFilterParam0.x) * gLwSampleWeights[i].rgb * gLwSampleWeights[i].a * mask;
    }
    rdColor0 = vec4(sum, 1.0);
}
