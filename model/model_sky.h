#pragma once
// A sky: the model drawn unlit with tLwMaterialSky (from the shader file kShaderPath, which each
// sky unit loads at its first move), its colour the mix of two base maps by mLerp (0 the first,
// 1 the second) times each material's base map factor. A base map left empty is the material's
// own (the second: the first). Materials keep their pass, states and sort keys; without the
// shader file the model draws as a plain model.
#include "model/model_unit.h"

class rShader;
class rTexture;

class uModelSky : public uModel {
    RK_CLASS(uModelSky)

public:
    static constexpr const char* kShaderPath = "system\\lwshader\\LwMaterialSky";
    static constexpr u32 kBaseMaps = 2;

    ~uModelSky() override;
    void init() override;
    void addProperties(RkPropertyList& list) override;

    rTexture* baseMap(u32 index) const { return index < kBaseMaps ? mpBaseMap[index] : nullptr; }
    // Takes a reference on `texture` (null: the materials' own).
    void setBaseMap(u32 index, rTexture* texture);

    f32 mLerp = 0;

protected:
    void drawMaterials(ModelMaterialPass& pass) override;

private:
    rTexture* mpBaseMap[kBaseMaps] = {};
    rShader* mpShader = nullptr;
    s32 mSecondMapSlot = -1, mLerpSlot = -1;
};
