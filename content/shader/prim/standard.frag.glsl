#version 450
// tLwPrimStandard, pixel stage: vertex colour times the base texture, with one effect.

#if Texture == Texture_Point
uniform sampler2D LwPrimBasePointSampler;
#define BASE LwPrimBasePointSampler
#elif Texture == Texture_Linear
uniform sampler2D LwPrimBaseLinearSampler;
#define BASE LwPrimBaseLinearSampler
#endif
#if Effect == Effect_Masked
uniform sampler2D LwPrimMaskLinearSampler;
#elif Effect == Effect_Volume
uniform sampler2D LwPrimDepthPointSampler;
uniform vec4 gLwVolumeDepth;
uniform vec4 InvViewportSize;
#elif Effect == Effect_Parallax
uniform sampler2D LwPrimNormalLinearSampler;
uniform vec4 ParallaxFactor;
uniform vec4 ParallaxFade;
#endif
uniform vec4 gLwPrimType2;
uniform bool gLwFogEnable;
uniform vec4 gLwFogColor;

layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vTex;
layout(location = 2) in float vDepth;
layout(location = 3) in float vFog;
layout(location = 4) in vec4 vExtra;
layout(location = 5) in vec2 vParallax;

void main()
{
    vec2 uv = vTex;
#if Effect == Effect_Parallax
    // Steps into the height field along the view ray; fewer far away, none past the fade.
    float fade = clamp(vDepth * ParallaxFade.x + ParallaxFade.y, 0.0, 1.0);
    float steps = max(mix(ParallaxFactor.z, ParallaxFactor.y, fade), 1.0);
    vec2 delta = vParallax * ParallaxFactor.x * vExtra.x / steps;
    float layer = 1.0;
    float height = texture(LwPrimNormalLinearSampler, uv).a;
    for (int i = 0; i < 64 && float(i) < steps && height < layer; ++i) {
        layer -= 1.0 / steps;
        uv -= delta;
        height = texture(LwPrimNormalLinearSampler, uv).a;
    }
    uv = mix(uv, vTex, fade);
#endif
    vec4 color = vColor * gLwPrimType2;
#ifdef BASE
    color *= texture(BASE, uv);
#endif
#if Effect == Effect_Masked
    color.a *= texture(LwPrimMaskLinearSampler, vTex).a;
#elif Effect == Effect_Volume
    // Soft where the primitive comes close to what the scene drew behind it.
    float scene = texture(LwPrimDepthPointSampler, gl_FragCoord.xy * InvViewportSize.xy).r;
    color.a *= clamp((scene - vDepth) * gLwVolumeDepth.x * max(vExtra.x, 1.0 / 255.0), 0.0, 1.0);
#endif
    if (gLwFogEnable)
        color.rgb = mix(color.rgb, gLwFogColor.rgb, vFog);
    rdColor0 = color;
}
