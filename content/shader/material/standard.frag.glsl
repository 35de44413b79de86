#version 450
// tLwMaterialStandard, pixel stage: albedo, optional normal map, ambient, simple and per-pixel
// lights, fog.

#include "shader/material/lighting.glsl"

uniform sampler2D LwSamplerAlbedoMap;
#if Bump == Bump_NormalMap
uniform sampler2D LwSamplerNormalMap;
#endif
uniform vec4 gLwBaseMapScale;   // albedo colour scale
uniform vec4 gLwLightMapScale;  // diffuse factor
uniform float gLwAlphaClip;     // alpha below it is cut away
uniform float gLwBlendFactor;   // alpha scale
uniform bool gLwFogEnable;
uniform vec4 gLwFogColor;
uniform vec4 gLwToneMapRange;   // 1 / what a stored 1 stands for (0: no tone mapping)

layout(location = 0) in vec3 vToEye;
layout(location = 1) in vec3 vWorldPos;
layout(location = 2) in vec3 vNormal;
layout(location = 3) in vec2 vTex;
layout(location = 4) in vec4 vTangent;
layout(location = 5) in float vFog;
layout(location = 6) in vec3 vSimpleLight;

void main()
{
    vec4 albedo = texture(LwSamplerAlbedoMap, vTex);
    if (albedo.a < gLwAlphaClip)
        discard;
    vec3 normal = normalize(vNormal);
#if Bump == Bump_NormalMap
    vec3 tangent = normalize(vTangent.xyz - normal * dot(normal, vTangent.xyz));
    vec3 bitangent = cross(normal, tangent) * (vTangent.w < 0.0 ? -1.0 : 1.0);
    vec3 bump = texture(LwSamplerNormalMap, vTex).xyz * 2.0 - 1.0;
    normal = normalize(tangent * bump.x + bitangent * bump.y + normal * bump.z);
#endif
    vec3 diffuse, specular;
    lighting(vWorldPos, normal, normalize(vToEye), vSimpleLight, diffuse, specular);
    vec3 color = albedo.rgb * gLwBaseMapScale.rgb * gLwLightMapScale.rgb * diffuse + specular;
    if (gLwFogEnable)
        color = mix(color, gLwFogColor.rgb, vFog);
    if (gLwToneMapRange.x > 0.0)
        color *= gLwToneMapRange.x;
    rdColor0 = vec4(color, albedo.a * gLwBaseMapScale.a * gLwBlendFactor);
}
