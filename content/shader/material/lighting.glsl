// Per-pixel lights and the ambient term of the standard material, as the light system chooses
// them for each model (model/light_selection.h).
//
// gLwLightParam, four registers per light, each switched on by its gLwLightEnable boolean:
//   position, range start;  colour, 1 / (end - start);  the direction it shines, cos(cone / 2);
//   the cone edge's scale 1 / (cos((cone - spread) / 2) - cos(cone / 2)).
// Infinite lights stand far out towards where they come from and never fade.
// gLwSHc: the ambient term's spherical harmonics, packed as the diffuse response of a normal n:
//   per channel dot(register, (n, 1)) + dot(register + 3, n.xyzz * n.yzzx), plus register 6
//   times n.x * n.x - n.y * n.y.
// The first per-pixel light is dimmed by the shadow maps the model receives (shadow.glsl).

#include "shader/material/light_falloff.glsl"
#include "shader/material/shadow.glsl"

uniform vec4 gLwLightParam[16];
uniform bool gLwLightEnable0;
uniform bool gLwLightEnable1;
uniform bool gLwLightEnable2;
uniform bool gLwLightEnable3;
uniform vec4 gLwSHc[7];
uniform vec4 gLwAmbientColor;
// The material's highlight: its strength, its power, and a Fresnel term
// bias + factor x (1 - n . v)^5 that scales it.
uniform float gLwSpecularFactor;
uniform float gLwSpecularPow;
uniform float gLwFresnelFactor;
uniform float gLwFresnelBias;

vec3 ambientLight(vec3 n)
{
    vec4 linear = vec4(n, 1.0);
    vec4 quadratic = n.xyzz * n.yzzx;
    vec3 light;
    light.r = dot(gLwSHc[0], linear) + dot(gLwSHc[3], quadratic);
    light.g = dot(gLwSHc[1], linear) + dot(gLwSHc[4], quadratic);
    light.b = dot(gLwSHc[2], linear) + dot(gLwSHc[5], quadratic);
    light += gLwSHc[6].rgb * (n.x * n.x - n.y * n.y);
    return max(light, vec3(0.0)) + gLwAmbientColor.rgb;
}

void addLight(int i, vec3 position, vec3 normal, vec3 toEye, float lit, inout vec3 diffuse, inout vec3 specular)
{
    vec4 where = gLwLightParam[i * 4];
    vec4 color = gLwLightParam[i * 4 + 1];
    vec4 axis = gLwLightParam[i * 4 + 2];
    float coneScale = gLwLightParam[i * 4 + 3].x;
    vec3 toLight = where.xyz - position;
    float distance = length(toLight);
    vec3 l = toLight / max(distance, 1e-5);
    float strength = rangeFade(distance, where.w, color.w) * coneFactor(-l, axis.xyz, axis.w, coneScale) * lit;
    float lambert = max(dot(normal, l), 0.0);
    diffuse += color.rgb * lambert * strength;
    vec3 h = normalize(l + toEye);
    float fresnel = gLwFresnelBias + gLwFresnelFactor * pow(1.0 - max(dot(normal, toEye), 0.0), 5.0);
    specular += color.rgb * pow(max(dot(normal, h), 0.0), max(gLwSpecularPow, 1.0)) * strength *
                (lambert > 0.0 ? 1.0 : 0.0) * gLwSpecularFactor * fresnel;
}

// `simple`: what the vertex stage's simple lights gave this pixel.
void lighting(vec3 position, vec3 normal, vec3 toEye, vec3 simple, out vec3 diffuse, out vec3 specular)
{
    diffuse = ambientLight(normal) + simple;
    specular = vec3(0.0);
    if (gLwLightEnable0)
        addLight(0, position, normal, toEye, receivedShadow(position), diffuse, specular);
    if (gLwLightEnable1)
        addLight(1, position, normal, toEye, 1.0, diffuse, specular);
    if (gLwLightEnable2)
        addLight(2, position, normal, toEye, 1.0, diffuse, specular);
    if (gLwLightEnable3)
        addLight(3, position, normal, toEye, 1.0, diffuse, specular);
}
