// The shader system's quality settings: the items it publishes and what changing them does.
#include "foundation/settings_catalogue.h"
#include "render/shader_system.h"

namespace {

// Each table pairs the name a setting shows with the value it stores and ends with a null-named
// entry. These stored values are the TextureFilter enumerators, in the order that
// applyTextureFilter's kAnisotropy table is indexed by.
const RkSettingsItem::Value kTextureFilters[] = {{"BILINEAR", sShader::FILTER_BILINEAR},
                                             {"TRILINEAR", sShader::FILTER_TRILINEAR},
                                             {"ANISOTROPIC4X", sShader::FILTER_ANISOTROPIC4X},
                                             {"ANISOTROPIC8X", sShader::FILTER_ANISOTROPIC8X},
                                             {"ANISOTROPIC16X", sShader::FILTER_ANISOTROPIC16X},
                                             {nullptr, 0}};
// Top mip levels skipped when textures load.
const RkSettingsItem::Value kTextureDetails[] = {{"LOW", 2}, {"MEDIUM", 1}, {"HIGH", 0}, {nullptr, 0}};
// Values 0 to 3, the range that setMotionBlurQuality accepts.
const RkSettingsItem::Value kMotionBlurQualities[] = {{"NONE", 0}, {"LOW", 1}, {"MEDIUM", 2}, {"HIGH", 3}, {nullptr, 0}};
// LOW, MEDIUM and HIGH store 0, 1 and 2, which setLighting uses as the index into its light
// limits.
const RkSettingsItem::Value kLightingLevels[] = {{"LOW", sShader::LEVEL_LOW},
                                             {"MEDIUM", sShader::LEVEL_MEDIUM},
                                             {"HIGH", sShader::LEVEL_HIGH},
                                             {nullptr, 0}};
// Only 0 and 1, the two values that setFilterQuality accepts.
const RkSettingsItem::Value kFilterQualities[] = {{"LOW", 0}, {"HIGH", 1}, {nullptr, 0}};

// The samplers the texture filter setting rewrites.
const char* const kFilteredSamplers[] = {"LwSamplerAlbedoMap", "LwSamplerAlbedoMap2", "LwSamplerNormalMap"};

// Registers an enum item in the graphics group and attaches its value table; when registerItem
// returns null, the values are not set.
void enumItem(const RkProperty& member, const RkSettingsItem::Value* values)
{
    if (RkSettingsItem* item = RkSettingsCatalogue::registerItem(member, RkSettingsItem::KIND_ENUM, RkSettingsItem::GROUP_GRAPHICS))
        item->setValues(values);
}

} // namespace

void sShader::registerQualityItems()
{
    using Item = RkSettingsItem;
    // Accessor items send changes through the setter, so a value picked in the settings is
    // range-checked and applied at once.
    enumItem(Item::accessor("TextureFilter", RK_PT_S32, this, rkGetter<&sShader::textureFilter>,
                            rkSetter<&sShader::setTextureFilter>),
             kTextureFilters);
    // TextureDetail is bound straight to the member, with no setter: a changed value is only
    // stored. adoptDeviceCaps writes the same member.
    enumItem(Item::member("TextureDetail", RK_PT_S32, this, &mTextureDetail), kTextureDetails);
    enumItem(Item::accessor("MotionBlurQuality", RK_PT_S32, this, rkGetter<&sShader::motionBlurQuality>,
                            rkSetter<&sShader::setMotionBlurQuality>),
             kMotionBlurQualities);
    enumItem(Item::accessor("Lighting", RK_PT_S32, this, rkGetter<&sShader::lighting>, rkSetter<&sShader::setLighting>),
             kLightingLevels);
    enumItem(Item::accessor("FilterQuality", RK_PT_S32, this, rkGetter<&sShader::filterQuality>,
                            rkSetter<&sShader::setFilterQuality>),
             kFilterQualities);
}

void sShader::setTextureFilter(s32 filter)
{
    // A filter out of range leaves both the stored filter and the sampler states unchanged.
    if (filter < FILTER_BILINEAR || filter > FILTER_ANISOTROPIC16X)
        return;
    mTextureFilter = filter;
    applyTextureFilter();
}

void sShader::applyTextureFilter()
{
    // Indexed by the filter value: bilinear and trilinear use anisotropy 1, and ANISOTROPIC8X
    // (value 3) uses 8.
    static const u32 kAnisotropy[] = {1, 1, 4, 8, 16};
    const bool anisotropic = mTextureFilter >= FILTER_ANISOTROPIC4X;
    // A name that is not registered, or is registered with a type other than sampler, is skipped.
    for (const char* name : kFilteredSamplers) {
        const s32 slot = parameterSlot(name);
        if (slot < 0 || mParameter[slot].mType != ShaderParamType::Sampler)
            continue;
        ShaderSamplerState& state = mSamplerStates[mParameter[slot].mSamplerState];
        state.setMinFilter(u32(anisotropic ? RdTextureFilter::Anisotropic : RdTextureFilter::Linear));
        state.setMagFilter(u32(RdTextureFilter::Linear));
        // Bilinear samples only the nearest mip level; every other filter blends between levels.
        // For example, TRILINEAR gets linear min, mag and mip filters with anisotropy 1.
        state.setMipFilter(u32(mTextureFilter == FILTER_BILINEAR ? RdTextureFilter::Point : RdTextureFilter::Linear));
        state.setMaxAnisotropy(kAnisotropy[mTextureFilter]);
    }
}

void sShader::setMotionBlurQuality(s32 quality)
{
    if (quality >= 0 && quality <= 3)
        mMotionBlurQuality = quality;
}

void sShader::setFilterQuality(s32 quality)
{
    if (quality == 0 || quality == 1)
        mFilterQuality = quality;
}

void sShader::setLighting(s32 level)
{
    if (level < LEVEL_LOW || level > LEVEL_HIGH)
        return;
    static const u32 kLimits[] = {1, 2, 4};
    // changed is worked out before the store, so setting the current level again does not bump the
    // warm-up generation.
    const bool changed = level != mLighting;
    mLighting = level;
    // LOW allows 1 per-pixel and 1 simple light, MEDIUM allows 2 of each and HIGH allows 4.
    mLightLimit = mSimpleLightLimit = kLimits[level];
    if (changed)
        mWarmupGeneration.fetch_add(1, std::memory_order_acq_rel);
}

void sShader::adoptDeviceCaps(const RdCaps& caps)
{
    // Below kLowTextureMemory (224 MiB) the default becomes LOW detail, which skips two top mip
    // levels; otherwise the current value stays.
    if (caps.textureMemory < kLowTextureMemory)
        mTextureDetail = 2;
}
