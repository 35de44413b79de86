/*
 * Builds a standard material from one material record of a loaded model. It takes the record's
 * technique, variation, type, alpha reference and blend. When no technique description supplies
 * the six fragment switches, it takes them from the record's switch word. It then looks up every
 * texture slot through the model. The float factors come from reinterpreting the record's raw
 * words. The technique and textures are used as rModel::parse left them on the model.
 */
#include "model/model_material_setup.h"

#include <bit>

#include "model/model_resource.h"
#include "render/materials/material_standard.h"
#include "render/materials/material_techniques.h"

namespace {

// The record stores its factors as raw 32-bit words, and bit_cast reinterprets those bits as a
// float instead of converting the integer, so 0x3F800000 reads as 1.0.
f32 real(u32 word) { return std::bit_cast<f32>(word); }

// The blend of word 36: byte 0 bits 5-7 at 3 subtract in reverse, byte 1 at 2 adds.
u8 blendOf(u32 word)
{
    // Bits 5-7 are tested first, so reverse subtract wins even when byte 1 is also 2. For example
    // 0x260 has bits 5-7 equal to 3 and byte 1 equal to 2, and it gives reverse subtract.
    if ((word >> 5 & 7) == 3)
        return MATERIAL_BLEND_REVERSE_SUBTRACT;
    if ((word >> 8 & 0xFF) == 2)
        return MATERIAL_BLEND_ADD;
    // Any other combination, including a zero word, gives alpha blending.
    return MATERIAL_BLEND_ALPHA;
}

} // namespace

cMaterialStandard* rkMakeModelMaterial(const rModel& model, unsigned index)
{
    // An index past the records returns null before anything is allocated.
    if (index >= model.materials().size())
        return nullptr;
    const rModel::Material& record = model.materials()[index];
    const u32* w = record.words;
    auto* m = new cMaterialStandard();
    m->setTechnique(record.technique);
    m->setPipeline(record.variation);
    // Without a description of the technique the switch values come from the record itself.
    const MaterialTechniques* techniques = MaterialTechniques::current();
    // The switches are set from the record only when no technique description is installed, or
    // when it lists no switches for this technique; otherwise they are not set here.
    if (!techniques || techniques->switchCount(record.technique) == 0)
        for (u32 i = 0; i < 6; ++i)
            m->setFragment(i, u8(mod::switchValue(w[mod::W_SWITCHES], i)));
    m->setType(record.type);
    m->setAlphaRef(u8(w[mod::W_ALPHA_REF]));
    m->setBlend(blendOf(w[mod::W_BLEND]));

    using M = cMaterialStandard;
    // A slot whose file reference was 0 holds -1, which materialTexture turns into null, so that
    // map is set to null.
    m->setBaseMap(model.materialTexture(index, mod::TEX_BASE));
    const std::pair<M::Map, u32> maps[] = {
        {M::NormalMap, mod::TEX_NORMAL},         {M::MaskMap, mod::TEX_MASK},
        {M::LightMap, mod::TEX_LIGHT},           {M::ShadowMap, mod::TEX_SHADOW},
        {M::AdditionalMap, mod::TEX_ADDITIONAL}, {M::EnvMap, mod::TEX_ENVIRONMENT},
        {M::DetailMap, mod::TEX_DETAIL},         {M::OcclusionMap, mod::TEX_OCCLUSION},
        {M::LightBlendMap, mod::TEX_SLOTS + 0},  {M::ShadowBlendMap, mod::TEX_SLOTS + 1},
        {M::HeightMap, mod::TEX_SLOTS + 2},      {M::GlossMap, mod::TEX_SLOTS + 3},
    };
    for (const auto& [map, slot] : maps)
        m->setMap(map, model.materialTexture(index, slot));

    for (u32 c = 0; c < 3; ++c)
        m->mDiffuseFactor[c] = real(w[mod::W_DIFFUSE + c]);
    m->mFresnelBias = real(w[mod::W_FRESNEL_BIAS]);
    m->mParallaxFactor.x = real(w[mod::W_PARALLAX]);
    m->mParallaxFactor.y = real(w[mod::W_PARALLAX + 1]);
    m->mSpecularFactor = real(w[mod::W_SPECULAR_FACTOR]);
    m->mSpecularPow = real(w[mod::W_SPECULAR_POW]);
    // Only the sign matters: a negative word flips the normal map, while zero or positive leaves
    // it.
    m->mNormalMapFlip = real(w[mod::W_NORMAL_SIGN]) < 0;
    m->mFresnelFactor = real(w[mod::W_FRESNEL_FACTOR]);
    return m;
}
