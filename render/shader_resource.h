#pragma once
// A compiled shader file ("BFX" files in the native folder, render/bfx_format.h). Loading checks
// the whole file, registers its parameters with the shader system and puts its techniques in
// their slots; a file that fails changes no slot. Unloading empties the slots that still hold
// this file's techniques.
#include <string>
#include <vector>

#include "resource/resource.h"

class ShaderTechnique;
class sShader;
struct BfxFile;

class rShader : public cResource {
    RK_CLASS(rShader)

public:
    rShader() { mAttr = ATTR_NATIVE; }
    ~rShader() override { unload(); }
    const char* getExtension() const override { return "bfx"; }
    bool load(RkStream& stream) override;
    void unload() override;

    u32 techniqueCount() const { return u32(mTechniques.size()); }
    ShaderTechnique* techniqueAt(u32 index) const { return mTechniques[index]; }
    // Why the last load failed.
    const std::string& lastError() const { return mError; }

private:
    bool fail(std::string why);
    bool install(BfxFile& file, sShader& system);

    std::vector<ShaderTechnique*> mTechniques; // one reference each
    sShader* mpSystem = nullptr;
    std::string mError;
};
