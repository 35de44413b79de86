#version 450
// tLwFont, pixel stage: the glyph's coverage from its page's channel, in one or two colours.

uniform sampler2D LwFontBaseSampler;
uniform vec4 gLwFontColor;
#if Page >= Page_TwoSingle
uniform vec4 gLwFontRevColor;
#endif

layout(location = 0) in vec2 vTex;

void main()
{
    vec4 texel = texture(LwFontBaseSampler, vTex);
#if Page == Page_Blue || Page == Page_TwoBlue
    float coverage = texel.b;
#elif Page == Page_Green || Page == Page_TwoGreen
    float coverage = texel.g;
#elif Page == Page_Red || Page == Page_TwoRed
    float coverage = texel.r;
#else
    float coverage = texel.a;
#endif
#if Page >= Page_TwoSingle
    rdColor0 = vec4(mix(gLwFontRevColor.rgb, gLwFontColor.rgb, coverage),
                    min(1.0, 2.0 * coverage) * gLwFontColor.a);
#else
    rdColor0 = vec4(gLwFontColor.rgb, gLwFontColor.a * coverage);
#endif
}
