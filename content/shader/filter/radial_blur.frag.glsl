#version 450
// tLwFilterRadialBlur: streaks out of a centre. The scene is sampled along the line from the
// centre through the pixel, from gLwFilterParam1.x to .x + .y of the distance (1 = the pixel),
// gLwFilterParam0.z samples; only light above the threshold streaks. The result, tinted, goes
// over the frame through the filter's blend with alpha = the colour's alpha times the fade.
//   gLwFilterParam0   centre (0..1 over the region), samples, region aspect (width / height)
//   gLwFilterParam1   blur start, blur width, bright threshold, fade

#include "shader/filter/common.glsl"

uniform sampler2D LinearSampler0;
uniform vec4 gLwFilterParam0;
uniform vec4 gLwFilterParam1;
uniform vec4 gLwFilterColor0;

void main()
{
    vec2 centre = gLwFilterParam0.xy;
    vec2 toPixel = vQuad - centre;
    int samples = int(gLwFilterParam0.z);
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 64; ++i) {
        if (i >= samples)
            break;
        float scale = gLwFilterParam1.x + gLwFilterParam1.y * (float(i) / max(float(samples - 1), 1.0));
        vec3 c = texture(LinearSampler0, inRegion(fromQuad(centre + toPixel * scale))).rgb;
        sum += max(c - gLwFilterParam1.z, 0.0);
    }
    sum /= float(max(samples, 1));
    rdColor0 = vec4(sum * gLwFilterColor0.rgb, clamp(gLwFilterColor0.a * gLwFilterParam1.w, 0.0, 1.0));
}
