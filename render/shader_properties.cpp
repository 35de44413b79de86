// What the shader system publishes: its tables, its textures and its test switches.
#include "foundation/property.h"
#include "render/shader_system.h"

namespace {

using PD = sShader::ParameterDesc;
using TD = sShader::TechniqueDesc;

// A u32 view of a sampler record's field, through the parameter that owns the record.
template <u32 (ShaderSamplerState::*Get)() const, void (ShaderSamplerState::*Set)(u32)>
void samplerField(RkPropertyList& list, const char* name, PD* owner)
{
    // The lambdas capture nothing. They reach the record through the PD passed as the object, its
    // owner's sampler table and its mSamplerState index. Reads go through samplerStates() and
    // writes through samplerState(), so parameters sharing an index edit the same record.
    list.addAccessor(
        name, RK_PT_U32, 0, owner,
        [](RkObject* o, void* out) {
            auto* p = static_cast<PD*>(o);
            *static_cast<u32*>(out) = (p->mpOwner->samplerStates()[p->mSamplerState].*Get)();
        },
        [](RkObject* o, const void* in) {
            auto* p = static_cast<PD*>(o);
            (p->mpOwner->samplerState(p->mSamplerState).*Set)(*static_cast<const u32*>(in));
        });
}

// Shared by the count accessors: the count is 0 while the descriptor has no loaded technique.
template <class F> u32 countOf(RkObject* o, F count)
{
    const ShaderTechnique* t = static_cast<TD*>(o)->technique();
    return t ? count(*t) : 0;
}

} // namespace

void sShader::ParameterDesc::addProperties(RkPropertyList& list)
{
    list.add("mName", RK_PT_STRING, &mName, this, RK_PA_READONLY);
    list.add("mId", RK_PT_U32, &mId, this, RK_PA_READONLY);
    // The type is shown as its enum's u32 value, with no setter.
    list.addAccessor(
        "Type", RK_PT_U32, RK_PA_READONLY, this,
        [](RkObject* o, void* out) { *static_cast<u32*>(out) = u32(static_cast<PD*>(o)->mType); }, nullptr);
    list.add("RegCount", RK_PT_U8, &mRegCount, this, RK_PA_READONLY);
    // Sampler fields are added only for sampler parameters that have an owner, since every
    // accessor below goes through mpOwner.
    if (mType != ShaderParamType::Sampler || !mpOwner)
        return;
    list.add("SamplerState", RK_PT_U8, &mSamplerState, this, RK_PA_READONLY);
    using S = ShaderSamplerState;
    // Groups bracket the fields; each addGroup is closed by addGroupEnd before the next one opens.
    list.addGroup("Addressing");
    samplerField<&S::addressU, &S::setAddressU>(list, "AddressU", this);
    samplerField<&S::addressV, &S::setAddressV>(list, "AddressV", this);
    samplerField<&S::addressW, &S::setAddressW>(list, "AddressW", this);
    samplerField<&S::borderColor, &S::setBorderColor>(list, "BorderColor", this);
    list.addGroupEnd();
    list.addGroup("Sampling");
    samplerField<&S::maxMipLevel, &S::setMaxMipLevel>(list, "MaxMipLevel", this);
    samplerField<&S::minMipLevel, &S::setMinMipLevel>(list, "MinMipLevel", this);
    samplerField<&S::maxAnisotropy, &S::setMaxAnisotropy>(list, "MaxAnisotropy", this);
    // MipLodBias is a float, so it gets its own f32 accessor rather than samplerField's u32 view.
    list.addAccessor(
        "MipLodBias", RK_PT_F32, 0, this,
        [](RkObject* o, void* out) {
            auto* p = static_cast<PD*>(o);
            *static_cast<f32*>(out) = p->mpOwner->samplerStates()[p->mSamplerState].mipLodBias();
        },
        [](RkObject* o, const void* in) {
            auto* p = static_cast<PD*>(o);
            p->mpOwner->samplerState(p->mSamplerState).setMipLodBias(*static_cast<const f32*>(in));
        });
    list.addGroupEnd();
    list.addGroup("Filtering");
    samplerField<&S::magFilter, &S::setMagFilter>(list, "MagFilter", this);
    samplerField<&S::minFilter, &S::setMinFilter>(list, "MinFilter", this);
    samplerField<&S::mipFilter, &S::setMipFilter>(list, "MipFilter", this);
    list.addGroupEnd();
}

void sShader::TechniqueDesc::addProperties(RkPropertyList& list)
{
    list.add("mName", RK_PT_STRING, &mName, this, RK_PA_READONLY);
    list.add("mId", RK_PT_U32, &mId, this, RK_PA_READONLY);
    // Usage is true while a technique is loaded for this descriptor; like the counts below, it is
    // read-only and not saved.
    list.addAccessor(
        "Usage", RK_PT_BOOL, RK_PA_READONLY | RK_PA_NOSAVE, this,
        [](RkObject* o, void* out) { *static_cast<bool*>(out) = static_cast<TD*>(o)->technique() != nullptr; },
        nullptr);
    list.addAccessor(
        "Pass", RK_PT_U32, RK_PA_READONLY | RK_PA_NOSAVE, this,
        [](RkObject* o, void* out) {
            *static_cast<u32*>(out) = countOf(o, [](const ShaderTechnique& t) { return t.passCount(); });
        },
        nullptr);
    // Pipeline reports the technique's variation count.
    list.addAccessor(
        "Pipeline", RK_PT_U32, RK_PA_READONLY | RK_PA_NOSAVE, this,
        [](RkObject* o, void* out) {
            *static_cast<u32*>(out) = countOf(o, [](const ShaderTechnique& t) { return t.variationCount(); });
        },
        nullptr);
    list.addAccessor(
        "PS", RK_PT_U32, RK_PA_READONLY | RK_PA_NOSAVE, this,
        [](RkObject* o, void* out) {
            *static_cast<u32*>(out) = countOf(o, [](const ShaderTechnique& t) { return t.pixelShaderCount(); });
        },
        nullptr);
    list.addAccessor(
        "VS", RK_PT_U32, RK_PA_READONLY | RK_PA_NOSAVE, this,
        [](RkObject* o, void* out) {
            *static_cast<u32*>(out) = countOf(o, [](const ShaderTechnique& t) { return t.vertexShaderCount(); });
        },
        nullptr);
    // GS always reports 0 and does not look at the technique.
    list.addAccessor(
        "GS", RK_PT_U32, RK_PA_READONLY | RK_PA_NOSAVE, this,
        [](RkObject*, void* out) { *static_cast<u32*>(out) = 0; }, nullptr);
    list.addGroup("Function");
    // mPipeLine can be edited but is not saved; Enable reads the technique's enabled state for
    // that value.
    list.add("mPipeLine", RK_PT_U32, &mPipeLine, this, RK_PA_NOSAVE);
    list.addAccessor(
        "Enable", RK_PT_BOOL, RK_PA_READONLY | RK_PA_NOSAVE, this,
        [](RkObject* o, void* out) {
            auto* d = static_cast<TD*>(o);
            const ShaderTechnique* t = d->technique();
            *static_cast<bool*>(out) = t && t->enabled(d->mPipeLine);
        },
        nullptr);
    list.addGroupEnd();
}

void sShader::addProperties(RkPropertyList& list)
{
    list.addGroup("Shader Desc");
    // The counts are read through rkGetter from the member functions, not from stored fields.
    list.addAccessor("mTechniqueNum", RK_PT_U32, RK_PA_READONLY | RK_PA_NOSAVE, this, rkGetter<&sShader::techniqueCount>,
                     nullptr);
    list.addAccessor("mParameterNum", RK_PT_U32, RK_PA_READONLY | RK_PA_NOSAVE, this, rkGetter<&sShader::parameterCount>,
                     nullptr);
    list.addGroupEnd();
    list.addGroup("Technique Desc");
    // Both arrays are sized by the counts at the moment addProperties runs.
    list.addArray("mTechnique", RK_PT_CLASS, RK_PA_READONLY | RK_PA_NOSAVE, this, mTechnique, techniqueCount());
    list.addGroupEnd();
    list.addGroup("Parameter Desc");
    list.addArray("mParameter", RK_PT_CLASS, RK_PA_READONLY | RK_PA_NOSAVE, this, mParameter, parameterCount());
    list.addGroupEnd();
    list.addGroup("Shadow");
    list.add("mAmbientColor", RK_PT_FLOAT4, &mAmbientColor, this);
    list.addGroupEnd();
    list.addGroup("Test");
    // The Test group's fields carry no flags, unlike the read-only tables above, so they can be
    // edited.
    list.add("mDebugView", RK_PT_U32, &mDebugView, this);
    list.add("mTestParam", RK_PT_FLOAT4, &mTestParam, this);
    list.add("mDisableBaseMap", RK_PT_BOOL, &mDisableBaseMap, this);
    list.add("mDisableEnvMap", RK_PT_BOOL, &mDisableEnvMap, this);
    list.add("mDisableNormalMap", RK_PT_BOOL, &mDisableNormalMap, this);
    list.add("mDisableMaskMap", RK_PT_BOOL, &mDisableMaskMap, this);
    list.add("mDisableLightMap", RK_PT_BOOL, &mDisableLightMap, this);
    list.add("mDisableShadowMap", RK_PT_BOOL, &mDisableShadowMap, this);
    list.add("mDisableAmbientOccMap", RK_PT_BOOL, &mDisableAmbientOccMap, this);
    list.add("mShowOcclusionSphere", RK_PT_BOOL, &mShowOcclusionSphere, this);
    list.add("mFogColor", RK_PT_FLOAT4, &mFogColor, this);
    list.add("mDistanceFogStart", RK_PT_F32, &mDistanceFogStart, this);
    list.add("mDistanceFogEnd", RK_PT_F32, &mDistanceFogEnd, this);
    list.addGroupEnd();
}
