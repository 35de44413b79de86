/*
 * Turns the bytes of a BFX shader file into a BfxFile, checking each count, offset, index and
 * register before using it. bfxRead resets the output and runs a Reader over the bytes. The Reader
 * reads the header, the parameter table and the technique table, then each technique's descriptor
 * and code blocks in file order. readTechnique reads the switches, the selection table and the two
 * shader lists, and readShader reads one shader record, its payload and its bindings. On failure,
 * the fail helpers build a message that names the technique and the shader, and bfxRead empties
 * the output again, so a refused file never leaves a partly filled BfxFile.
 */
#include "render/shaders/bfx_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "foundation/binary_view.h"

#include "render/shaders/bfx_format.h"

// Product of every switch's value count, and 1 with no switches. For example, switches of 2 and 3
// values give 6 variations. A switch with no values would make this 0, but the reader refuses such
// switches.
u32 BfxTechnique::variationCount() const
{
    u32 count = 1;
    for (const BfxSwitch& s : switches)
        count *= u32(s.values.size());
    return count;
}

// `registers` is the binding's register count. SingleFloats takes a Float, or a Float4 bound to
// exactly one register, while FloatArrays takes a Float4 of any count. Any group outside the
// switch fits nothing.
bool bfxGroupFits(ShaderBindingGroup group, ShaderParamType type, u32 registers)
{
    switch (group) {
    case ShaderBindingGroup::Samplers: return type == ShaderParamType::Sampler;
    case ShaderBindingGroup::Booleans: return type == ShaderParamType::Bool;
    case ShaderBindingGroup::IntVectors: return type == ShaderParamType::IntVector;
    case ShaderBindingGroup::SingleFloats:
        return type == ShaderParamType::Float || (type == ShaderParamType::Float4 && registers == 1);
    case ShaderBindingGroup::FloatArrays: return type == ShaderParamType::Float4;
    case ShaderBindingGroup::VariableArrays: return type == ShaderParamType::FloatArray;
    default: return false;
    }
}

// Samplers count stages, which differ between vertex and pixel. Booleans and IntVectors share one
// limit across stages. FloatArrays, SingleFloats, VariableArrays and any other group fall to the
// stage's float register count.
u32 bfxRegisterLimit(ShaderBindingGroup group, RdShaderStage stage)
{
    const bool vertex = stage == RdShaderStage::Vertex;
    switch (group) {
    case ShaderBindingGroup::Samplers: return vertex ? RD_VERTEX_SAMPLERS : RD_PIXEL_SAMPLERS;
    case ShaderBindingGroup::Booleans: return RD_BOOL_REGISTERS;
    case ShaderBindingGroup::IntVectors: return RD_INT_REGISTERS;
    default: return vertex ? RD_VS_FLOAT_REGISTERS : RD_PS_FLOAT_REGISTERS;
    }
}

namespace {

std::string hex(u32 value) { return rkHexText(value); }
std::string number(u64 value) { return rkNumberText(value); }


class Reader {
public:
    Reader(BfxFile& out, std::string& error) : mOut(out), mError(error) {}

    // The checks follow file order, and each table is range-checked before any of its fields is
    // read. Sizes are computed in u64, so a count times an entry size cannot wrap.
    bool run(const u8* data, size_t size)
    {
        const RkBinaryView file(data, size);
        if (size > bfx::kMaxFileSize)
            return fail("the file is larger than " + number(bfx::kMaxFileSize) + " bytes");
        if (!file.has(0, bfx::kHeaderSize) || file.u32At(0) != bfx::kMagic)
            return fail("not a BFX shader file");
        if (file.u16At(4) != bfx::kVersion)
            return fail("version " + hex(file.u16At(4)) + " cannot be read (only " + hex(bfx::kVersion) + ")");
        // The technique count is a u16 at offset 6, and the parameter count is a u32 at offset 8.
        const u32 techniques = file.u16At(6);
        const u32 parameters = file.u32At(8);
        const u64 parameterTable = bfx::kHeaderSize;
        if (!file.has(parameterTable, u64(parameters) * bfx::kParameterSize))
            return fail("the table of " + number(parameters) + " parameters runs past the end of the file");
        const u64 techniqueTable = parameterTable + u64(parameters) * bfx::kParameterSize;
        if (!file.has(techniqueTable, u64(techniques) * bfx::kTechniqueSize))
            return fail("the table of " + number(techniques) + " techniques runs past the end of the file");

        mOut.parameters.resize(parameters);
        for (u32 i = 0; i < parameters; ++i) {
            const u64 at = parameterTable + u64(i) * bfx::kParameterSize;
            BfxParameter& p = mOut.parameters[i];
            p.id = file.u32At(at);
            const u8 type = file.u8At(at + 4);
            p.count = file.u8At(at + 5);
            // The type is checked against Count before the cast, so the enum only ever holds a
            // known value.
            if (type >= u8(ShaderParamType::Count))
                return fail("parameter " + hex(p.id) + " has the unknown type " + number(type));
            p.type = ShaderParamType(type);
            // Only register-based types need a nonzero count; samplers, booleans and single floats
            // may keep 0.
            const bool registers = p.type == ShaderParamType::IntVector || p.type == ShaderParamType::Float4 ||
                                   p.type == ShaderParamType::FloatArray;
            if (registers && p.count == 0)
                return fail("parameter " + hex(p.id) + " has no registers");
        }

        // Blocks lie back to back after the technique table, so each technique's descriptor starts
        // at the sum of the D + C of the techniques before it.
        u64 block = techniqueTable + u64(techniques) * bfx::kTechniqueSize;
        mOut.techniques.resize(techniques);
        for (u32 t = 0; t < techniques; ++t) {
            const u64 at = techniqueTable + u64(t) * bfx::kTechniqueSize;
            BfxTechnique& technique = mOut.techniques[t];
            technique.id = file.u32At(at);
            const u64 descriptorSize = file.u32At(at + 4), codeSize = file.u32At(at + 8);
            if (!mSeenTechniques.insert(technique.id).second)
                return fail("technique " + hex(technique.id) + " appears twice");
            // block + descriptorSize is u64, so a descriptor size of up to 2^32-1 cannot wrap past
            // the range check.
            if (!file.has(block, descriptorSize) || !file.has(block + descriptorSize, codeSize))
                return fail("technique " + hex(technique.id) + " runs past the end of the file");
            // Set before readTechnique so that every failTechnique message below names this
            // technique.
            mTechnique = hex(technique.id);
            if (!readTechnique(file.sub(block, descriptorSize), file.sub(block + descriptorSize, codeSize),
                               technique))
                return false;
            block += descriptorSize + codeSize;
        }
        // The last block must end exactly at the file's end. Here block can only be at or below
        // size, because each block passed has().
        if (block != size)
            return fail(number(size - block) + " bytes follow the last technique");
        return true;
    }

private:
    // Stores the message and returns false, so each check can end with `return fail(...)`.
    bool fail(const std::string& why)
    {
        mError = why;
        return false;
    }
    bool failTechnique(const std::string& why) { return fail("technique " + mTechnique + ": " + why); }

    // `d` is the descriptor block and `code` is the code block. Every offset read from the
    // descriptor is relative to the start of its own block.
    bool readTechnique(const RkBinaryView& d, const RkBinaryView& code, BfxTechnique& out)
    {
        if (!d.has(0, bfx::kDescriptorHeaderSize))
            return failTechnique("the descriptor block is shorter than its header");
        const u32 entries = d.u32At(0), switches = d.u32At(4), variations = d.u32At(8);
        const u32 pixelCount = d.u32At(12), vertexCount = d.u32At(16);
        const u64 switchTable = d.u32At(20), selectionTable = d.u32At(24);
        const u64 vertexList = d.u32At(28), pixelList = d.u32At(32);

        if (switches > bfx::kMaxSwitches)
            return failTechnique(number(switches) + " switches (at most " + number(bfx::kMaxSwitches) + ")");
        if (!d.has(switchTable, u64(switches) * bfx::kSwitchSize))
            return failTechnique("the switch table lies outside the descriptor block");
        // `product` is the running variation count. Each switch's stride must equal the product of
        // the value counts before it. For example, Filter (2 values) needs stride 1 and Color (3
        // values) needs stride 2, which leaves product at 6.
        u64 product = 1;
        out.switches.resize(switches);
        for (u32 s = 0; s < switches; ++s) {
            BfxSwitch& sw = out.switches[s];
            const u64 at = switchTable + u64(s) * bfx::kSwitchSize;
            const u32 word = d.u32At(at + 4);
            // Value count in the top byte, stride in the low 24 bits.
            const u32 values = word >> 24;
            const u64 names = d.u32At(at + 8);
            sw.stride = word & bfx::kStrideMask;
            if (!d.textAt(d.u32At(at), sw.name, bfx::kMaxName))
                return failTechnique("switch " + number(s) + " has a bad name offset");
            if (values == 0)
                return failTechnique("switch " + sw.name + " has no values");
            if (sw.stride != product)
                return failTechnique("switch " + sw.name + " has the stride " + number(sw.stride) + " instead of " +
                                     number(product));
            product *= values;
            // Checked after every multiply, so product stays within kMaxVariations times one value
            // count (at most 255) and cannot overflow u64.
            if (product > ShaderSelector::kMaxVariations)
                return failTechnique("more than " + number(ShaderSelector::kMaxVariations) + " variations");
            if (!d.has(names, u64(values) * 4))
                return failTechnique("the value names of switch " + sw.name + " lie outside the descriptor block");
            sw.values.resize(values);
            for (u32 v = 0; v < values; ++v)
                if (!d.textAt(d.u32At(names + 4 * u64(v)), sw.values[v], bfx::kMaxName))
                    return failTechnique("value " + number(v) + " of switch " + sw.name + " has a bad name offset");
        }
        if (variations != product)
            return failTechnique(number(variations) + " variations where the switches make " + number(product));
        // Entries must be a whole number of passes. With 6 variations, 12 entries give 2 passes,
        // while 7 or 0 entries are refused. variations cannot be 0 here, because it equals
        // product, which is at least 1.
        if (entries == 0 || entries % variations != 0 || entries / variations > bfx::kMaxPasses)
            return failTechnique(number(entries) + " selection entries do not make 1 to " + number(bfx::kMaxPasses) +
                                 " passes of " + number(variations) + " variations");
        out.passCount = entries / variations;
        if (!d.has(selectionTable, u64(entries) * 4))
            return failTechnique("the selection table lies outside the descriptor block");
        out.selection.resize(entries);
        for (u32 i = 0; i < entries; ++i)
            out.selection[i] = d.u32At(selectionTable + 4 * u64(i));

        // Per the format, each selection entry holds a shader index in 16 bits and an index at or
        // past its count means none, so counts above kNoShader are refused.
        if (vertexCount > bfx::kNoShader || pixelCount > bfx::kNoShader)
            return failTechnique("more than " + number(bfx::kNoShader) + " shaders of one stage");
        // Each shader takes its own record and payload: more of either than the blocks hold
        // means entries share bytes, which the writer never does.
        u64 recordBytes = 0, payloadBytes = 0;
        // Reads one stage's offset list. It sets mShader for failShader messages, and recordBytes
        // and payloadBytes keep adding up across both stages.
        auto readList = [&](u64 list, u32 count, RdShaderStage stage, std::vector<BfxShader>& shaders) {
            const char* kind = stage == RdShaderStage::Vertex ? "vertex" : "pixel";
            if (!d.has(list, u64(count) * 4))
                return failTechnique(std::string("the ") + kind + " shader list lies outside the descriptor block");
            shaders.resize(count);
            for (u32 i = 0; i < count; ++i) {
                mShader = std::string(kind) + " shader " + number(i);
                if (!readShader(d, code, d.u32At(list + 4 * u64(i)), stage, shaders[i], recordBytes, payloadBytes))
                    return false;
            }
            return true;
        };
        // Vertex shaders are read first, and && stops at the first failure.
        return readList(vertexList, vertexCount, RdShaderStage::Vertex, out.vertex) &&
               readList(pixelList, pixelCount, RdShaderStage::Pixel, out.pixel);
    }

    bool failShader(const std::string& why) { return failTechnique(mShader + ": " + why); }

    bool readShader(const RkBinaryView& d, const RkBinaryView& code, u64 record, RdShaderStage stage, BfxShader& out,
                    u64& recordBytes, u64& payloadBytes)
    {
        if (!d.has(record, bfx::kShaderRecordSize))
            return failShader("the record lies outside the descriptor block");
        const u64 payload = d.u32At(record + 4), payloadSize = d.u32At(record + 8);
        const u32 countWord = d.u32At(record + 12);

        // Splits the count word into per-group counts using each group's shift and bit width.
        // Their sum must equal the total stored in the word's top bits.
        u32 groupCounts[u32(ShaderBindingGroup::Count)];
        u32 total = 0;
        for (u32 g = 0; g < u32(ShaderBindingGroup::Count); ++g) {
            const ShaderBindingGroupField field = kShaderBindingGroupFields[g];
            groupCounts[g] = (countWord >> field.shift) & ((1u << field.bits) - 1);
            total += groupCounts[g];
        }
        if (total != countWord >> kShaderBindingTotalShift)
            return failShader("the binding counts add up to " + number(total) + ", not to the total " +
                              number(countWord >> kShaderBindingTotalShift));
        if (!d.has(record + bfx::kShaderRecordSize, u64(total) * 4))
            return failShader("the bindings lie outside the descriptor block");
        // The running sum over every shader record of both stages is compared with the descriptor
        // block's size.
        recordBytes += bfx::kShaderRecordSize + u64(total) * 4;
        if (recordBytes > d.size())
            return failShader("shader records share their bytes");

        // payloadSize is at least the header size, so the length comparison below cannot
        // underflow.
        if (payloadSize < bfx::kPayloadHeaderSize || !code.has(payload, payloadSize))
            return failShader("the payload lies outside the code block");
        payloadBytes += payloadSize;
        if (payloadBytes > code.size())
            return failShader("shader payloads share their bytes");
        // The payload header holds the tag, stage, input signature and text length at offsets 0,
        // 4, 8 and 12.
        const u32 tag = code.u32At(payload);
        if (tag != bfx::kPayloadTag)
            return failShader("the code is not a GLSL payload (tag " + hex(tag) +
                              "); this program runs GLSL 4.50 shaders only");
        const u32 payloadStage = code.u32At(payload + 4);
        if (payloadStage != (stage == RdShaderStage::Vertex ? bfx::kStageVertex : bfx::kStagePixel))
            return failShader("the payload is for stage " + number(payloadStage));
        const u64 length = code.u32At(payload + 12);
        if (length != payloadSize - bfx::kPayloadHeaderSize)
            return failShader("the text length " + number(length) + " does not match the payload size");
        const u8* text = code.data() + payload + bfx::kPayloadHeaderSize;
        // A zero byte is refused, so the text has no embedded terminator.
        if (std::memchr(text, 0, size_t(length)))
            return failShader("the text holds a zero byte");
        out.stage = stage;
        out.inputs = code.u32At(payload + 8);
        out.text.assign(reinterpret_cast<const char*>(text), size_t(length));

        out.bindings.resize(total);
        // `index` runs across all groups, so bindings stay in group order, as the record stores
        // them.
        u32 index = 0;
        for (u32 g = 0; g < u32(ShaderBindingGroup::Count); ++g) {
            const auto group = ShaderBindingGroup(g);
            const u32 limit = bfxRegisterLimit(group, stage);
            for (u32 n = 0; n < groupCounts[g]; ++n, ++index) {
                const u32 word = d.u32At(record + bfx::kShaderRecordSize + 4 * u64(index));
                BfxBinding& b = out.bindings[index];
                // Low 16 bits hold the parameter index, byte 2 the first register and byte 3 the
                // register count.
                b.parameter = u16(word);
                b.reg = u8(word >> 16);
                b.count = u8(word >> 24);
                b.group = group;
                const std::string which = "binding " + number(index);
                if (b.parameter >= mOut.parameters.size())
                    return failShader(which + " names parameter " + number(b.parameter) + " of " +
                                      number(mOut.parameters.size()));
                const BfxParameter& p = mOut.parameters[b.parameter];
                // For samplers the file's count is replaced with 0 and reg must be a stage below
                // the limit. Booleans must bind exactly one register.
                if (group == ShaderBindingGroup::Samplers || group == ShaderBindingGroup::Booleans) {
                    if (group == ShaderBindingGroup::Samplers)
                        b.count = 0;
                    else if (b.count != 1)
                        return failShader(which + " binds " + number(b.count) + " boolean registers");
                    if (b.reg >= limit)
                        return failShader(which + " uses register " + number(b.reg) + " of " + number(limit));
                } else {
                    // The sum is taken in u32, so reg 254 with count 4 gives 258 and fails against
                    // the limit rather than wrapping in a u8.
                    if (b.count == 0 || u32(b.reg) + b.count > limit)
                        return failShader(which + " uses registers " + number(b.reg) + " to " +
                                          number(u32(b.reg) + b.count) + " of " + number(limit));
                    // A binding may cover fewer registers than its parameter declares, but never
                    // more.
                    if (b.count > p.count)
                        return failShader(which + " binds " + number(b.count) + " registers of parameter " +
                                          hex(p.id) + ", which has " + number(p.count));
                }
                // Uses the count as set above, so samplers are checked with 0 registers.
                if (!bfxGroupFits(group, p.type, b.count))
                    return failShader(which + " binds the " + rdShaderParamTypeName(p.type) + " parameter " +
                                      hex(p.id) + " in the wrong group");
            }
        }
        return true;
    }

    // References to the caller's output and error string; the Reader writes straight into them.
    BfxFile& mOut;
    std::string& mError;
    std::string mTechnique, mShader;
    // Technique ids already read; a repeated id is refused.
    std::unordered_set<u32> mSeenTechniques;
};

} // namespace

// out is reset before reading and again on failure, so callers see either a fully checked file or
// an empty one.
bool bfxRead(const u8* data, size_t size, BfxFile& out, std::string& error)
{
    out = BfxFile();
    Reader reader(out, error);
    if (reader.run(data, size))
        return true;
    out = BfxFile();
    return false;
}
