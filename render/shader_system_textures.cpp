// What the shader system keeps for materials: the system textures, the slots of the parameters
// materials set, and the technique table.
#include <cstdio>

#include "foundation/file.h"
#include "render/shader_system.h"
#include "render/textures/texture_resource.h"
#include "resource/resource_system.h"

void sShader::loadSystemTextures()
{
    // The flag is set before the resource check, so a call with no resource system still counts as
    // tried.
    mSystemTexturesTried = true;
    sResource* resources = sResource::sInstance;
    if (!resources)
        return;
    // Each system texture is tried by path, and one that is missing or fails to load leaves its
    // entry null.
    for (u32 i = 0; i < u32(SystemTexture::Count); ++i) {
        const char* path = systemTexturePath(SystemTexture(i));
        char file[1024];
        // Asking for a missing file would stop the program; a data tree without it draws with none.
        if (!resources->getFilePath(&rTexture::sClassInfo, path, file, sizeof file) || !RkFile::exists(file))
            continue;
        mSystemTextures[i] = resources->get<rTexture>(path, sResource::REQ_LOAD);
        if (!mSystemTextures[i])
            std::fprintf(stderr, "sShader: the system texture %s did not load.\n", path);
    }
    // Only the default cube is handed on, as a device texture, to become the default cube map.
    if (rTexture* cube = mSystemTextures[u32(SystemTexture::DefaultCube)])
        setDefaultCubeMap(cube->deviceTexture());
}

void sShader::releaseSystemTextures()
{
    mSystemTexturesTried = false;
    // The default cube pointer is cleared together with the textures, whether or not a resource
    // system is there to release them.
    mpDefaultCube = nullptr;
    for (rTexture*& texture : mSystemTextures) {
        if (texture && sResource::sInstance)
            sResource::sInstance->release(texture);
        texture = nullptr;
    }
}

// Registers each material parameter and sampler with one register. Bool and Float kinds map to
// their own types, and every other kind becomes Float4. A name that is already registered returns
// its existing slot, and a full table gives -1.
void sShader::registerMaterialSlots()
{
    for (u32 i = 0; i < u32(MaterialParam::Count); ++i) {
        const auto param = MaterialParam(i);
        const MaterialParamKind kind = materialParamKind(param);
        const ShaderParamType type = kind == MaterialParamKind::Bool    ? ShaderParamType::Bool
                                     : kind == MaterialParamKind::Float ? ShaderParamType::Float
                                                                        : ShaderParamType::Float4;
        mMaterialSlots[i] = findParameter(materialParamName(param), type, 1);
    }
    for (u32 i = 0; i < u32(MaterialSampler::Count); ++i)
        mMaterialSamplerSlots[i] = findParameter(materialSamplerName(MaterialSampler(i)), ShaderParamType::Sampler, 1);
}

rTexture* sShader::systemTexture(SystemTexture which) const
{
    // An out-of-range value gives null, not an out-of-bounds read.
    return u32(which) < u32(SystemTexture::Count) ? mSystemTextures[u32(which)] : nullptr;
}

// ---- the technique table

const ShaderTechnique::Switch* sShader::MaterialTable::switchAt(s32 slot, u32 index) const
{
    const ShaderTechnique* technique = mShaders.techniqueAt(slot);
    // Gives null for an empty slot or an index past the switches, and the value accessors below
    // rely on that.
    return technique && index < technique->switches().size() ? &technique->switches()[index] : nullptr;
}

const char* sShader::MaterialTable::techniqueName(s32 slot) const
{
    // The name is read straight from the table by index, so the range is checked here first. A
    // requested but unloaded slot still returns its name.
    if (slot < 0 || u32(slot) >= kShaderMaxTechniques)
        return "";
    const RkString& name = mShaders.technique(u32(slot)).mName;
    return name.c_str() ? name.c_str() : "";
}

u32 sShader::MaterialTable::switchCount(s32 slot) const
{
    const ShaderTechnique* technique = mShaders.techniqueAt(slot);
    return technique ? u32(technique->switches().size()) : 0;
}

u32 sShader::MaterialTable::switchValueCount(s32 slot, u32 index) const
{
    const ShaderTechnique::Switch* s = switchAt(slot, index);
    return s ? u32(s->values.size()) : 0;
}

const char* sShader::MaterialTable::switchValueName(s32 slot, u32 index, u32 value) const
{
    const ShaderTechnique::Switch* s = switchAt(slot, index);
    return s && value < s->values.size() ? s->values[value].c_str() : nullptr;
}
