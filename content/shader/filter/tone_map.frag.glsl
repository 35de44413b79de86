#version 450
// tLwFilterToneMap: the scene in linear light, exposed, compressed ("Map": Reinhard with a white
// point, or Linear), optionally shifted towards blue in the dark, with the glare stages added,
// through the display response.

#include "shader/filter/common.glsl"

uniform sampler2D LinearSampler0; // the scene
uniform sampler2D LinearSampler4; // the display response, 256 x 1
uniform vec4 gLwFilterParam0;     // exposure, 1 / white^2, what a stored 1 stands for, response on (1)
#if Glare == Glare_On
uniform sampler2D LinearSampler1; // bloom
uniform sampler2D LinearSampler2; // star
uniform sampler2D LinearSampler3; // ghost
uniform sampler2D LinearSampler5; // after-image
uniform vec4 gLwFilterParam1;     // bloom, star, ghost and after-image strengths
uniform vec4 gLwFilterColor0;     // bloom colour
uniform vec4 gLwFilterColor1;     // star colour
uniform vec4 gLwFilterColor2;     // ghost colour
#endif
#if Blue == Blue_Shift
uniform vec4 gLwFilterParam2; // strength, luminance below which it starts, the viewport's luminance (>= 0) or per pixel (< 0)
#endif

float respond(float v)
{
    return texture(LinearSampler4, vec2(clamp(v, 0.0, 1.0) * (255.0 / 256.0) + 0.5 / 256.0, 0.5)).r;
}

void main()
{
    vec3 c = texture(LinearSampler0, vTex).rgb * gLwFilterParam0.z * gLwFilterParam0.x;
    float l = luminance(c);
#if Blue == Blue_Shift
    // Night vision: little colour, a cold cast.
    float at = gLwFilterParam2.z >= 0.0 ? gLwFilterParam2.z : l;
    float s = gLwFilterParam2.x * clamp(1.0 - at / max(gLwFilterParam2.y, 1e-4), 0.0, 1.0);
    c = mix(c, l * vec3(0.80, 0.92, 1.35), s);
#endif
#if Map == Map_Reinhard
    float d = l * (1.0 + l * gLwFilterParam0.y) / (1.0 + l);
    c *= l > 1e-7 ? d / l : 0.0;
#endif
#if Glare == Glare_On
    c += texture(LinearSampler1, vTex).rgb * gLwFilterColor0.rgb * gLwFilterParam1.x;
    c += texture(LinearSampler2, vTex).rgb * gLwFilterColor1.rgb * gLwFilterParam1.y;
    c += texture(LinearSampler3, vTex).rgb * gLwFilterColor2.rgb * gLwFilterParam1.z;
    c += texture(LinearSampler5, vTex).rgb * gLwFilterParam1.w;
#endif
    if (gLwFilterParam0.w > 0.5)
        c = vec3(respond(c.r), respond(c.g), respond(c.b));
    rdColor0 = vec4(clamp(c, 0.0, 1.0), 1.0);
}
