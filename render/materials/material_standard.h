#pragma once
// The usual surface material: the base material's settings plus normal, detail, height, mask,
// gloss, environment, light, shadow, occlusion and additional maps with their factors and
// texture-coordinate offsets. Missing maps draw with the system texture that changes nothing.
#include "render/materials/material.h"

class cMaterialStandard : public cMaterial {
    RK_CLASS(cMaterialStandard)

public:
    enum Map : u8 {
        NormalMap, DetailMap, HeightMap, MaskMap, GlossMap, EnvMap, LightMap, LightBlendMap, ShadowMap,
        ShadowBlendMap, OcclusionMap, AdditionalMap, MapCount
    };
    // The fifth switch value that moves a material into TRANSPARENT_NZ and alpha blending, and
    // the fourth that makes the parallax factor follow the screen (720 lines high).
    static constexpr u8 kScreenSpaceBlend = 6;
    static constexpr u8 kScreenParallax = 2;

    cMaterialStandard() = default;
    cMaterialStandard(const cMaterialStandard& other);
    ~cMaterialStandard() override;

    void addProperties(RkPropertyList& list) override;
    MaterialSortKey sortKey(u32 depthPriority) const override;
    void apply(MaterialSink& sink) const override;
    cMaterial* clone() const override;

    rTexture* map(Map which) const { return which < MapCount ? mpMaps[which] : nullptr; }
    // Takes its own reference and gives back the old one's.
    void setMap(Map which, rTexture* texture);

    // Bump
    bool mNormalMapFlip = false;
    RkVec4 mParallaxFactor{0, 0, 0, 0};
    f32 mHeightMapOcc = 0;
    f32 mDetailWrap = 1;
    f32 mDetailPower = 1;
    // Specular
    f32 mSpecularPow = 16;
    f32 mFresnelFactor = 0;
    f32 mFresnelBias = 0;
    // Environment
    f32 mEnvMapPower = 0;
    u32 mEnvMapBias = 0;
    // Lighting
    f32 mLightMapFactor[3] = {1, 1, 1};
    f32 mAmbientOccBias = 0;
    f32 mLightMapBlendRate = 0;
    // Etc
    RkVec4 mUVOffset[3] = {};
    f32 mBaseBlendFactor = 0;
    bool mFog = true;

private:
    // What the maps stand in for when missing, and the parameter values that depend on the
    // viewport, the fog and the light map.
    void applyMaps(MaterialSink& sink) const;
    void applyLighting(MaterialSink& sink) const;
    RkVec4 parallaxFactor(const MaterialSink& sink) const;

    rTexture* mpMaps[MapCount] = {};
};
