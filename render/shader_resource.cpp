/*
 * Loads a compiled shader file into the running shader system. load reads the whole stream and
 * parses it, then install maps each file parameter to a system parameter slot, reserves every
 * technique slot, and only then builds the techniques and puts them in their slots. unload takes
 * them out again. fail stores the reason for lastError() and returns false, so each step can end
 * with it. mpSystem records which system holds the techniques, so unload can tell whether that
 * system still exists.
 */
#include "render/shader_resource.h"

#include <cstdio>

#include "foundation/binary_view.h"
#include "foundation/stream.h"
#include "render/shaders/bfx_file.h"
#include "render/shaders/bfx_format.h"
#include "render/shader_system.h"

RK_REGISTER_CLASS(rShader, cResource)

namespace {

std::string hex(u32 value) { return rkHexText(value); }

} // namespace

bool rShader::fail(std::string why)
{
    mError = std::move(why);
    if (mPath[0]) // loaded for the resource system; other callers read lastError()
        std::fprintf(stderr, "Shader file %s: %s\n", mPath, mError.c_str());
    return false;
}

bool rShader::load(RkStream& stream)
{
    // Techniques from an earlier load are removed first, so a reload replaces them rather than
    // adding to them.
    unload();
    std::vector<u8> bytes;
    std::string error;
    if (!rkReadWholeStream(stream, bfx::kMaxFileSize, bytes, error))
        return fail(error);
    BfxFile file;
    if (!bfxRead(bytes.data(), bytes.size(), file, error))
        return fail(error);
    if (!sShader::sInstance)
        return fail("there is no shader system to take its techniques");
    return install(file, *sShader::sInstance);
}

bool rShader::install(BfxFile& file, sShader& system)
{
    std::vector<ShaderTechnique::ParameterMapping> mapping;
    mapping.reserve(file.parameters.size());
    for (const BfxParameter& p : file.parameters) {
        // An unknown parameter is registered here; an existing slot keeps its own type, which is
        // why the type is compared below.
        const s32 slot = system.findParameter(p.id, p.type, p.count);
        if (slot < 0)
            return fail("no room for parameter " + hex(p.id) + " in the parameter table");
        const sShader::ParameterDesc& desc = system.parameter(u32(slot));
        if (desc.mType != p.type)
            return fail("parameter " + hex(p.id) + (desc.mName.empty() ? "" : std::string(" (") + desc.mName.c_str() + ")") +
                        " is a " + rdShaderParamTypeName(desc.mType) + " here but a " + rdShaderParamTypeName(p.type) +
                        " in the file");
        // The mapping is in file order: for each file parameter it records the system slot, that
        // slot's sampler-state record and its register count.
        mapping.push_back({u16(slot), desc.mSamplerState, desc.mRegCount});
    }
    // Every slot first, so that a full table changes nothing.
    for (const BfxTechnique& t : file.techniques)
        if (system.findTechnique(t.id) < 0)
            return fail("no room for technique " + hex(t.id) + " in the technique table");
    for (BfxTechnique& t : file.techniques) {
        ShaderTechnique* technique = new ShaderTechnique(std::move(t), file.parameters, mapping);
        if (!technique) {
            unload();
            return fail("out of memory");
        }
        mTechniques.push_back(technique);
    }
    // Slots are filled only after every technique has been built.
    for (ShaderTechnique* t : mTechniques)
        system.installTechnique(t->id(), t);
    mpSystem = &system;
    mError.clear();
    return true;
}

void rShader::unload()
{
    // The system may be gone already when the resource system outlives it.
    const bool systemAlive = mpSystem && mpSystem == sShader::sInstance;
    for (ShaderTechnique* t : mTechniques) {
        if (systemAlive)
            mpSystem->removeTechnique(t->id(), t);
        // Each technique's reference is released, whether or not the system is still there to
        // empty its slot.
        t->release();
    }
    mTechniques.clear();
    mpSystem = nullptr;
}
