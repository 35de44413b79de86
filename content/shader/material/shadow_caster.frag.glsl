#version 450
// tLwMaterialShadowCaster, pixel stage: the light-space depth and its square (the moments
// variance maps filter); cut-out materials clip by their albedo's alpha.

uniform sampler2D LwSamplerAlbedoMap;
uniform float gLwAlphaClip;

layout(location = 0) in vec2 vTex;

void main()
{
    if (gLwAlphaClip > 0.0 && texture(LwSamplerAlbedoMap, vTex).a < gLwAlphaClip)
        discard;
    float z = gl_FragCoord.z;
    rdColor0 = vec4(z, z * z, 0.0, 1.0);
}
