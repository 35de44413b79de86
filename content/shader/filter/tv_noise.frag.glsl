#version 450
// tLwFilterTVNoise: an old television. Snow, scan lines, a flicker of the whole picture, blank
// lines rolling down, and lines thrown sideways when the picture loses its sync.
//   gLwFilterParam0   time (s), snow strength, snow speed, snow grain (pixels)
//   gLwFilterParam1   scan line height (pixels), scan line darkness, flicker strength, flicker rate (Hz)
//   gLwFilterParam2   blank band height (0..1), blank band speed, blank band darkness, region height (pixels)
//   gLwFilterParam3   sync shift (0..1 of the width), sync band count, sync speed, jitter of every line

#include "shader/filter/common.glsl"

uniform sampler2D LinearSampler0;
uniform vec4 gLwFilterParam0;
uniform vec4 gLwFilterParam1;
uniform vec4 gLwFilterParam2;
uniform vec4 gLwFilterParam3;

void main()
{
    float time = gLwFilterParam0.x;
    vec2 q = vQuad;
    float line = floor(q.y * gLwFilterParam2.w);
    // Sync: bands of lines thrown sideways, plus a small jitter of every line.
    float band = sin((q.y * gLwFilterParam3.y + time * gLwFilterParam3.z) * 6.2831853);
    float shift = gLwFilterParam3.x * pow(max(band, 0.0), 8.0) * (hash12(vec2(line, floor(time * 30.0))) - 0.5) * 2.0;
    shift += gLwFilterParam3.w * (hash12(vec2(floor(time * 60.0), line)) - 0.5);
    vec3 c = texture(LinearSampler0, inRegion(fromQuad(vec2(q.x + shift, q.y)))).rgb;
    // Snow.
    vec2 grain = floor(gl_FragCoord.xy / max(gLwFilterParam0.w, 1.0));
    float snow = hash12(grain + floor(time * gLwFilterParam0.z) * vec2(17.0, 59.0));
    c = mix(c, vec3(snow), clamp(gLwFilterParam0.y, 0.0, 1.0));
    // Scan lines.
    float scan = 0.5 + 0.5 * cos(gl_FragCoord.y * 6.2831853 / max(gLwFilterParam1.x, 1.0));
    c *= 1.0 - gLwFilterParam1.y * scan;
    // Flicker.
    c *= 1.0 - gLwFilterParam1.z * (0.5 + 0.5 * sin(time * gLwFilterParam1.w * 6.2831853));
    // A blank band rolling down.
    float at = fract(q.y - time * gLwFilterParam2.y);
    c *= 1.0 - gLwFilterParam2.z * (1.0 - smoothstep(0.0, max(gLwFilterParam2.x, 1e-4), at));
    rdColor0 = vec4(max(c, 0.0), 1.0);
}
