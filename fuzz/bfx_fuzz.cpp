// Feeds arbitrary bytes to the shader file loader: a file must load or fail cleanly, and every
// technique of a file that loads must answer every pass and variation, select by each of its
// value names, and take the recorders' form (every binding inside the device's registers and
// stages, which the recorders check again).
#include <cstdint>
#include <cstdlib>

#include "foundation/memory_stream.h"
#include "render/null/null_device.h"
#include "render/shader_resource.h"
#include "render/shader_system.h"
#include "render/commands/trans_technique.h"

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
        TransElementRegistry registry(&device());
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
            cTrans::Technique* converted = cTrans::Technique::create(registry, t);
            if (!converted)
                std::abort();
            converted->release();
        }
    }
    resource.unload();
    return 0;
}
