#pragma once
// What a model variant's material drawing hook (uModel::drawMaterials) gets: the recorder, the
// usual drawing, and the model's primitives as this recorder's material drawing takes them, so a
// variant can draw them again or otherwise (an outline, a sky) without choosing them itself.
#include <functional>

#include "foundation/types.h"

class cTrans;
class cMaterialStandard;
class sShader;

class ModelMaterialPass {
public:
    // Sets how a run of primitives draws (technique, state words, sort key, parameters) just
    // before it is drawn; `primitive` is the run's first, `material` its material. False leaves
    // the run out.
    using Prepare = std::function<bool(u32 primitive, const cMaterialStandard& material)>;

    virtual cTrans& trans() = 0;
    virtual sShader& shaders() = 0;
    // The usual material drawing.
    virtual void drawMaterials() = 0;
    // Every run of primitives the usual drawing draws (parts, LOD, culling and scene kind alike,
    // joined alike), with the material's vertex streams and the skinning palettes bound.
    virtual void drawPrimitives(const Prepare& prepare) = 0;
    // The depth priority the usual drawing sorts a primitive by.
    virtual u32 priority(u32 primitive) const = 0;

protected:
    ~ModelMaterialPass() = default;
};
