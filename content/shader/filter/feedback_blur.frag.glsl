#version 450
// tLwFilterFeedbackBlur: the frame mixed with the picture before it, zoomed about a centre, so
// bright motion leaves a trail that flows outwards.
//   gLwFilterParam0   centre (0..1 over the region), zoom of the old picture (1 - blur width),
//                     how much of the old picture stays (alpha)

#include "shader/filter/common.glsl"

uniform sampler2D LinearSampler0; // the frame
uniform sampler2D LinearSampler1; // the picture before
uniform vec4 gLwFilterParam0;

void main()
{
    vec3 now = texture(LinearSampler0, vTex).rgb;
    vec2 q = gLwFilterParam0.xy + (vQuad - gLwFilterParam0.xy) * gLwFilterParam0.z;
    vec3 before = texture(LinearSampler1, inRegion(fromQuad(q))).rgb;
    rdColor0 = vec4(mix(now, max(now, before), clamp(gLwFilterParam0.w, 0.0, 1.0)), 1.0);
}
