/*
 * Draws the model as a sky when the sky shader is loaded, and as a plain model otherwise. init
 * looks up the shader once, finds the second-map sampler and the lerp parameter slots, and gives
 * the second sampler the albedo sampler's state. drawMaterials sets the clamped lerp, then for
 * each primitive applies the material, switches to the sky technique and binds both base maps.
 * When the second map is empty, it reuses the albedo texture already bound.
 */
#include "model/model_sky.h"

#include <algorithm>
#include <cstdio>

#include "foundation/property.h"
#include "model/model_material_pass.h"
#include "render/commands/trans_technique.h"
#include "render/materials/material_standard.h"
#include "render/render_system.h"
#include "render/shader_resource.h"
#include "render/shader_system.h"
#include "render/textures/texture_resource.h"
#include "render/trans_material_sink.h"
#include "resource/resource_property.h"
#include "resource/resource_system.h"

RK_REGISTER_CLASS(uModelSky, uModel)

uModelSky::~uModelSky()
{
    // Passing null through rkHoldResource drops the reference each slot took in setBaseMap.
    for (rTexture*& map : mpBaseMap)
        rkHoldResource(map, static_cast<rTexture*>(nullptr));
    // The shader is released only while the resource system still exists.
    if (mpShader && sResource::sInstance)
        sResource::sInstance->release(mpShader);
}

void uModelSky::init()
{
    uModel::init();
    // The lookup runs only while no shader is held, so a second init does not take another.
    if (sResource* resources = sResource::sInstance; resources && !mpShader) {
        // A data tree without the shader (tools, tests) draws the sky as a plain model.
        mpShader = resources->getIfPresent<rShader>(kShaderPath);
        if (!mpShader)
            std::fprintf(stderr, "uModelSky: the shader %s is not there; skies draw as plain models.\n", kShaderPath);
    }
    if (sShader* shaders = sShader::sInstance) {
        // Both slots stay negative when the shader system lacks the parameter; drawMaterials then
        // skips the lerp or the second map.
        mSecondMapSlot = shaders->findParameter("LwSamplerSkyBaseMap", ShaderParamType::Sampler, 1);
        mLerpSlot = shaders->findParameter("gLwSkyLerp", ShaderParamType::Float4, 1);
        const s32 albedo = shaders->materialSlot(MaterialSampler::AlbedoMap);
        if (mSecondMapSlot >= 0 && albedo >= 0) // filtered and wrapped as the first
            shaders->samplerState(shaders->parameter(u32(mSecondMapSlot)).mSamplerState) =
                shaders->samplerState(shaders->parameter(u32(albedo)).mSamplerState);
    }
}

void uModelSky::setBaseMap(u32 index, rTexture* texture)
{
    if (index < kBaseMaps)
        rkHoldResource(mpBaseMap[index], texture);
}

void uModelSky::drawMaterials(ModelMaterialPass& pass)
{
    sShader& shaders = pass.shaders();
    cTrans::Technique* technique = mpShader ? sRender::sInstance->technique(shaders.findTechnique("tLwMaterialSky"))
                                            : nullptr;
    if (!technique) {
        pass.drawMaterials();
        return;
    }
    cTrans& trans = pass.trans();
    TransMaterialSink sink(trans, *sRender::sInstance, shaders);
    const s32 albedo = shaders.materialSlot(MaterialSampler::AlbedoMap);
    // Set once before any primitive and clamped to 0..1, so an mLerp of 1.5 sends 1.0 and -0.2
    // sends 0.
    if (mLerpSlot >= 0)
        trans.setFloat(u32(mLerpSlot), std::clamp(mLerp, 0.0f, 1.0f));
    pass.drawPrimitives([&](u32 i, const cMaterialStandard& m) {
        m.setSortKey(sink, pass.priority(i));
        m.apply(sink); // states, factors and the material's own maps
        trans.setTechnique(technique, 0, m.skin());
        // Bound after m.apply, so it overrides the material's own albedo map; an empty slot leaves
        // the material's map in place.
        if (mpBaseMap[0])
            sink.setTexture(MaterialSampler::AlbedoMap, mpBaseMap[0]);
        if (mSecondMapSlot < 0)
            return true;
        if (mpBaseMap[1]) {
            trans.setSampler(u32(mSecondMapSlot), mpBaseMap[1]->deviceTexture());
        } else if (albedo >= 0) {
            // Reads back the albedo parameter just bound (mpBaseMap[0] or the material's own map),
            // so the second sampler shows the same texture; transIsDeviceTexture picks how its
            // data is passed.
            const TransParamValue first = trans.parameter(u32(albedo));
            if (transIsDeviceTexture(first.data))
                trans.setSampler(u32(mSecondMapSlot), transDeviceTexture(first.data));
            else
                trans.setSampler(u32(mSecondMapSlot), static_cast<cTrans::TextureBase*>(const_cast<void*>(first.data)));
        }
        return true;
    });
}

void uModelSky::addProperties(RkPropertyList& list)
{
    uModel::addProperties(list);
    list.addGroup("BaseMaps");
    list.addAccessorArray(
        "mpBaseMap", rkResourcePropertyType(), 0, this,
        [](RkObject* o, u32 i, void* out) { *static_cast<cResource**>(out) = static_cast<uModelSky*>(o)->baseMap(i); },
        [](RkObject*) { return kBaseMaps; },
        [](RkObject* o, u32 i, const void* in) {
            // Writes go through setBaseMap, so the slot takes its reference and indexes past
            // kBaseMaps are ignored.
            static_cast<uModelSky*>(o)->setBaseMap(i, rkCast<rTexture>(*static_cast<cResource* const*>(in)));
        },
        nullptr);
    list.add("mLerp", RK_PT_F32, &mLerp, this);
    list.addGroupEnd();
}
