/*
 * Passes a material's settings to a cTrans recorder. Each parameter or sampler is looked up among
 * the shader system's material slots and is set only when such a slot exists. Techniques are
 * turned into the render system's form of them, and the sort key and state words go straight to
 * the recorder. Fog is fixed at construction: it is either passed in or read from the camera
 * system for the recorder's viewport.
 */
#include "render/trans_material_sink.h"

#include "render/camera_system.h"
#include "render/render_system.h"
#include "render/shader_system.h"
#include "render/textures/texture_resource.h"

// Without a camera system instance, fog is off.
TransMaterialSink::TransMaterialSink(cTrans& trans, sRender& render, sShader& shaders)
    : TransMaterialSink(trans, render, shaders,
                        sCamera::sInstance && sCamera::sInstance->fogActive(trans.viewportIndex()))
{
}

TransMaterialSink::TransMaterialSink(cTrans& trans, sRender& render, sShader& shaders, bool fog)
    : mTrans(trans), mRender(render), mShaders(shaders), mFog(fog)
{
}

void TransMaterialSink::viewportSize(f32* width, f32* height) const
{
    *width = f32(mTrans.viewport().width);
    *height = f32(mTrans.viewport().height);
}

RkVec4 TransMaterialSink::lightMaskSelector() const
{
    // Every channel, unless the light system narrowed it to the lights of the model drawn.
    const f32* s = mTrans.lightMaskSelector();
    return RkVec4{s[0], s[1], s[2], s[3]};
}

void TransMaterialSink::setSortKey(u32 pass, u32 priority)
{
    mTrans.setPass(pass);
    mTrans.setPriority(priority);
}

void TransMaterialSink::setTechnique(s32 technique, u32 variation)
{
    // The index is turned into the render system's technique object, and the technique's variation
    // goes with it.
    mTrans.setTechnique(mRender.technique(technique), 0, variation);
}

void TransMaterialSink::setDrawState(u32 word) { mTrans.setDrawState(word); }

void TransMaterialSink::setBlendState(u32 word) { mTrans.setBlend(word); }

void TransMaterialSink::setFloat(MaterialParam param, f32 value)
{
    // A negative slot means the shaders have no place for this parameter, and the value is dropped
    // without a call.
    if (const s32 s = mShaders.materialSlot(param); s >= 0)
        mTrans.setFloat(u32(s), value);
}

void TransMaterialSink::setFloat4(MaterialParam param, const RkVec4& value)
{
    const f32 v[4] = {value.x, value.y, value.z, value.w};
    if (const s32 s = mShaders.materialSlot(param); s >= 0)
        mTrans.setFloats(u32(s), v, 1);
}

void TransMaterialSink::setBool(MaterialParam param, bool value)
{
    if (const s32 s = mShaders.materialSlot(param); s >= 0)
        mTrans.setBool(u32(s), value);
}

void TransMaterialSink::setTexture(MaterialSampler sampler, rTexture* texture)
{
    // A null texture, or one with no device texture yet, binds a null device texture to the slot.
    if (const s32 s = mShaders.materialSlot(sampler); s >= 0)
        mTrans.setSampler(u32(s), texture ? texture->deviceTexture() : static_cast<RdTexture*>(nullptr));
}

void TransMaterialSink::setSystemTexture(MaterialSampler sampler, SystemTexture texture)
{
    // System textures go through the same slot lookup as material textures.
    setTexture(sampler, mShaders.systemTexture(texture));
}
