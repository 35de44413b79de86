/*
 * Serializes a BfxFile into a little-endian byte image: a header, the parameter table, one 16-byte
 * directory row per technique, then each technique's descriptor block followed by its code block.
 * writeTechnique builds a descriptor in three stages. First it sizes the fixed tables; then it
 * appends shader records and binding words; finally it appends NUL-terminated names, patching each
 * offset into the tables as each part lands. Shader payloads go into a separate code block.
 * countWord packs per-group binding counts into one word per shader. The first failed check stops
 * the write and leaves a message in error.
 */
#include "tools/bfx_writer.h"

#include <cstring>

#include "render/shaders/bfx_format.h"

namespace {

// Appends v as four little-endian bytes.
void putU32(std::vector<u8>& out, u32 v)
{
    const u8 bytes[4] = {u8(v), u8(v >> 8), u8(v >> 16), u8(v >> 24)};
    out.insert(out.end(), bytes, bytes + 4);
}

// Overwrites four bytes already present at `at`; at + 4 must not exceed the size.
void setU32(std::vector<u8>& out, size_t at, u32 v)
{
    const u8 bytes[4] = {u8(v), u8(v >> 8), u8(v >> 16), u8(v >> 24)};
    std::memcpy(out.data() + at, bytes, 4);
}

// Pads with zeros to a multiple of 4; a size of 13 becomes 16.
void align4(std::vector<u8>& out) { out.resize((out.size() + 3) & ~size_t(3), 0); }

// The count word of a shader's bindings, which must come in group order.
bool countWord(const BfxShader& shader, u32& word, std::string& error)
{
    u32 counts[u32(ShaderBindingGroup::Count)] = {};
    u32 last = 0;
    for (const BfxBinding& b : shader.bindings) {
        // Groups may repeat but never go back; groups 0, 0, 2, 1 fail at the 1.
        if (u32(b.group) < last || b.group >= ShaderBindingGroup::Count) {
            error = "bindings are not in group order";
            return false;
        }
        last = u32(b.group);
        ++counts[last];
    }
    word = 0;
    for (u32 g = 0; g < u32(ShaderBindingGroup::Count); ++g) {
        const ShaderBindingGroupField field = kShaderBindingGroupFields[g];
        // Each count must fit its field's width; a 3-bit field allows at most 7 bindings.
        if (counts[g] >= (1u << field.bits)) {
            error = "a shader has too many bindings of one kind (" + std::to_string(counts[g]) + ")";
            return false;
        }
        word |= counts[g] << field.shift;
    }
    if (shader.bindings.size() > kShaderMaxBindings) {
        error = "a shader has more than " + std::to_string(kShaderMaxBindings) + " bindings";
        return false;
    }
    // The total number of bindings goes in its own field above the per-group counts.
    word |= u32(shader.bindings.size()) << kShaderBindingTotalShift;
    return true;
}

// One technique's descriptor and code blocks.
bool writeTechnique(const BfxTechnique& t, std::vector<u8>& descriptor, std::vector<u8>& code, std::string& error)
{
    // The selection table holds one entry per pass for each variation, and at least one pass is
    // required.
    const u32 variations = t.variationCount();
    if (t.selection.size() != size_t(t.passCount) * variations || t.passCount == 0) {
        error = "the selection table does not hold passes x variations entries";
        return false;
    }
    // Neither shader list may be longer than kNoShader.
    if (t.vertex.size() > bfx::kNoShader || t.pixel.size() > bfx::kNoShader) {
        error = "too many shaders";
        return false;
    }
    // Fixed parts first, then the shader records, then the names.
    const u32 switchTable = bfx::kDescriptorHeaderSize;
    // Each switch gets a value list of 4-byte name offsets after the switch table; switches with 3
    // and 2 values take 12 and 8 bytes.
    u32 at = switchTable + u32(t.switches.size()) * bfx::kSwitchSize;
    std::vector<u32> valueLists;
    for (const BfxSwitch& s : t.switches) {
        valueLists.push_back(at);
        at += u32(s.values.size()) * 4;
    }
    const u32 selectionTable = at;
    at += u32(t.selection.size()) * 4;
    const u32 vertexList = at;
    at += u32(t.vertex.size()) * 4;
    const u32 pixelList = at;
    at += u32(t.pixel.size()) * 4;

    // The fixed part is zero-filled to its final size; shader records and names are appended after
    // it.
    descriptor.assign(at, 0);
    setU32(descriptor, 0, u32(t.selection.size()));
    setU32(descriptor, 4, u32(t.switches.size()));
    setU32(descriptor, 8, variations);
    setU32(descriptor, 12, u32(t.pixel.size()));
    setU32(descriptor, 16, u32(t.vertex.size()));
    setU32(descriptor, 20, switchTable);
    setU32(descriptor, 24, selectionTable);
    setU32(descriptor, 28, vertexList);
    setU32(descriptor, 32, pixelList);
    for (size_t i = 0; i < t.selection.size(); ++i)
        setU32(descriptor, selectionTable + 4 * i, t.selection[i]);

    // For each shader, appends an aligned payload to code (tag, stage, inputs, text size, text).
    // It also appends a descriptor record (a zero word, payload offset, payload size, count word,
    // one word per binding) and points the shader's list slot at that record.
    auto writeShaders = [&](const std::vector<BfxShader>& shaders, u32 list) {
        for (size_t i = 0; i < shaders.size(); ++i) {
            const BfxShader& shader = shaders[i];
            u32 word;
            if (!countWord(shader, word, error))
                return false;
            align4(code);
            const u32 payload = u32(code.size());
            putU32(code, bfx::kPayloadTag);
            putU32(code, shader.stage == RdShaderStage::Vertex ? bfx::kStageVertex : bfx::kStagePixel);
            putU32(code, shader.inputs);
            putU32(code, u32(shader.text.size()));
            code.insert(code.end(), shader.text.begin(), shader.text.end());
            // The slot is set before the record is appended, so it holds the record's start.
            setU32(descriptor, list + 4 * i, u32(descriptor.size()));
            putU32(descriptor, 0);
            putU32(descriptor, payload);
            putU32(descriptor, bfx::kPayloadHeaderSize + u32(shader.text.size()));
            putU32(descriptor, word);
            for (const BfxBinding& b : shader.bindings)
                putU32(descriptor, u32(b.parameter) | u32(b.reg) << 16 | u32(b.count) << 24);
        }
        return true;
    };
    // A countWord failure has already filled error through the captured reference.
    if (!writeShaders(t.vertex, vertexList) || !writeShaders(t.pixel, pixelList))
        return false;

    // Appends text with a NUL terminator and returns its offset in the descriptor.
    auto name = [&](const std::string& text) {
        const u32 offset = u32(descriptor.size());
        descriptor.insert(descriptor.end(), text.begin(), text.end());
        descriptor.push_back(0);
        return offset;
    };
    // Strides grow in mixed radix: each switch's stride is the product of the value counts before
    // it, so switches with 3 and 2 values get strides 1 and 3.
    u32 stride = 1;
    for (size_t s = 0; s < t.switches.size(); ++s) {
        const BfxSwitch& sw = t.switches[s];
        if (sw.values.empty() || sw.values.size() > 255 || sw.name.size() > bfx::kMaxName) {
            error = "switch " + sw.name + " needs 1 to 255 values";
            return false;
        }
        const u32 entry = switchTable + u32(s) * bfx::kSwitchSize;
        setU32(descriptor, entry, name(sw.name));
        // The stride is kept in the masked low bits and the value count in the top byte.
        setU32(descriptor, entry + 4, (stride & bfx::kStrideMask) | u32(sw.values.size()) << 24);
        setU32(descriptor, entry + 8, valueLists[s]);
        for (size_t v = 0; v < sw.values.size(); ++v)
            setU32(descriptor, valueLists[s] + 4 * u32(v), name(sw.values[v]));
        stride *= u32(sw.values.size());
    }
    // Pads the descriptor so the next block starts on a 4-byte boundary.
    align4(descriptor);
    return true;
}

} // namespace

bool writeBfx(const BfxFile& file, std::vector<u8>& out, std::string& error)
{
    out.clear();
    if (file.techniques.size() > 0xFFFF) {
        error = "more than 65535 techniques in one file";
        return false;
    }
    putU32(out, bfx::kMagic);
    out.push_back(u8(bfx::kVersion));
    out.push_back(u8(bfx::kVersion >> 8));
    out.push_back(u8(file.techniques.size()));
    out.push_back(u8(file.techniques.size() >> 8));
    // Each parameter takes 8 bytes: id, type, count and two zero pad bytes.
    putU32(out, u32(file.parameters.size()));
    for (const BfxParameter& p : file.parameters) {
        putU32(out, p.id);
        out.push_back(u8(p.type));
        out.push_back(p.count);
        out.push_back(0);
        out.push_back(0);
    }
    // Blocks are held back until every directory row is written, so all rows come before the
    // blocks, with each technique's descriptor followed by its code.
    std::vector<std::vector<u8>> blocks;
    for (const BfxTechnique& t : file.techniques) {
        std::vector<u8> descriptor, code;
        if (!writeTechnique(t, descriptor, code, error))
            return false;
        putU32(out, t.id);
        putU32(out, u32(descriptor.size()));
        putU32(out, u32(code.size()));
        // The fourth word of each 16-byte directory row is always zero.
        putU32(out, 0);
        blocks.push_back(std::move(descriptor));
        blocks.push_back(std::move(code));
    }
    for (const std::vector<u8>& block : blocks)
        out.insert(out.end(), block.begin(), block.end());
    return true;
}
