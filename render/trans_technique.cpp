/*
 * Builds, checks and queries shader techniques for the recorder. create() checks every binding of
 * each shader description against its stage's register limits. It also packs the per-group binding
 * counts into one word, so a returned technique only holds shaders whose bindings fit the replay's
 * tables. A technique is a grid of passes by variations. Each cell holds a selection entry whose
 * high 16 bits pick a vertex shader and whose low 16 bits pick a pixel shader. Device shaders are
 * made on first use and given back by dropDevice().
 */
#include "render/trans_technique.h"

#include "foundation/property.h"

RK_REGISTER_CLASS(cTrans::Technique, cTrans::Element)

namespace {

struct Field {
    u32 shift, bits;
};
// Bit fields of the count word, one per group (shift, width), 24 bits in all, so groups hold at
// most 15, 15, 3, 31, 63 and 7 bindings. Counts {2, 1, 0, 3, 0, 0} pack as 2 + (1 << 4) + (3 <<
// 10) = 3090.
constexpr Field kFields[TRANS_BIND_GROUPS] = {{0, 4}, {4, 4}, {8, 2}, {10, 5}, {15, 6}, {21, 3}};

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
        // Every group not named above counts against the stage's float registers.
        return stage == RdShaderStage::Vertex ? RD_VS_FLOAT_REGISTERS : RD_PS_FLOAT_REGISTERS;
    }
}

// Registers a binding covers.
u32 span(u32 group, const TransBinding& b)
{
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
        for (const TransBinding& b : desc.groups[g]) {
            // Out-of-range slots and registers would index past the replay's tables.
            if (b.parameter >= TRANS_PARAMETER_SLOTS || u32(b.reg) + span(g, b) > registerLimit(desc.stage, g) ||
                (g != TRANS_BIND_SAMPLER && g != TRANS_BIND_BOOL && g != TRANS_BIND_FLOAT && b.extra == 0))
                return nullptr;
            shader->bindings.push_back(b);
        }
    }
    // A description with empty source is refused, as is a group count too large for its field.
    // Returning null frees the partly built shader.
    if (desc.source.empty() || !transMakeCountWord(counts, &shader->countWord))
        return nullptr;
    return shader;
}

} // namespace

u32 transBindingCount(u32 countWord, u32 group)
{
    if (group >= TRANS_BIND_GROUPS)
        return 0;
    // Reads one field back out of the count word, so 3090 gives (3090 >> 10) & 31 = 3 for group 3.
    // A group number past the last gives 0.
    return countWord >> kFields[group].shift & ((1u << kFields[group].bits) - 1);
}

bool transMakeCountWord(const u32 (&counts)[TRANS_BIND_GROUPS], u32* out)
{
    u32 word = 0;
    for (u32 g = 0; g < TRANS_BIND_GROUPS; ++g) {
        if (counts[g] >= (1u << kFields[g].bits))
            return false;
        word |= counts[g] << kFields[g].shift;
    }
    *out = word;
    return true;
}

TransShader::~TransShader()
{
    if (mDevice)
        mDevice->release();
}

void TransShader::dropDevice()
{
    if (mDevice)
        mDevice->release();
    mDevice = nullptr;
}

RdShader* TransShader::deviceShader(RdDevice& device) const
{
    if (!mDevice) {
        // The device shader is made on the first call and kept. Later calls return it until
        // dropDevice() releases it.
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
    // The product is taken in 64 bits so a huge grid cannot wrap to a small size. The selection
    // must hold exactly one entry per pass and variation.
    if (passes == 0 || variations == 0 || u64(passes) * variations != selection.size())
        return nullptr;
    auto* technique = new Technique();
    if (!technique)
        return nullptr;
    auto take = [](const std::vector<TransShaderDesc>& descs, RdShaderStage stage,
                   std::vector<std::unique_ptr<TransShader>>& out) {
        for (const TransShaderDesc& desc : descs) {
            // A description whose stage does not match its list fails the whole technique. take()
            // stops at the first such failure, and deleting the technique frees the shaders
            // already built.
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
    // The technique is returned only when the registry accepts it.
    return registry.add(technique) ? technique : nullptr;
}

bool cTrans::Technique::shaders(u32 pass, u32 variation, const TransShader** vertex, const TransShader** pixel) const
{
    if (pass >= mPasses || variation >= mVariations)
        return false;
    // Entries are stored row by row, one row per pass. With 2 variations, pass 1 variation 0 is
    // entry 2, and an entry of 0x00010002 picks vertex shader 1 and pixel shader 2. If either
    // index is out of range, the call fails and leaves the outputs untouched.
    u32 entry = mSelection[size_t(pass) * mVariations + variation];
    u32 v = entry >> 16, p = entry & 0xFFFF;
    if (v >= mVertex.size() || p >= mPixel.size())
        return false;
    *vertex = mVertex[v].get();
    *pixel = mPixel[p].get();
    return true;
}

void cTrans::Technique::dropDevice()
{
    for (auto& shader : mVertex)
        shader->dropDevice();
    for (auto& shader : mPixel)
        shader->dropDevice();
}

void cTrans::Technique::addProperties(RkPropertyList& list)
{
    Element::addProperties(list);
    // Both counts are shown read-only and are not saved. "Pipeline" shows the variation count.
    list.add("Pass", RK_PT_U32, &mPasses, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("Pipeline", RK_PT_U32, &mVariations, this, RK_PA_READONLY | RK_PA_NOSAVE);
}
