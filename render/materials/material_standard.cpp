/*
 * Gives the standard material its copying, its map references, its sort key and what it hands a
 * MaterialSink. apply runs the base material's apply first, then hands over UV offsets, bump,
 * specular and environment factors, fog, maps through applyMaps, light parameters through
 * applyLighting, the overlap depth bias and the parallax factor. The fifth switch set to
 * kScreenSpaceBlend changes two things: sortKey moves the material into TRANSPARENT_NZ, and apply
 * ends by forcing alpha blending. Each non-null map pointer is a held reference: the copy
 * constructor retains, the destructor drops and setMap goes through setTextureMember.
 */
#include "render/materials/material_standard.h"

#include "foundation/property.h"
#include "render/textures/texture_resource.h"
#include "resource/resource_property.h"

RK_REGISTER_CLASS(cMaterialStandard, cMaterial)

namespace {

using M = cMaterialStandard;

// The sampler of each map the shaders read, and the system texture that stands in for it.
struct MapBinding {
    M::Map map;
    MaterialSampler sampler;
    SystemTexture fallback;
};

// Only nine of the twelve maps are bound. HeightMap, ShadowBlendMap and AdditionalMap have no
// entry, so apply never hands them to a sampler. Normal and detail maps fall back to NullNormal,
// the environment map to DefaultCube and the rest to NullWhite. Entry order is the order of the
// sampler calls.
constexpr MapBinding kBindings[] = {
    {M::NormalMap, MaterialSampler::NormalMap, SystemTexture::NullNormal},
    {M::MaskMap, MaterialSampler::MaskMap, SystemTexture::NullWhite},
    {M::DetailMap, MaterialSampler::DetailMap, SystemTexture::NullNormal},
    {M::GlossMap, MaterialSampler::GlossMap, SystemTexture::NullWhite},
    {M::EnvMap, MaterialSampler::EnvironmentMap, SystemTexture::DefaultCube},
    {M::LightMap, MaterialSampler::LightMap, SystemTexture::NullWhite},
    {M::ShadowMap, MaterialSampler::ShadowMap, SystemTexture::NullWhite},
    {M::LightBlendMap, MaterialSampler::LightBlendMap, SystemTexture::NullWhite},
    {M::OcclusionMap, MaterialSampler::AmbientOccMap, SystemTexture::NullWhite},
};

// Indexed by the Map value and used by addProperties as the published member names, so the order
// must match the enum exactly. A Map added without a name here gets a null entry.
constexpr const char* kMapNames[M::MapCount] = {
    "NormalMap", "DetailMap", "HeightMap", "MaskMap", "GlossMap", "EnvMap", "LightMap", "LightBlendMap",
    "ShadowMap", "ShadowBlendMap", "OcclusionMap", "AdditionalMap",
};

// Overlays are drawn a hair nearer than the surface they lie on: 65537 / 2^32.
constexpr f32 kOverlapDepthBias = f32(65537.0 / 4294967296.0);
// Screen-following parallax is given in pixels of a 720-line screen.
constexpr f32 kParallaxLines = 720.0f;

} // namespace

// Copies every setting and then retains each map, so the copy and the original each hold their own
// references and can be destroyed in either order.
cMaterialStandard::cMaterialStandard(const cMaterialStandard& other)
    : cMaterial(other), mNormalMapFlip(other.mNormalMapFlip), mParallaxFactor(other.mParallaxFactor),
      mHeightMapOcc(other.mHeightMapOcc), mDetailWrap(other.mDetailWrap), mDetailPower(other.mDetailPower),
      mSpecularPow(other.mSpecularPow), mFresnelFactor(other.mFresnelFactor), mFresnelBias(other.mFresnelBias),
      mEnvMapPower(other.mEnvMapPower), mEnvMapBias(other.mEnvMapBias), mAmbientOccBias(other.mAmbientOccBias),
      mLightMapBlendRate(other.mLightMapBlendRate), mBaseBlendFactor(other.mBaseBlendFactor), mFog(other.mFog)
{
    // Raw arrays cannot be copied in the member initializer list, so the light map factor and UV
    // offsets are copied here.
    std::copy(std::begin(other.mLightMapFactor), std::end(other.mLightMapFactor), mLightMapFactor);
    std::copy(std::begin(other.mUVOffset), std::end(other.mUVOffset), mUVOffset);
    for (u32 i = 0; i < MapCount; ++i) {
        mpMaps[i] = other.mpMaps[i];
        retain(mpMaps[i]);
    }
}

cMaterialStandard::~cMaterialStandard()
{
    // Balances the reference taken by the copy constructor or by setMap for each map slot.
    for (rTexture* texture : mpMaps)
        drop(texture);
}

// The clone is built through the copy constructor, so it holds its own reference to every map.
cMaterial* cMaterialStandard::clone() const { return new cMaterialStandard(*this); }

void cMaterialStandard::setMap(Map which, rTexture* texture)
{
    // An out-of-range slot is ignored. setTextureMember swaps references, and setting the same
    // texture again keeps one reference.
    if (which < MapCount)
        setTextureMember(mpMaps[which], texture);
}

MaterialSortKey cMaterialStandard::sortKey(u32 depthPriority) const
{
    // The screen-space blend switch wins over the base key even for faded materials. It sends the
    // material to TRANSPARENT_NZ at depthPriority + 2.
    if (fragment(5) == kScreenSpaceBlend)
        return materialNzSortKey(depthPriority);
    return cMaterial::sortKey(depthPriority);
}

void cMaterialStandard::apply(MaterialSink& sink) const
{
    // The base hands over technique, draw and blend states first. Everything below may override
    // them, so it must come after.
    cMaterial::apply(sink);
    const MaterialParam offsets[] = {MaterialParam::UVOffset0, MaterialParam::UVOffset1, MaterialParam::UVOffset2};
    for (u32 i = 0; i < 3; ++i)
        sink.setFloat4(offsets[i], mUVOffset[i]);
    sink.setBool(MaterialParam::NormalMapFlip, mNormalMapFlip);
    // mEnvMapBias is stored as an integer and handed over as a float: 3 becomes 3.0.
    const std::pair<MaterialParam, f32> factors[] = {
        {MaterialParam::HeightMapOcc, mHeightMapOcc},   {MaterialParam::DetailWrap, mDetailWrap},
        {MaterialParam::DetailPower, mDetailPower},     {MaterialParam::SpecularPow, mSpecularPow},
        {MaterialParam::FresnelFactor, mFresnelFactor}, {MaterialParam::FresnelBias, mFresnelBias},
        {MaterialParam::EnvMapPower, mEnvMapPower},     {MaterialParam::EnvMapBias, f32(mEnvMapBias)},
        {MaterialParam::AmbientOccBias, mAmbientOccBias}, {MaterialParam::BaseBlendFactor, mBaseBlendFactor},
    };
    for (const auto& [param, value] : factors)
        sink.setFloat(param, value);
    // Fog is enabled only when the material wants it and the current viewport draws with it.
    sink.setBool(MaterialParam::FogEnable, mFog && sink.fogActive());
    applyMaps(sink);
    applyLighting(sink);
    // Only overlays are pulled nearer. Every other type gets a bias of 0, so a value left over
    // from an earlier draw does not carry over.
    sink.setFloat(MaterialParam::OverlapDepthBias, type() == MATERIAL_OVERLAY ? kOverlapDepthBias : 0.0f);
    sink.setFloat4(MaterialParam::ParallaxFactor, parallaxFactor(sink));
    // This call replaces the blend word that cMaterial::apply already handed over, which is why it
    // comes last.
    if (fragment(5) == kScreenSpaceBlend)
        sink.setBlendState(kBlendAlpha);
}

void cMaterialStandard::applyMaps(MaterialSink& sink) const
{
    for (const MapBinding& b : kBindings) {
        // Each bound sampler gets exactly one call per apply: the material's texture, or the
        // binding's fallback.
        if (mpMaps[b.map])
            sink.setTexture(b.sampler, mpMaps[b.map]);
        else
            sink.setSystemTexture(b.sampler, b.fallback);
    }
}

// LightMapScale's xyz is the product of diffuse factor, light map factor and light map range per
// channel, and its w is the range's fourth value. LightBlendScale shares the xyz, and its w is the
// blend rate only when there is a light map. Example: diffuse x 0.5, factor z 2 and no map give
// 0.5 1 2 1 and 0.5 1 2 0.
void cMaterialStandard::applyLighting(MaterialSink& sink) const
{
    // Stands in for the range when there is no light map, so the product reduces to diffuse times
    // light map factor.
    static const f32 kNoRange[4] = {1, 1, 1, 1};
    const rTexture* light = mpMaps[LightMap];
    const f32* range = light ? light->range() : kNoRange;
    RkVec3 product;
    for (int i = 0; i < 3; ++i)
        product[i] = mDiffuseFactor[i] * mLightMapFactor[i] * range[i];
    sink.setFloat4(MaterialParam::LightMapScale, {product, range[3]});
    sink.setFloat4(MaterialParam::LightBlendScale, {product, light ? mLightMapBlendRate : 0.0f});

    // Faded geometry takes the default selector; the rest drops the half its type does not use.
    RkVec4 selector = sink.lightMaskSelector();
    // Faded materials keep the sink's selector untouched. Otherwise opaque and overlay types zero
    // x and y, and every other type zeroes z and w. With the sink's selector (1, 2, 3, 4), an
    // opaque material hands over 0 0 3 4 and a cut-out hands over 1 2 0 0.
    if (!faded()) {
        if (type() == MATERIAL_OPAQUE || type() == MATERIAL_OVERLAY)
            selector.x = selector.y = 0;
        else
            selector.z = selector.w = 0;
    }
    sink.setFloat4(MaterialParam::LightMaskSelector, selector);
}

RkVec4 cMaterialStandard::parallaxFactor(const MaterialSink& sink) const
{
    RkVec4 p = mParallaxFactor;
    // The factor is returned as stored unless the fourth switch selects screen parallax or the
    // fifth selects screen-space blend. Only those cases ask the sink for the viewport.
    if (fragment(3) != kScreenParallax && fragment(5) != kScreenSpaceBlend)
        return p;
    f32 width, height;
    sink.viewportSize(&width, &height);
    if (fragment(3) == kScreenParallax) {
        // x is derived from the stored y before y is overwritten, so these two lines must stay in
        // this order. A zero height uses an aspect of 1. Example: y 72 on 1280 by 720 gives 0.1,
        // and x gives 0.1 × 1280 / 720 = 0.177778.
        p.x = p.y / kParallaxLines * (height > 0 ? width / height : 1.0f);
        p.y = p.y / kParallaxLines;
    }
    // A zero width skips the division, so an empty viewport leaves the factor finite. Example:
    // 0.177778 / 1280 = 0.000138889, and 0.1 / 1280 = 7.8125e-05. z and w are never changed.
    if (fragment(5) == kScreenSpaceBlend && width > 0) {
        p.x /= width;
        p.y /= width;
    }
    return p;
}

void cMaterialStandard::addProperties(RkPropertyList& list)
{
    // The base material's members come first, then five groups: Bump, Specular, Environment,
    // Lighting and Etc. Each group starts with its maps, followed by its factors, and every map
    // slot is published exactly once.
    cMaterial::addProperties(list);
    // Publishes each listed slot of mpMaps as a resource member under its kMapNames name.
    auto maps = [&](std::initializer_list<Map> which) {
        for (Map m : which)
            rkAddResourceMember(list, kMapNames[m], &mpMaps[m], this);
    };
    list.addGroup("Bump");
    maps({NormalMap, DetailMap, HeightMap});
    list.add("NormalMapFlip", RK_PT_BOOL, &mNormalMapFlip, this);
    list.add("ParallaxFactor", RK_PT_FLOAT4, &mParallaxFactor, this);
    list.add("HeightMapOcc", RK_PT_F32, &mHeightMapOcc, this);
    list.add("DetailWrap", RK_PT_F32, &mDetailWrap, this);
    list.add("DetailPower", RK_PT_F32, &mDetailPower, this);
    list.addGroupEnd();
    list.addGroup("Specular");
    maps({MaskMap, GlossMap});
    list.add("SpecularPow", RK_PT_F32, &mSpecularPow, this);
    list.add("FresnelFactor", RK_PT_F32, &mFresnelFactor, this);
    list.add("FresnelBias", RK_PT_F32, &mFresnelBias, this);
    list.addGroupEnd();
    list.addGroup("Environment");
    maps({EnvMap});
    list.add("EnvMapPower", RK_PT_F32, &mEnvMapPower, this);
    // Published as an unsigned integer, although apply hands it to the shader as a float.
    list.add("EnvMapBias", RK_PT_U32, &mEnvMapBias, this);
    list.addGroupEnd();
    list.addGroup("Lighting");
    maps({LightMap, LightBlendMap, ShadowMap, ShadowBlendMap, OcclusionMap});
    list.add("LightMapFactor", RK_PT_FLOAT3, &mLightMapFactor, this);
    list.add("AmbientOccBias", RK_PT_F32, &mAmbientOccBias, this);
    list.add("LightMapBlendRate", RK_PT_F32, &mLightMapBlendRate, this);
    list.addGroupEnd();
    list.addGroup("Etc");
    maps({AdditionalMap});
    list.add("UVOffset0", RK_PT_FLOAT4, &mUVOffset[0], this);
    list.add("UVOffset1", RK_PT_FLOAT4, &mUVOffset[1], this);
    list.add("UVOffset2", RK_PT_FLOAT4, &mUVOffset[2], this);
    list.add("BaseBlendFactor", RK_PT_F32, &mBaseBlendFactor, this);
    list.add("Fog", RK_PT_BOOL, &mFog, this);
    list.addGroupEnd();
}
