// Feeds arbitrary bytes to the shader file loader: a file must load or fail cleanly, and every
// technique of a file that loads must answer every pass and variation, select by each of its
// value names, and bind every shader's parameters on a device without the device refusing a
// register or stage.
#include <cstdint>
#include <cstdlib>

#include "foundation/memory_stream.h"
#include "render/null/null_device.h"
#include "render/shader_binder.h"
#include "render/shader_resource.h"
#include "render/shader_system.h"

namespace {

RdNullDevice& device()
{
    static RdNullDriver driver;
    static RdNullDevice* made = [] {
        RdPresentParams params;
        params.backBufferWidth = 16;
        params.backBufferHeight = 16;
        RdDevice* created = nullptr;
        if (driver.createDevice(params, &created) != RdResult::Ok)
            std::abort();
        return static_cast<RdNullDevice*>(created);
    }();
    return *made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    sShader system;
    rShader resource;
    RkMemoryStream in(data, size);
    if (resource.load(in)) {
        ShaderBinder binder;
        for (u32 i = 0; i < resource.techniqueCount(); ++i) {
            ShaderTechnique& t = *resource.techniqueAt(i);
            const u32 variations = t.variationCount() < 64 ? t.variationCount() : 64;
            for (u32 pass = 0; pass <= t.passCount(); ++pass)
                for (u32 v = 0; v <= variations; ++v)
                    (void)system.shaders(system.findTechnique(t.id()), ShaderSelector::make(pass, v));
            for (const ShaderTechnique::Switch& s : t.switches())
                for (const std::string& name : s.values)
                    if (t.selectByName(0, name) >= t.variationCount())
                        std::abort();
            for (u32 s = 0; s < t.vertexShaderCount() + t.pixelShaderCount(); ++s) {
                const ShaderCode& code = s < t.vertexShaderCount() ? t.vertexShaderAt(s)
                                                                   : t.pixelShaderAt(s - t.vertexShaderCount());
                binder.apply(device(), code, system.defaults(), system.samplerStates());
            }
        }
    }
    resource.unload();
    for (u32 stage = 0; stage < RD_SAMPLER_STAGES; ++stage)
        device().setTexture(stage, nullptr);
    device().clearTrace();
    return 0;
}
