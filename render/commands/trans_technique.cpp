/*
 * Builds a technique's vertex and pixel shaders from descriptions or from a technique the shader
 * system loaded. Each binding is checked against the stage's register limits, and each group's
 * binding count is packed into one count word. shaders() maps a pass and variation through the
 * selection table to one owned shader of each stage. Shaders linked to a loaded technique get
 * their device shader through its code; the others create and hold their own on first use. A
 * technique made from a loaded one holds a reference on it and releases it after its shaders are
 * gone.
 */
#include "render/commands/trans_technique.h"

#include "foundation/property.h"
#include "render/shaders/shader_technique.h"

RK_REGISTER_CLASS(cTrans::Technique, cTrans::Element)

namespace {

struct Field {
    u32 shift, bits;
};
// Field widths 4, 4, 2, 5, 6 and 3 allow at most 15, 15, 3, 31, 63 and 7 bindings per group.
constexpr Field kFields[TRANS_BIND_GROUPS] = {{0, 4}, {4, 4}, {8, 2}, {10, 5}, {15, 6}, {21, 3}};

// Sampler and float limits depend on the stage; boolean and integer limits do not. The default
// case covers all three float groups.
u32 registerLimit(RdShaderStage stage, u32 group)
{
    switch (group) {
    case TRANS_BIND_SAMPLER:
        return stage == RdShaderStage::Vertex ? RD_VERTEX_SAMPLERS : RD_PIXEL_SAMPLERS;
    case TRANS_BIND_BOOL:
        return RD_BOOL_REGISTERS;
    case TRANS_BIND_INT:
        return RD_INT_REGISTERS;
    default:
        return stage == RdShaderStage::Vertex ? RD_VS_FLOAT_REGISTERS : RD_PS_FLOAT_REGISTERS;
    }
}

// Registers a binding covers.
u32 span(u32 group, const TransBinding& b)
{
    // Integer and float array groups cover `extra` registers. The others cover one, so a sampler's
    // extra, its state slot, is not counted.
    switch (group) {
    case TRANS_BIND_INT:
    case TRANS_BIND_FLOAT_ARRAY:
    case TRANS_BIND_FLOAT_VARIABLE:
        return b.extra;
    default:
        return 1;
    }
}

std::unique_ptr<TransShader> build(const TransShaderDesc& desc)
{
    u32 counts[TRANS_BIND_GROUPS];
    auto shader = std::make_unique<TransShader>();
    shader->stage = desc.stage;
    shader->source = desc.source;
    for (u32 g = 0; g < TRANS_BIND_GROUPS; ++g) {
        counts[g] = u32(desc.groups[g].size());
        // For example, a float array at register 250 with 8 vectors ends at 258 and fails a limit
        // of 256. Integer and array groups need at least one vector, and any bad binding rejects
        // the whole shader.
        for (const TransBinding& b : desc.groups[g]) {
            // Out-of-range slots and registers would index past the replay's tables.
            if (b.parameter >= TRANS_PARAMETER_SLOTS || u32(b.reg) + span(g, b) > registerLimit(desc.stage, g) ||
                (g != TRANS_BIND_SAMPLER && g != TRANS_BIND_BOOL && g != TRANS_BIND_FLOAT && b.extra == 0))
                return nullptr;
            shader->bindings.push_back(b);
        }
    }
    // The counts are checked here, after the bindings, so a group with too many bindings for its
    // field also gives null.
    if (desc.source.empty() || !transMakeCountWord(counts, &shader->countWord))
        return nullptr;
    return shader;
}

// The recorders' bindings of a loaded shader; the groups line up one to one.
TransShaderDesc describe(const ShaderCode& code)
{
    TransShaderDesc desc;
    desc.stage = code.stage;
    desc.source = code.text;
    for (const ShaderBinding& b : code.bindings) {
        const u32 group = u32(b.group);
        // Booleans and single floats keep extra at 0; groups numbered past the last one are
        // dropped.
        const u8 extra = group == TRANS_BIND_BOOL || group == TRANS_BIND_FLOAT ? 0 : b.count;
        if (group < TRANS_BIND_GROUPS)
            desc.groups[group].push_back({b.slot, b.reg, extra});
    }
    return desc;
}

} // namespace

// describe casts the loaded group straight to a recorder group, so the two enumerations must match
// value for value.
static_assert(u32(ShaderBindingGroup::Samplers) == TRANS_BIND_SAMPLER &&
              u32(ShaderBindingGroup::Booleans) == TRANS_BIND_BOOL &&
              u32(ShaderBindingGroup::IntVectors) == TRANS_BIND_INT &&
              u32(ShaderBindingGroup::SingleFloats) == TRANS_BIND_FLOAT &&
              u32(ShaderBindingGroup::FloatArrays) == TRANS_BIND_FLOAT_ARRAY &&
              u32(ShaderBindingGroup::VariableArrays) == TRANS_BIND_FLOAT_VARIABLE);

u32 transBindingCount(u32 countWord, u32 group)
{
    // An unknown group reads as no bindings.
    if (group >= TRANS_BIND_GROUPS)
        return 0;
    return countWord >> kFields[group].shift & ((1u << kFields[group].bits) - 1);
}

bool transMakeCountWord(const u32 (&counts)[TRANS_BIND_GROUPS], u32* out)
{
    u32 word = 0;
    for (u32 g = 0; g < TRANS_BIND_GROUPS; ++g) {
        // A count must be strictly below 1 << bits; for example, 16 samplers do not fit the 4-bit
        // field.
        if (counts[g] >= (1u << kFields[g].bits))
            return false;
        word |= counts[g] << kFields[g].shift;
    }
    *out = word;
    return true;
}


TransShader::~TransShader()
{
    // Only a device shader this object created is released; a linked shader's device shader
    // belongs to its code.
    if (mDevice && !code)
        mDevice->release();
}

void TransShader::dropDevice()
{
    if (mDevice && !code)
        mDevice->release();
    // Clearing the pointer lets the next deviceShader call create the device shader again.
    mDevice = nullptr;
}

RdShader* TransShader::deviceShader(RdDevice& device) const
{
    if (code) // null when the device refused it: the draws that need it are skipped
        return owner->prepare(device, *code) ? code->device : nullptr;
    if (!mDevice) {
        // Creation runs only while mDevice is null, so the device shader is made once and then
        // reused.
        RdResult result = stage == RdShaderStage::Vertex ? device.createVertexShader(source.c_str(), &mDevice)
                                                         : device.createPixelShader(source.c_str(), &mDevice);
        rdCheck(result, stage == RdShaderStage::Vertex ? "createVertexShader" : "createPixelShader");
    }
    return mDevice;
}

cTrans::Technique* cTrans::Technique::create(TransElementRegistry& registry,
                                             const std::vector<TransShaderDesc>& vertexShaders,
                                             const std::vector<TransShaderDesc>& pixelShaders, u32 passes,
                                             u32 variations, const std::vector<u32>& selection)
{
    // The product is taken in 64 bits so a large pass or variation count cannot wrap; for example,
    // 2 passes and 3 variations need 6 entries.
    if (passes == 0 || variations == 0 || u64(passes) * variations != selection.size())
        return nullptr;
    auto* technique = new Technique();
    if (!technique)
        return nullptr;
    // Each description must be of the expected stage and build; on the first failure the caller
    // deletes the technique, which frees the shaders already taken.
    auto take = [](const std::vector<TransShaderDesc>& descs, RdShaderStage stage,
                   std::vector<std::unique_ptr<TransShader>>& out) {
        for (const TransShaderDesc& desc : descs) {
            std::unique_ptr<TransShader> shader = desc.stage == stage ? build(desc) : nullptr;
            if (!shader)
                return false;
            out.push_back(std::move(shader));
        }
        return true;
    };
    if (!take(vertexShaders, RdShaderStage::Vertex, technique->mVertex) ||
        !take(pixelShaders, RdShaderStage::Pixel, technique->mPixel)) {
        delete technique;
        return nullptr;
    }
    technique->mSelection = selection;
    technique->mPasses = passes;
    technique->mVariations = variations;
    // When the registry refuses the technique, null is returned.
    return registry.add(technique) ? technique : nullptr;
}

cTrans::Technique* cTrans::Technique::create(TransElementRegistry& registry, ShaderTechnique& source)
{
    std::vector<TransShaderDesc> vertex, pixel;
    for (u32 i = 0; i < source.vertexShaderCount(); ++i)
        vertex.push_back(describe(source.vertexShaderAt(i)));
    for (u32 i = 0; i < source.pixelShaderCount(); ++i)
        pixel.push_back(describe(source.pixelShaderAt(i)));
    // Entries name shaders by their place in the lists; a missing one points past the end.
    const u32 passes = source.passCount(), variations = source.variationCount();
    std::vector<u32> selection;
    selection.reserve(size_t(passes) * variations);
    for (u32 pass = 0; pass < passes; ++pass)
        for (u32 variation = 0; variation < variations; ++variation) {
            const ShaderCode* v = source.vertexShader(pass, variation);
            const ShaderCode* p = source.pixelShader(pass, variation);
            // The index is the code's distance from the first shader of its stage.
            const u32 vi = v ? u32(v - &source.vertexShaderAt(0)) : 0xFFFF;
            const u32 pi = p ? u32(p - &source.pixelShaderAt(0)) : 0xFFFF;
            selection.push_back(vi << 16 | pi);
        }
    Technique* technique = create(registry, vertex, pixel, passes, variations, selection);
    if (!technique)
        return nullptr;
    // Links are set after create because take builds shaders in source order and fails as a whole,
    // so index i in mVertex is the source's shader i.
    for (u32 i = 0; i < technique->mVertex.size(); ++i) {
        technique->mVertex[i]->owner = &source;
        technique->mVertex[i]->code = &source.vertexShaderAt(i);
    }
    for (u32 i = 0; i < technique->mPixel.size(); ++i) {
        technique->mPixel[i]->owner = &source;
        technique->mPixel[i]->code = &source.pixelShaderAt(i);
    }
    // The reference is taken only once the technique exists, and the destructor gives it back.
    source.addRef();
    technique->mSource = &source;
    return technique;
}

cTrans::Technique::~Technique()
{
    // The shaders point into the source's code: they go first.
    mVertex.clear();
    // Clearing both lists first destroys every shader while `code` still points into the source's
    // live code.
    mPixel.clear();
    if (mSource)
        mSource->release();
}

bool cTrans::Technique::shaders(u32 pass, u32 variation, const TransShader** vertex, const TransShader** pixel) const
{
    if (pass >= mPasses || variation >= mVariations)
        return false;
    // Entries run pass-major; with 3 variations, pass 1 and variation 2 read entry 5.
    u32 entry = mSelection[size_t(pass) * mVariations + variation];
    // The none marker 0xFFFF is past any real count below 65536, so the size check below returns
    // false for it.
    u32 v = entry >> 16, p = entry & 0xFFFF;
    if (v >= mVertex.size() || p >= mPixel.size())
        return false;
    *vertex = mVertex[v].get();
    *pixel = mPixel[p].get();
    return true;
}

void cTrans::Technique::dropDevice()
{
    // The source drops its device shaders first; a linked TransShader then only clears its own
    // pointer.
    if (mSource)
        mSource->dropDevice();
    for (auto& shader : mVertex)
        shader->dropDevice();
    for (auto& shader : mPixel)
        shader->dropDevice();
}

void cTrans::Technique::addProperties(RkPropertyList& list)
{
    Element::addProperties(list);
    // Both counts are exposed as read-only and are not saved.
    list.add("Pass", RK_PT_U32, &mPasses, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("Pipeline", RK_PT_U32, &mVariations, this, RK_PA_READONLY | RK_PA_NOSAVE);
}
