#version 450
// tLwMaterialSky, pixel stage: two base maps mixed, unlit.

uniform sampler2D LwSamplerAlbedoMap;
uniform sampler2D LwSamplerSkyBaseMap;
uniform vec4 gLwSkyLerp;        // x: 0 the first map, 1 the second
uniform vec4 gLwBaseMapScale;   // colour scale
uniform float gLwBlendFactor;   // alpha scale
uniform vec4 gLwToneMapRange;   // 1 / what a stored 1 stands for (0: no tone mapping)

layout(location = 0) in vec2 vTex;

void main()
{
    vec4 sky = mix(texture(LwSamplerAlbedoMap, vTex), texture(LwSamplerSkyBaseMap, vTex), clamp(gLwSkyLerp.x, 0.0, 1.0));
    vec3 color = sky.rgb * gLwBaseMapScale.rgb;
    if (gLwToneMapRange.x > 0.0)
        color *= gLwToneMapRange.x;
    rdColor0 = vec4(color, sky.a * gLwBaseMapScale.a * gLwBlendFactor);
}
