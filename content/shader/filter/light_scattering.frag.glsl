#version 450
// tLwFilterLightScattering: sunlight scattered by air (Rayleigh, bluish, in every direction) and
// haze (Mie, white, forward), added along each view ray as far as the surface the ray meets, and
// the surface's own light thinned out over the same way.
//   gLwFilterParam0   Rayleigh coefficient (per unit of distance), Mie coefficient, Mie
//                     directionality g (-1..1), blend factor
//   gLwFilterParam1   the direction towards the sun (world), steps of the integral
//   gLwFilterColor0   sunlight colour and strength

#include "shader/filter/common.glsl"
#include "shader/filter/world.glsl"

uniform sampler2D LinearSampler0;
uniform sampler2D PointSampler0;
uniform vec4 gLwFilterDepth;
uniform vec4 gLwFilterParam0;
uniform vec4 gLwFilterParam1;
uniform vec4 gLwFilterColor0;

const vec3 kRayleighColour = vec3(0.28, 0.55, 1.0); // the 1 / wavelength^4 fall of red to blue

void main()
{
    vec3 surface = texture(LinearSampler0, vTex).rgb;
    float depth = decodeDepth(texture(PointSampler0, vTex));
    float distance = viewDistance(depth, gLwFilterDepth);
    vec3 near = worldAt(vQuad, 0.0), far = worldAt(vQuad, depth);
    vec3 view = normalize(far - near);
    float cosTheta = dot(view, normalize(gLwFilterParam1.xyz));
    float g = clamp(gLwFilterParam0.z, -0.99, 0.99);
    float rayleighPhase = 0.0597 * (1.0 + cosTheta * cosTheta);
    float miePhase = 0.0796 * (1.0 - g * g) / pow(1.0 + g * g - 2.0 * g * cosTheta, 1.5);
    vec3 beta = gLwFilterParam0.x * kRayleighColour + vec3(gLwFilterParam0.y);
    vec3 inScatter = (gLwFilterParam0.x * kRayleighColour * rayleighPhase + gLwFilterParam0.y * miePhase) *
                     gLwFilterColor0.rgb * gLwFilterColor0.a;
    // Light scattered in at each step, thinned on its way to the eye.
    int steps = int(gLwFilterParam1.w);
    float step = distance / float(max(steps, 1));
    vec3 added = vec3(0.0);
    for (int i = 0; i < 32; ++i) {
        if (i >= steps)
            break;
        float at = (float(i) + 0.5) * step;
        added += inScatter * exp(-beta * at) * step;
    }
    vec3 c = surface * exp(-beta * distance) + added;
    rdColor0 = vec4(mix(surface, c, clamp(gLwFilterParam0.w, 0.0, 1.0)), 1.0);
}
