#pragma once
// One loaded technique: its switches, the vertex/pixel shader pair of every pass and variation,
// and each shader's text and parameter bindings (by global parameter slot). The device shaders
// are made on the thread that holds the device, the first time a draw or the warm-up needs them.
//
// Counted: the shader file holds one reference, and whoever replays a frame that uses the
// technique takes another until the frame has been replayed. The last release frees the device
// shaders too.
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "render/shaders/bfx_file.h"
#include "foundation/object.h"
#include "render/device/device.h"

struct ShaderBinding {
    u16 slot;   // global parameter slot
    u8 reg;     // first register; samplers: the stage among the shader's own stages
    u8 count;   // registers; samplers: the sampler-state slot
    ShaderBindingGroup group;
    ShaderParamType type;
};

struct ShaderCode {
    RdShaderStage stage = RdShaderStage::Vertex;
    u32 inputs = 0; // input signature: bit n = input location n
    std::string text;
    std::vector<ShaderBinding> bindings; // in group order
    RdShader* device = nullptr;          // made by ShaderTechnique::prepare
};

class ShaderTechnique {
    RK_ALLOCATE_FROM(RkCategory::Resource)

public:
    struct Switch {
        std::string name;
        std::vector<std::string> values;
        u32 stride = 1;
    };

    // Where a file's parameter went: its global slot, the slot's sampler-state slot, and how many
    // registers the slot holds (bindings never reach past them).
    struct ParameterMapping {
        u16 slot;
        u8 samplerState;
        u8 registers;
    };

    // Takes the file's technique; `mapping` has one entry per parameter of the file.
    ShaderTechnique(BfxTechnique&& source, const std::vector<BfxParameter>& fileParameters,
                    const std::vector<ParameterMapping>& mapping);
    ShaderTechnique(const ShaderTechnique&) = delete;
    ShaderTechnique& operator=(const ShaderTechnique&) = delete;

    void addRef() { mRefs.fetch_add(1, std::memory_order_relaxed); }
    void release();

    u32 id() const { return mId; }
    u32 passCount() const { return mPassCount; }
    u32 variationCount() const { return mVariationCount; }
    const std::vector<Switch>& switches() const { return mSwitches; }
    u32 vertexShaderCount() const { return u32(mVertex.size()); }
    u32 pixelShaderCount() const { return u32(mPixel.size()); }
    const ShaderCode& vertexShaderAt(u32 index) const { return mVertex[index]; }
    const ShaderCode& pixelShaderAt(u32 index) const { return mPixel[index]; }

    // Variations: value(i) of switch i counts stride(i) = count(0) x ... x count(i - 1).
    u32 switchValue(u32 variation, u32 switchIndex) const;
    // `variation` with switch `switchIndex` set to `value` (held within the switch's values).
    u32 withSwitchValue(u32 variation, u32 switchIndex, u32 value) const;
    // For each switch from the last to the first, a value named `name` (compared without case)
    // replaces the switch's current value.
    u32 selectByName(u32 variation, std::string_view name) const;
    // The same for several names in turn, from variation 0.
    u32 selectByNames(std::initializer_list<std::string_view> names) const;

    // The shaders of a pass and variation; null when out of range or when the entry names none.
    const ShaderCode* vertexShader(u32 pass, u32 variation) const;
    const ShaderCode* pixelShader(u32 pass, u32 variation) const;
    // Whether every pass of the variation has both shaders.
    bool enabled(u32 variation) const;

    // Makes the device shader when it does not exist yet; on the thread that holds the device.
    // False when the device refused it.
    bool prepare(RdDevice& device, const ShaderCode& code);
    // Lets go of every device shader: the device is about to go. On the thread that holds it.
    void dropDevice();

private:
    ~ShaderTechnique();
    u32 entry(u32 pass, u32 variation) const;

    std::atomic<s32> mRefs{1};
    u32 mId;
    u32 mPassCount;
    u32 mVariationCount;
    std::vector<Switch> mSwitches;
    std::vector<u32> mSelection;
    std::vector<ShaderCode> mVertex, mPixel;
};
