#version 450
// tLwFilterStandard pass 0, by "Effect":
//   FishEye     the frame bent as through a wide lens, gLwFilterParam0.x the curvature
//   CrossFade   the frame mixed with another picture (LinearSampler1) by gLwFilterParam0.x
//   Glow        streaks from bright light along gLwFilterParam1.xy (texture units per tap,
//               gLwFilterParam0.w taps): threshold gLwFilterParam0.x, offset .y, strength .z,
//               tinted by gLwFilterColor0; added to the frame

#include "shader/filter/common.glsl"

uniform sampler2D LinearSampler0;
uniform vec4 gLwFilterParam0;
#if Effect == Effect_CrossFade
uniform sampler2D LinearSampler1;
#endif
#if Effect == Effect_Glow
uniform vec4 gLwFilterParam1;
uniform vec4 gLwFilterColor0;
#endif

void main()
{
#if Effect == Effect_FishEye
    vec2 p = vQuad * 2.0 - 1.0;
    float r2 = dot(p, p);
    float k = gLwFilterParam0.x;
    // Barrel distortion, scaled so the corners stay in the picture.
    vec2 bent = p * (1.0 + k * r2) / (1.0 + k * 2.0 * step(0.0, k));
    vec3 c = texture(LinearSampler0, inRegion(fromQuad(bent * 0.5 + 0.5))).rgb;
    rdColor0 = vec4(c, 1.0);
#elif Effect == Effect_CrossFade
    vec3 a = texture(LinearSampler0, vTex).rgb;
    vec3 b = texture(LinearSampler1, vTex).rgb;
    rdColor0 = vec4(mix(a, b, clamp(gLwFilterParam0.x, 0.0, 1.0)), 1.0);
#else
    int taps = int(gLwFilterParam0.w);
    vec3 sum = vec3(0.0);
    float weight = 0.0;
    for (int i = 0; i < 32; ++i) {
        if (i >= taps)
            break;
        float fade = 1.0 - float(i) / float(max(taps, 1));
        vec3 c = texture(LinearSampler0, inRegion(vTex - gLwFilterParam1.xy * float(i))).rgb;
        vec3 b = max(c - gLwFilterParam0.x, 0.0);
        sum += b / max(gLwFilterParam0.y + b, 1e-4) * fade;
        weight += fade;
    }
    rdColor0 = vec4(sum / max(weight, 1e-4) * gLwFilterColor0.rgb * gLwFilterParam0.z, 1.0);
#endif
}
