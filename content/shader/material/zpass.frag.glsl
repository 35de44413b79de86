#version 450
// tLwMaterialZPass, pixel stage: depth only; cut-out materials clip by their albedo's alpha.

uniform sampler2D LwSamplerAlbedoMap;
uniform float gLwAlphaClip;

layout(location = 0) in vec2 vTex;

void main()
{
    if (gLwAlphaClip > 0.0 && texture(LwSamplerAlbedoMap, vTex).a < gLwAlphaClip)
        discard;
    rdColor0 = vec4(0.0);
}
