#pragma once
// A material's hand-over into a recorder: parameters and samplers go to the shader system's slots
// for them, techniques to the render system's form of them, and the
// sort key and state words to the recorder's current state block.
#include "render/materials/material_sink.h"

class cTrans;
class sRender;
class sShader;

class TransMaterialSink : public MaterialSink {
public:
    // Fog as the camera system's viewport of the recorder's scene has it.
    TransMaterialSink(cTrans& trans, sRender& render, sShader& shaders);
    // `fog`: whether the viewport being drawn uses distance fog.
    TransMaterialSink(cTrans& trans, sRender& render, sShader& shaders, bool fog);

    bool fogActive() const override { return mFog; }
    void viewportSize(f32* width, f32* height) const override;
    RkVec4 lightMaskSelector() const override;

    void setSortKey(u32 pass, u32 priority) override;
    void setTechnique(s32 technique, u32 variation) override;
    void setDrawState(u32 word) override;
    void setBlendState(u32 word) override;
    void setFloat(MaterialParam param, f32 value) override;
    void setFloat4(MaterialParam param, const RkVec4& value) override;
    void setBool(MaterialParam param, bool value) override;
    void setTexture(MaterialSampler sampler, rTexture* texture) override;
    void setSystemTexture(MaterialSampler sampler, SystemTexture texture) override;

private:
    cTrans& mTrans;
    sRender& mRender;
    sShader& mShaders;
    bool mFog;
};
