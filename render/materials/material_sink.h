#pragma once
// Where a material hands over what it draws with. The render system's recorder implements it
// (turning parameters into shader parameter slots by their names' hashes and textures into
// sampler bindings); tests record the calls.
//
// Parameters and samplers are named by enumeration so that the recorder can resolve each name to
// its slot once; materialParamName and materialSamplerName give the shader-side names.
#include "foundation/math_vector.h"
#include "render/textures/system_textures.h"

class rTexture;

enum class MaterialParam : u8 {
    AlphaClip,         // f    gLwAlphaClip: 0, or the alpha reference / 256 for clipped types
    BlendFactor,       // f    gLwBlendFactor
    BaseMapScale,      // f4   gLwBaseMapScale
    DiffuseFactor,     // f4   gLwDiffuseFactor: rgb, w 1
    SpecularFactor,    // f    gLwSpecularFactor
    UVOffset0,         // f4   gLwUVOffset0..2
    UVOffset1,
    UVOffset2,
    NormalMapFlip,     // b    gLwNormalMapFlip
    ParallaxFactor,    // f4   gLwParallaxFactor
    HeightMapOcc,      // f    gLwHeightMapOcc
    DetailWrap,        // f    gLwDetailWrap
    DetailPower,       // f    gLwDetailPower
    SpecularPow,       // f    gLwSpecularPow
    FresnelFactor,     // f    gLwFresnelFactor
    FresnelBias,       // f    gLwFresnelBias
    EnvMapPower,       // f    gLwEnvMapPower
    EnvMapBias,        // f    gLwEnvMapBias
    AmbientOccBias,    // f    gLwAmbientOccBias
    BaseBlendFactor,   // f    gLwBaseBlendFactor
    FogEnable,         // b    gLwFogEnable
    LightMapScale,     // f4   gLwLightMapScale
    LightBlendScale,   // f4   gLwLightBlendScale
    OverlapDepthBias,  // f    gLwOverlapDepthBias
    LightMaskSelector, // f4   gLwLightMaskSelector
    Count
};

enum class MaterialSampler : u8 {
    AlbedoMap,      // LwSamplerAlbedoMap
    NormalMap,      // LwSamplerNormalMap
    MaskMap,        // LwSamplerMaskMap
    DetailMap,      // LwSamplerDetailMap
    GlossMap,       // LwSamplerGlossMap
    EnvironmentMap, // LwSamplerEnvironmentMap
    LightMap,       // LwSamplerLightMap
    ShadowMap,      // LwSamplerShadowMap
    LightBlendMap,  // LwSamplerLightBlendMap
    AmbientOccMap,  // LwSamplerAmbientOccMap
    Count
};

enum class MaterialParamKind : u8 { Float, Float4, Bool };

const char* materialParamName(MaterialParam param);
MaterialParamKind materialParamKind(MaterialParam param);
const char* materialSamplerName(MaterialSampler sampler);

class MaterialSink {
public:
    virtual ~MaterialSink() = default;

    // ---- what the material reads from the recorder
    // Whether the current viewport draws with fog.
    virtual bool fogActive() const = 0;
    virtual void viewportSize(f32* width, f32* height) const = 0;
    // The light-mask selector of the model being drawn: every channel unless the light system
    // narrowed it to the channels its lights use.
    virtual RkVec4 lightMaskSelector() const = 0;

    // ---- what the material hands over
    // The command key's pass and priority (20 bits) for the draws that follow.
    virtual void setSortKey(u32 pass, u32 priority) = 0;
    // A technique slot (-1 none) and its variation; a change dirties the parameters.
    virtual void setTechnique(s32 technique, u32 variation) = 0;
    virtual void setDrawState(u32 word) = 0;
    virtual void setBlendState(u32 word) = 0;
    virtual void setFloat(MaterialParam param, f32 value) = 0;
    virtual void setFloat4(MaterialParam param, const RkVec4& value) = 0;
    virtual void setBool(MaterialParam param, bool value) = 0;
    // The texture's current device texture, marked used by the frame.
    virtual void setTexture(MaterialSampler sampler, rTexture* texture) = 0;
    virtual void setSystemTexture(MaterialSampler sampler, SystemTexture texture) = 0;
};
