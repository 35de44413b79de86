#version 450
// tLwFilterColorCorrect: colour changes of the frame by "Mode":
//   Hsv       hue turned by gLwFilterParam0.x (turns), saturation and value moved by .y and .z
//   Curve     each channel through LinearSampler1's matching channel (a 256 x 1 tone curve)
//   Space     the colour times gLwFilterMatrix (rows: red, green, blue out; w adds)
//   Levels    input black, white, gamma in gLwFilterParam0.xyz; output black, white in Param1.xy
//   Contrast  around mid grey by gLwFilterParam0.x
//   Correct   gLwFilterMatrix, then the curve of LinearSampler1 (gamma and channel curves),
//             then LinearSampler2 when gLwFilterParam0.x is 1 (a tone-map texture of the user)

#include "shader/filter/common.glsl"

uniform sampler2D LinearSampler0;
#if Mode == Mode_Curve || Mode == Mode_Correct
uniform sampler2D LinearSampler1;
#endif
#if Mode == Mode_Correct
uniform sampler2D LinearSampler2;
#endif
#if Mode == Mode_Space || Mode == Mode_Correct
uniform mat4 gLwFilterMatrix;
#endif
#if Mode == Mode_Hsv || Mode == Mode_Levels || Mode == Mode_Contrast || Mode == Mode_Correct
uniform vec4 gLwFilterParam0;
#endif
#if Mode == Mode_Levels
uniform vec4 gLwFilterParam1;
#endif

vec3 rgbToHsv(vec3 c)
{
    vec4 k = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = c.g < c.b ? vec4(c.bg, k.wz) : vec4(c.gb, k.xy);
    vec4 q = c.r < p.x ? vec4(p.xyw, c.r) : vec4(c.r, p.yzx);
    float d = q.x - min(q.w, q.y);
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + 1e-10)), d / (q.x + 1e-10), q.x);
}

vec3 hsvToRgb(vec3 c)
{
    vec3 p = abs(fract(c.xxx + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
    return c.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), c.y);
}

float lookup(sampler2D curve, float v, int channel)
{
    return texture(curve, vec2(clamp(v, 0.0, 1.0) * (255.0 / 256.0) + 0.5 / 256.0, 0.5))[channel];
}

vec3 curve(sampler2D s, vec3 c)
{
    return vec3(lookup(s, c.r, 0), lookup(s, c.g, 1), lookup(s, c.b, 2));
}

void main()
{
    vec4 texel = texture(LinearSampler0, vTex);
    vec3 c = texel.rgb;
#if Mode == Mode_Hsv
    vec3 hsv = rgbToHsv(max(c, 0.0));
    hsv.x = fract(hsv.x + gLwFilterParam0.x);
    hsv.y = clamp(hsv.y + gLwFilterParam0.y, 0.0, 1.0);
    hsv.z = max(hsv.z + gLwFilterParam0.z, 0.0);
    c = hsvToRgb(hsv);
#elif Mode == Mode_Curve
    c = curve(LinearSampler1, c);
#elif Mode == Mode_Space
    c = (vec4(c, 1.0) * gLwFilterMatrix).rgb;
#elif Mode == Mode_Levels
    vec3 t = clamp((c - gLwFilterParam0.x) / max(gLwFilterParam0.y - gLwFilterParam0.x, 1e-4), 0.0, 1.0);
    t = pow(t, vec3(1.0 / max(gLwFilterParam0.z, 1e-3)));
    c = mix(vec3(gLwFilterParam1.x), vec3(gLwFilterParam1.y), t);
#elif Mode == Mode_Contrast
    c = (c - 0.5) * gLwFilterParam0.x + 0.5;
#else
    c = (vec4(c, 1.0) * gLwFilterMatrix).rgb;
    c = curve(LinearSampler1, c);
    if (gLwFilterParam0.x > 0.5)
        c = curve(LinearSampler2, c);
#endif
    rdColor0 = vec4(max(c, 0.0), texel.a);
}
