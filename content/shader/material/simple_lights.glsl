// Simple lights of the standard material: point lights lit per vertex, diffuse only, each
// switched on by its gLwSimpleLightEnable boolean. gLwLightSimple holds two registers per
// light: position, range start; colour, 1 / (end - start) (model/light_selection.h).

#include "shader/material/light_falloff.glsl"

uniform vec4 gLwLightSimple[8];
uniform bool gLwSimpleLightEnable0;
uniform bool gLwSimpleLightEnable1;
uniform bool gLwSimpleLightEnable2;
uniform bool gLwSimpleLightEnable3;

vec3 simpleLight(int i, vec3 position, vec3 normal)
{
    vec4 where = gLwLightSimple[i * 2];
    vec4 color = gLwLightSimple[i * 2 + 1];
    vec3 toLight = where.xyz - position;
    float distance = length(toLight);
    float lambert = max(dot(normal, toLight / max(distance, 1e-5)), 0.0);
    return color.rgb * lambert * rangeFade(distance, where.w, color.w);
}

vec3 simpleLights(vec3 position, vec3 normal)
{
    vec3 light = vec3(0.0);
    if (gLwSimpleLightEnable0)
        light += simpleLight(0, position, normal);
    if (gLwSimpleLightEnable1)
        light += simpleLight(1, position, normal);
    if (gLwSimpleLightEnable2)
        light += simpleLight(2, position, normal);
    if (gLwSimpleLightEnable3)
        light += simpleLight(3, position, normal);
    return light;
}
