/*
 * Turns a file's technique into run-time form. The constructor re-targets each shader's bindings
 * from file-parameter indices to global slots. Variations pack one value per switch into a
 * mixed-radix number. `mSelection` maps each pass and variation to a packed pair of vertex and
 * pixel shader indices. Device shaders are made on demand by prepare() and held in each ShaderCode
 * until dropDevice() or the last release().
 */
#include "render/shaders/shader_technique.h"

#include "foundation/ascii_text.h"

namespace {

// Copies stage and inputs and moves the text out of `source`; each binding's `parameter` indexes
// both `parameters` and `fileParameters`, so both need one entry per file parameter.
ShaderCode takeCode(BfxShader&& source, const std::vector<ShaderTechnique::ParameterMapping>& parameters,
                    const std::vector<BfxParameter>& fileParameters)
{
    ShaderCode code;
    code.stage = source.stage;
    code.inputs = source.inputs;
    code.text = std::move(source.text);
    code.bindings.reserve(source.bindings.size());
    for (const BfxBinding& b : source.bindings) {
        const ShaderTechnique::ParameterMapping& to = parameters[b.parameter];
        ShaderBinding binding{to.slot, b.reg, b.count, b.group, fileParameters[b.parameter].type};
        // For samplers the count field carries the slot's sampler-state slot instead of a register
        // count; other groups are cut to the slot's size, e.g. a 4-register binding on a
        // 3-register slot binds 3.
        if (b.group == ShaderBindingGroup::Samplers)
            binding.count = to.samplerState;
        else if (binding.count > to.registers)
            binding.count = to.registers; // the slot was registered smaller: bind what it holds
        code.bindings.push_back(binding);
    }
    return code;
}

} // namespace

ShaderTechnique::ShaderTechnique(BfxTechnique&& source, const std::vector<BfxParameter>& fileParameters,
                                 const std::vector<ParameterMapping>& mapping)
    : mId(source.id), mPassCount(source.passCount), mVariationCount(source.variationCount()),
      mSelection(std::move(source.selection))
{
    // Switch names and values are moved out of `source`, which is left holding empty strings.
    for (BfxSwitch& s : source.switches)
        mSwitches.push_back({std::move(s.name), std::move(s.values), s.stride});
    for (BfxShader& shader : source.vertex)
        mVertex.push_back(takeCode(std::move(shader), mapping, fileParameters));
    for (BfxShader& shader : source.pixel)
        mPixel.push_back(takeCode(std::move(shader), mapping, fileParameters));
}

void ShaderTechnique::release()
{
    // acq_rel makes every earlier holder's writes visible to the thread that drops the count to
    // zero and deletes; the destructor then releases the device shaders.
    if (mRefs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

ShaderTechnique::~ShaderTechnique() { dropDevice(); }

void ShaderTechnique::dropDevice()
{
    // Clearing `device` after releasing it lets a later prepare() make the shader again on a new
    // device.
    for (auto* list : {&mVertex, &mPixel})
        for (ShaderCode& code : *list) {
            if (code.device)
                code.device->release();
            code.device = nullptr;
        }
}

u32 ShaderTechnique::switchValue(u32 variation, u32 switchIndex) const
{
    if (switchIndex >= mSwitches.size())
        return 0;
    const Switch& s = mSwitches[switchIndex];
    // Example with switch 0 of 2 values (stride 1) and switch 1 of 3 values (stride 2): variation
    // 5 gives 5/1%2 = 1 and 5/2%3 = 2.
    return variation / s.stride % u32(s.values.size());
}

u32 ShaderTechnique::withSwitchValue(u32 variation, u32 switchIndex, u32 value) const
{
    if (switchIndex >= mSwitches.size())
        return variation;
    const Switch& s = mSwitches[switchIndex];
    const u32 count = u32(s.values.size());
    // Values past the switch's last value become the last value.
    value = value < count ? value : count - 1;
    // Subtracts the current digit and adds the new one, e.g. setting switch 1 of variation 5
    // (stride 2, current 2) to 0 gives 5 - 4 + 0 = 1.
    return variation - switchValue(variation, switchIndex) * s.stride + value * s.stride;
}

u32 ShaderTechnique::selectByName(u32 variation, std::string_view name) const
{
    // Every switch that has a value with this name is set, not just the first; within one switch
    // the first matching value wins.
    for (u32 i = u32(mSwitches.size()); i-- > 0;) {
        const Switch& s = mSwitches[i];
        for (u32 v = 0; v < s.values.size(); ++v)
            if (rkEqualIgnoringCase(s.values[v], name)) {
                variation = withSwitchValue(variation, i, v);
                break;
            }
    }
    return variation;
}

u32 ShaderTechnique::selectByNames(std::initializer_list<std::string_view> names) const
{
    // Starting from 0 puts every switch at its first value; a later name that matches the same
    // switch overrides an earlier one.
    u32 variation = 0;
    for (std::string_view name : names)
        variation = selectByName(variation, name);
    return variation;
}

u32 ShaderTechnique::entry(u32 pass, u32 variation) const
{
    if (pass >= mPassCount || variation >= mVariationCount)
        return ~0u;
    // Pass-major table: the entry of pass p is p x variationCount + variation; the high 16 bits
    // hold the vertex index and the low 16 the pixel index.
    return mSelection[size_t(pass) * mVariationCount + variation];
}

const ShaderCode* ShaderTechnique::vertexShader(u32 pass, u32 variation) const
{
    // The out-of-range value ~0u yields index 0xFFFF here, which is past any list of fewer than
    // 65536 shaders.
    const u32 index = entry(pass, variation) >> 16;
    return index < mVertex.size() ? &mVertex[index] : nullptr;
}

const ShaderCode* ShaderTechnique::pixelShader(u32 pass, u32 variation) const
{
    const u32 index = entry(pass, variation) & 0xFFFF;
    return index < mPixel.size() ? &mPixel[index] : nullptr;
}

bool ShaderTechnique::enabled(u32 variation) const
{
    if (variation >= mVariationCount)
        return false;
    // With zero passes an in-range variation counts as enabled.
    for (u32 pass = 0; pass < mPassCount; ++pass)
        if (!vertexShader(pass, variation) || !pixelShader(pass, variation))
            return false;
    return true;
}

bool ShaderTechnique::prepare(RdDevice& device, const ShaderCode& code)
{
    // An existing device shader is reused without touching `device`.
    if (code.device)
        return true;
    // Only the cached handle is written through the cast; the text and bindings stay as they are.
    ShaderCode& own = const_cast<ShaderCode&>(code); // the device shader is a cache of the text
    RdResult result = code.stage == RdShaderStage::Vertex ? device.createVertexShader(code.text.c_str(), &own.device)
                                                          : device.createPixelShader(code.text.c_str(), &own.device);
    // Any failure result leaves the handle null, so a later call tries again.
    if (result != RdResult::Ok)
        own.device = nullptr;
    return own.device != nullptr;
}
