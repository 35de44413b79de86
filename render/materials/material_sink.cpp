/*
 * Maps material parameter and sampler enumerators to the shader names and value kinds that go with
 * them, through tables indexed by the enumerator's value. Static assertions tie each table's
 * length to the enum's Count. Values out of range get "" for names and Float for kinds.
 */
#include "render/materials/material_sink.h"

namespace {

// A parameter's shader name and the kind of value it takes.
struct ParamName {
    const char* name;
    MaterialParamKind kind;
};

// Looked up by enumerator value, so entries must stay in MaterialParam order.
constexpr ParamName kParams[] = {
    {"gLwAlphaClip", MaterialParamKind::Float},       {"gLwBlendFactor", MaterialParamKind::Float},
    {"gLwBaseMapScale", MaterialParamKind::Float4},   {"gLwDiffuseFactor", MaterialParamKind::Float4},
    {"gLwSpecularFactor", MaterialParamKind::Float},  {"gLwUVOffset0", MaterialParamKind::Float4},
    {"gLwUVOffset1", MaterialParamKind::Float4},      {"gLwUVOffset2", MaterialParamKind::Float4},
    {"gLwNormalMapFlip", MaterialParamKind::Bool},    {"gLwParallaxFactor", MaterialParamKind::Float4},
    {"gLwHeightMapOcc", MaterialParamKind::Float},    {"gLwDetailWrap", MaterialParamKind::Float},
    {"gLwDetailPower", MaterialParamKind::Float},     {"gLwSpecularPow", MaterialParamKind::Float},
    {"gLwFresnelFactor", MaterialParamKind::Float},   {"gLwFresnelBias", MaterialParamKind::Float},
    {"gLwEnvMapPower", MaterialParamKind::Float},     {"gLwEnvMapBias", MaterialParamKind::Float},
    {"gLwAmbientOccBias", MaterialParamKind::Float},  {"gLwBaseBlendFactor", MaterialParamKind::Float},
    {"gLwFogEnable", MaterialParamKind::Bool},        {"gLwLightMapScale", MaterialParamKind::Float4},
    {"gLwLightBlendScale", MaterialParamKind::Float4}, {"gLwOverlapDepthBias", MaterialParamKind::Float},
    {"gLwLightMaskSelector", MaterialParamKind::Float4},
};
// This catches a wrong count only; a reordered entry would pass.
static_assert(sizeof kParams / sizeof kParams[0] == size_t(MaterialParam::Count));

constexpr const char* kSamplers[] = {
    "LwSamplerAlbedoMap",      "LwSamplerNormalMap", "LwSamplerMaskMap",   "LwSamplerDetailMap",
    "LwSamplerGlossMap",       "LwSamplerEnvironmentMap", "LwSamplerLightMap", "LwSamplerShadowMap",
    "LwSamplerLightBlendMap",  "LwSamplerAmbientOccMap",
};
static_assert(sizeof kSamplers / sizeof kSamplers[0] == size_t(MaterialSampler::Count));

} // namespace

const char* materialParamName(MaterialParam param)
{
    // Returns "" for out-of-range values.
    return u32(param) < u32(MaterialParam::Count) ? kParams[u32(param)].name : "";
}

MaterialParamKind materialParamKind(MaterialParam param)
{
    // An out-of-range value reports Float, the same as a real float parameter.
    return u32(param) < u32(MaterialParam::Count) ? kParams[u32(param)].kind : MaterialParamKind::Float;
}

const char* materialSamplerName(MaterialSampler sampler)
{
    // Entries must stay in MaterialSampler order; out-of-range values give "".
    return u32(sampler) < u32(MaterialSampler::Count) ? kSamplers[u32(sampler)] : "";
}
