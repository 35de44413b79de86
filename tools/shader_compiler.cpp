/*
 * Compiles technique descriptions into a BfxFile. compileShaderFile parses the description and
 * hands each technique to one Compiler, which shares a name registry, the output file, the error
 * string and caches of loaded sources and parameter entries across all techniques of the file. For
 * every pass and switch variation, shaderFor builds a #define preamble from only the switches the
 * source mentions and reuses a shader already compiled under the same key. Otherwise compile
 * validates the source, place gives registers to the uniforms the reflection reports active, and
 * the uniform declarations are replaced by accessor macros or functions over register banks.
 * checkPairs then validates unpaired shaders alone and links every vertex/pixel pair used, and
 * buildShaderFile serialises the result with writeBfx.
 */
#include "tools/shader_compiler.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "foundation/ascii_text.h"
#include "render/shaders/bfx_format.h"
#include "render/shaders/shader_builtins.h"
#include "render/shaders/shader_hash.h"
#include "tools/bfx_writer.h"
#include "tools/glsl_source.h"
#include "tools/glsl_validator.h"
#include "tools/shader_name_registry.h"
#include "tools/technique_source.h"

namespace {

// How a GLSL parameter type sits in the registers.
struct GlslParamType {
    const char* glsl;
    // The engine type a parameter of this GLSL type is recorded as.
    ShaderParamType type;
    // Whole registers per element; the matrix types take one vec4 register per column, so mat3x4
    // takes 3.
    u32 registers;        // per element
    // Appended when reading a single register, so a vec3 reads only the first three components.
    const char* swizzle;  // of the register, for the narrower vectors
    // place refuses an array of a type with false here, such as float or bool.
    bool arrayAllowed;
};

// Searched by exact GLSL type name; sampler types are not listed and are matched by prefix in
// paramType.
const GlslParamType kParamTypes[] = {
    {"bool", ShaderParamType::Bool, 1, "", false},
    {"int", ShaderParamType::IntVector, 1, ".x", true},
    {"ivec2", ShaderParamType::IntVector, 1, ".xy", true},
    {"ivec3", ShaderParamType::IntVector, 1, ".xyz", true},
    {"ivec4", ShaderParamType::IntVector, 1, "", true},
    {"float", ShaderParamType::Float, 1, ".x", false},
    {"vec2", ShaderParamType::Float4, 1, ".xy", true},
    {"vec3", ShaderParamType::Float4, 1, ".xyz", true},
    {"vec4", ShaderParamType::Float4, 1, "", true},
    {"mat2x4", ShaderParamType::Float4, 2, "", true},
    {"mat3x4", ShaderParamType::Float4, 3, "", true},
    {"mat4", ShaderParamType::Float4, 4, "", true},
};

// Tries an exact table match first. Otherwise any type starting with sampler, isampler or usampler
// (such as sampler2D or usampler3D) maps to one shared Sampler entry. Anything else returns null,
// which place reports as a type with no registers.
const GlslParamType* paramType(const std::string& glsl)
{
    for (const GlslParamType& t : kParamTypes)
        if (glsl == t.glsl)
            return &t;
    // Static, so the returned pointer stays valid after the call, like the pointers into
    // kParamTypes.
    static const GlslParamType kSampler{"sampler", ShaderParamType::Sampler, 1, "", false};
    const bool sampler = glsl.find("sampler") != std::string::npos &&
                         (glsl.rfind("sampler", 0) == 0 || glsl.rfind("isampler", 0) == 0 || glsl.rfind("usampler", 0) == 0);
    return sampler ? &kSampler : nullptr;
}

// Trailing blanks go (blanked declarations leave them); line breaks stay.
std::string trimLines(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // Number of spaces and tabs seen but not yet written; they are emitted only when a character
    // other than a newline follows.
    size_t blanks = 0;
    // Example: "a  \nb" becomes "a\nb" and a run at the very end is dropped, while "a\t b" becomes
    // "a  b" because each tab is written back as a space.
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            ++blanks;
            continue;
        }
        if (c != '\n')
            out.append(blanks, ' ');
        blanks = 0;
        out += c;
    }
    return out;
}

// Copy lower-cased one ASCII character at a time; used as the mParameters key, so names differing
// only in case share one file entry.
std::string lower(std::string text)
{
    for (char& c : text)
        c = rkAsciiLower(c);
    return text;
}

// A parameter one shader uses, where the compiler put it.
struct Placement {
    // Points into the uniforms vector of the compile call, so a Placement is only usable during
    // that call.
    const GlslUniform* declaration;
    const GlslParamType* glsl;
    // Index into mOut.parameters, filled by entry.
    u16 parameter;       // file index
    // Starts as the GLSL type's engine type; parameter replaces it with a built-in's type.
    ShaderParamType type;
    // Per-element registers times max(arraySize, 1); for mat3x4 x[4] that is 3 * 4 = 12.
    u32 registers;       // bound
    u32 reg;             // first register or sampler stage
    // Derived from type and registers after parameter runs; bindings are sorted by it.
    ShaderBindingGroup group;
};

// One instance per file. technique() runs once per technique and sets mTechnique and mWhere, which
// the private methods read.
class Compiler {
public:
    Compiler(const ShaderCompileContext& context, ShaderNameRegistry& names, BfxFile& out, std::string& error)
        : mContext(context), mNames(names), mOut(out), mError(error)
    {
    }

    bool technique(const TechniqueSource& source)
    {
        mTechnique = &source;
        // Claims the technique name in the shared registry first, so a name whose hash collides
        // with one already claimed stops the technique.
        if (!mNames.claim(source.name, mError))
            return false;
        BfxTechnique t;
        t.id = rdShaderHash(source.name);
        t.passCount = u32(source.passes.size());
        // Variation indices are mixed radix with the first switch least significant. With Fog (2
        // values) and Extra (3), the strides are 1 and 2, so variation 5 means Fog value 1 and
        // Extra value 2.
        u32 stride = 1;
        for (const TechniqueSourceSwitch& s : source.switches) {
            t.switches.push_back({s.name, s.values, stride});
            stride *= u32(s.values.size());
        }
        const u32 variations = source.variationCount();
        // Index 0 is for vertex shaders and 1 for pixel shaders. Keys are path plus the values of
        // the mentioned switches, so shaders are shared only within this technique.
        std::map<std::string, u32> compiled[2];
        std::set<std::pair<u32, u32>> pairs;
        // Pass-major table of size passes times variations. Each entry packs the vertex index in
        // the upper 16 bits and the pixel index in the lower bits, with kNoShader for a stage the
        // pass lacks.
        t.selection.assign(size_t(t.passCount) * variations, 0);
        for (u32 pass = 0; pass < t.passCount; ++pass) {
            for (u32 variation = 0; variation < variations; ++variation) {
                // Set before each shaderFor so that fail and source prefix errors with this pass
                // and its switch values.
                mWhere = where(pass, variation);
                u32 vertex = bfx::kNoShader, pixel = bfx::kNoShader;
                if (!shaderFor(RdShaderStage::Vertex, source.passes[pass].vertex, variation, t, compiled[0], vertex) ||
                    !shaderFor(RdShaderStage::Pixel, source.passes[pass].pixel, variation, t, compiled[1], pixel))
                    return false;
                t.selection[size_t(pass) * variations + variation] = vertex << 16 | pixel;
                // Only passes with both stages are linked; the set keeps each pair once, however
                // many variations share it.
                if (vertex != bfx::kNoShader && pixel != bfx::kNoShader)
                    pairs.insert({vertex, pixel});
            }
        }
        if (!checkPairs(t, pairs))
            return false;
        // Only a technique that passed every check is added to the file.
        mOut.techniques.push_back(std::move(t));
        return true;
    }

private:
    // Always returns false, so callers can write return fail(...); the message is prefixed with
    // mWhere.
    bool fail(const std::string& why)
    {
        mError = mWhere + ": " + why;
        return false;
    }

    std::string where(u32 pass, u32 variation) const
    {
        std::string text = "technique " + mTechnique->name + ", pass " + std::to_string(pass);
        // Decodes the variation exactly as the strides in technique encode it, giving for example
        // "technique tLwTestCompiled, pass 0, Fog Dense, Extra Three" for variation 5.
        u32 rest = variation;
        for (const TechniqueSourceSwitch& s : mTechnique->switches) {
            text += ", " + s.name + " " + s.values[rest % s.values.size()];
            rest /= u32(s.values.size());
        }
        return text;
    }

    const GlslSource* source(const std::string& path)
    {
        // Each path is loaded once per Compiler, and map nodes keep their address, so returned
        // pointers stay valid across later loads.
        auto found = mSources.find(path);
        if (found != mSources.end())
            return &found->second;
        GlslSource loaded;
        if (!glslLoadSource(mContext.contentRoot, path, loaded, mError)) {
            mError = mWhere + ": " + mError;
            return nullptr;
        }
        // Identifier set of the raw text, which shaderFor uses to decide which switches this
        // source depends on.
        mIdentifiers[path] = glslIdentifiers(loaded.text);
        return &mSources.emplace(path, std::move(loaded)).first->second;
    }

    // The index of the shader for this stage, source and variation, compiling it when it is new.
    bool shaderFor(RdShaderStage stage, const std::string& path, u32 variation, BfxTechnique& t,
                   std::map<std::string, u32>& compiled, u32& index)
    {
        // Set first, so an empty path (a stage the pass omits) succeeds with kNoShader.
        index = bfx::kNoShader;
        if (path.empty())
            return true;
        const GlslSource* text = source(path);
        if (!text)
            return false;
        const std::set<std::string>& ids = mIdentifiers[path];
        std::string defines = "#version 450 core\n";
        std::string key = path;
        u32 rest = variation;
        for (const TechniqueSourceSwitch& s : mTechnique->switches) {
            const u32 value = rest % u32(s.values.size());
            rest /= u32(s.values.size());
            // A switch counts as mentioned if its name or any NAME_VALUE identifier occurs, as
            // with Fog == Fog_Dense. Unmentioned switches add neither key nor defines, so
            // variations differing only in them share one shader.
            bool mentioned = ids.count(s.name) != 0;
            for (const std::string& v : s.values)
                mentioned = mentioned || ids.count(s.name + "_" + v) != 0;
            if (!mentioned)
                continue;
            // For value 1 of Fog the key becomes "path|1" and the defines are Fog 1, Fog_NoFog 0
            // and Fog_Dense 1.
            key += "|" + std::to_string(value);
            defines += "#define " + s.name + " " + std::to_string(value) + "\n";
            for (size_t v = 0; v < s.values.size(); ++v)
                defines += "#define " + s.name + "_" + s.values[v] + " " + std::to_string(v) + "\n";
        }
        auto found = compiled.find(key);
        if (found != compiled.end()) {
            index = found->second;
            return true;
        }
        std::vector<BfxShader>& list = stage == RdShaderStage::Vertex ? t.vertex : t.pixel;
        // Keeps every real index below kNoShader, so a compiled shader can never be mistaken for a
        // missing one.
        if (list.size() >= bfx::kNoShader)
            return fail("too many shaders");
        BfxShader shader;
        if (!compile(stage, *text, defines, path, shader))
            return false;
        index = u32(list.size());
        list.push_back(std::move(shader));
        compiled.emplace(key, index);
        return true;
    }

    // Maps the source-string numbers in a validator report to files: 0 is generated declarations
    // and i + 1 is files[i].
    std::string legend(const GlslSource& text) const
    {
        std::string out = "\n(source strings: 0 = generated declarations";
        for (size_t i = 0; i < text.files.size(); ++i)
            out += ", " + std::to_string(i + 1) + " = " + text.files[i];
        return out + ")";
    }

    bool compile(RdShaderStage stage, const GlslSource& text, const std::string& defines, const std::string& path,
                 BfxShader& out)
    {
        const char* kind = stage == RdShaderStage::Vertex ? "vertex shader " : "pixel shader ";
        std::vector<GlslUniform> uniforms;
        // Uniforms are scanned in the text without the defines; only those the validator's
        // reflection lists as active are placed.
        if (!glslFindUniforms(text.text, uniforms, mError))
            return fail(kind + path + ": " + mError);
        GlslReflection reflection;
        std::string report;
        // Validates this stage alone with its defines; on success reflection holds the active
        // uniforms and inputs.
        if (!glslValidate({{stage, defines + text.text}}, &reflection, report))
            return fail(kind + path + " does not compile:\n" + report + legend(text));

        std::vector<Placement> placements;
        if (!place(stage, uniforms, reflection, placements, kind + path))
            return false;

        std::string body = text.text;
        std::string accessors;
        // Declarations from the back, so that earlier positions stay valid.
        for (auto it = uniforms.rbegin(); it != uniforms.rend(); ++it) {
            // Placements have unique names because place skips repeats, so at most one candidate
            // matches.
            const Placement* p = nullptr;
            for (const Placement& candidate : placements)
                if (candidate.declaration->name == it->name)
                    p = &candidate;
            if (!p)
                continue; // unused: the plain declaration stays and costs nothing
            std::string replacement;
            // Samplers keep a real declaration with an explicit binding; vertex sampler stages are
            // shifted by RD_VERTEX_SAMPLER_BASE, and pixel stage 0 gives binding 0.
            if (p->type == ShaderParamType::Sampler) {
                const u32 binding = p->reg + (stage == RdShaderStage::Vertex ? u32(RD_VERTEX_SAMPLER_BASE) : 0u);
                replacement = "layout(binding = " + std::to_string(binding) + ") uniform " + it->type + " " + it->name + ";";
            }
            // Every character except newlines becomes a space, so the line structure stays. A
            // non-sampler declaration stays wholly blank, while a sampler's new declaration is
            // written over the start of the blank.
            std::string blank = body.substr(it->begin, it->end - it->begin);
            for (char& c : blank)
                if (c != '\n')
                    c = ' ';
            blank.replace(0, replacement.size(), replacement);
            body.replace(it->begin, it->end - it->begin, blank);
        }
        // Non-sampler parameters get an accessor. Arrays also have their indexing rewritten into
        // calls of the lwParam_ function accessor defines, and a rewrite failure is reported with
        // the shader kind and path.
        for (const Placement& p : placements) {
            if (p.type == ShaderParamType::Sampler)
                continue;
            accessors += accessor(stage, p);
            if (p.declaration->arraySize &&
                !glslRewriteIndexing(body, p.declaration->name, "lwParam_" + p.declaration->name, mError))
                return fail(kind + path + ": " + mError);
        }
        out.stage = stage;
        // The accessors must come after the defines and before the body that uses them.
        out.text = defines + accessors + trimLines(body);
        out.inputs = 0;
        // One bit per input location below 32 that is declared and read according to the
        // reflection; an input that is declared but never read sets no bit.
        for (const GlslInput& input : glslFindInputs(text.text))
            if (input.location < 32 && reflection.inputs.count(input.name))
                out.inputs |= 1u << input.location;
        // A stable sort keeps declaration order within each group while putting the bindings in
        // group order.
        std::stable_sort(placements.begin(), placements.end(),
                         [](const Placement& a, const Placement& b) { return a.group < b.group; });
        for (const Placement& p : placements)
            out.bindings.push_back({p.parameter, u8(p.reg), u8(p.type == ShaderParamType::Sampler ? 0 : p.registers),
                                    p.group});
        return true;
    }

    // Registers and the file's parameter entries for the active uniforms, in declaration order.
    bool place(RdShaderStage stage, const std::vector<GlslUniform>& uniforms, const GlslReflection& reflection,
               std::vector<Placement>& out, const std::string& what)
    {
        // Bindings per group, checked against the bit width of the group's field. The four
        // counters are register or stage cursors, and every group except Samplers, Booleans and
        // IntVectors uses the float one.
        u32 next[u32(ShaderBindingGroup::Count)] = {};
        u32 floats = 0, ints = 0, bools = 0, samplers = 0;
        std::set<std::string> seen;
        for (const GlslUniform& u : uniforms) {
            const GlslParamType* glsl = paramType(u.type);
            if (!glsl)
                return fail(what + ": parameter " + u.name + " has the type " + u.type + ", which has no registers");
            if (u.arraySize && !glsl->arrayAllowed)
                return fail(what + ": parameter " + u.name + " cannot be an array of " + u.type);
            // Compares against every declaration, active or not, so a name reused with another
            // type or array size always fails.
            for (const GlslUniform& other : uniforms)
                if (other.name == u.name && (other.type != u.type || other.arraySize != u.arraySize))
                    return fail(what + ": parameter " + u.name + " is declared with two types");
            // Inactive uniforms and later declarations of an already placed name take no
            // registers; the first declaration wins.
            if (!reflection.uniforms.count(u.name) || !seen.insert(u.name).second)
                continue;
            Placement p{&u, glsl, 0, glsl->type, glsl->registers * std::max(u.arraySize, 1u), 0,
                        ShaderBindingGroup::Samplers};
            if (p.registers > kShaderMaxRegisters)
                return fail(what + ": parameter " + u.name + " needs more than 255 registers");
            if (!parameter(u, p, what))
                return false;
            // Computed after parameter because a built-in may replace p.type; a mat3x4 array named
            // as a joint built-in lands in VariableArrays.
            p.group = rdShaderBindingGroup(p.type, p.registers);
            u32* counter = nullptr;
            switch (p.group) {
            case ShaderBindingGroup::Samplers: counter = &samplers; break;
            case ShaderBindingGroup::Booleans: counter = &bools; break;
            case ShaderBindingGroup::IntVectors: counter = &ints; break;
            default: counter = &floats; break;
            }
            const u32 limit = bfxRegisterLimit(p.group, stage);
            // Registers are handed out in declaration order. In the test vertex shader gLwViewProj
            // (mat4) gets 0 to 3 and gLwJointWorld starts at 4. Samplers and bools take one slot
            // each whatever their size.
            p.reg = *counter;
            *counter += p.type == ShaderParamType::Sampler || p.type == ShaderParamType::Bool ? 1 : p.registers;
            // Checked after advancing, so a parameter that would end past the device limit fails.
            if (*counter > limit)
                return fail(what + " needs more registers of " + u.name + "'s kind than the " + std::to_string(limit) +
                            " the device has");
            const ShaderBindingGroupField field = kShaderBindingGroupFields[u32(p.group)];
            // Counts must stay below 2^bits; with a 4-bit field the 16th parameter of a group
            // fails.
            if (++next[u32(p.group)] >= (1u << field.bits))
                return fail(what + " binds too many parameters like " + u.name);
            out.push_back(p);
        }
        if (out.size() > kShaderMaxBindings)
            return fail(what + " binds more than " + std::to_string(kShaderMaxBindings) + " parameters");
        return true;
    }

    // The file's entry for a parameter: a built-in keeps its engine type and size.
    bool parameter(const GlslUniform& u, Placement& p, const std::string& what)
    {
        // Float4 and FloatArray built-ins accept any Float4 GLSL type (vectors and matrices) using
        // no more than the built-in's registers, IntVector likewise for int vectors, and
        // JointBlock nothing; other built-ins need the exact type.
        if (const ShaderBuiltin* builtin = rdFindShaderBuiltin(u.name.c_str())) {
            const bool vectors = p.type == ShaderParamType::Float4;
            bool fits = false;
            switch (builtin->type) {
            case ShaderParamType::Float4:
            case ShaderParamType::FloatArray: fits = vectors && p.registers <= builtin->count; break;
            case ShaderParamType::IntVector: fits = p.type == builtin->type && p.registers <= builtin->count; break;
            case ShaderParamType::JointBlock: fits = false; break;
            default: fits = p.type == builtin->type; break;
            }
            if (!fits)
                return fail(what + ": " + u.name + " is the built-in " + rdShaderParamTypeName(builtin->type) + " of " +
                            std::to_string(builtin->count) + " registers; " + u.type +
                            (u.arraySize ? "[" + std::to_string(u.arraySize) + "]" : "") + " does not fit it");
            // The file entry then uses the built-in's type and full count, while p.registers keeps
            // the declared amount the binding uses.
            p.type = builtin->type;
            return entry(u.name, builtin->type, builtin->count, p);
        }
        return entry(u.name, p.type, p.registers, p);
    }

    bool entry(const std::string& name, ShaderParamType type, u32 registers, Placement& p)
    {
        // Case-insensitive key, so gLwFoo and GLWFOO refer to one entry.
        const std::string key = lower(name);
        auto found = mParameters.find(key);
        if (found == mParameters.end()) {
            // On first sight of a name, claiming it in the registry refuses a hash collision, and
            // a new entry is appended with the name's hash; samplers always record a count of 1.
            if (!mNames.claim(name, mError))
                return fail(mError);
            found = mParameters.emplace(key, u32(mOut.parameters.size())).first;
            mOut.parameters.push_back({rdShaderHash(name), type, u8(type == ShaderParamType::Sampler ? 1 : registers)});
        }
        BfxParameter& entry = mOut.parameters[found->second];
        // Every shader of the file must agree on the engine type, so a float in one shader and a
        // vec4 in another are refused.
        if (entry.type != type)
            return fail("parameter " + name + " is declared as a " + rdShaderParamTypeName(type) + " here and as a " +
                        rdShaderParamTypeName(entry.type) + " elsewhere in the file");
        // The entry's count grows to the largest register need seen in any shader.
        if (type != ShaderParamType::Sampler && registers > entry.count)
            entry.count = u8(registers);
        p.parameter = u16(found->second);
        return true;
    }

    // The declarations that stand for a parameter in its shader.
    static std::string accessor(RdShaderStage stage, const Placement& p)
    {
        // Bools become a macro calling rdVertexBool or rdPixelBool. Ints read the rdVI/rdPI banks
        // and all else the rdVC/rdPC banks.
        const bool vertex = stage == RdShaderStage::Vertex;
        const std::string& name = p.declaration->name;
        const std::string reg = std::to_string(p.reg);
        if (p.type == ShaderParamType::Bool)
            return "#define " + name + " " + (vertex ? "rdVertexBool(" : "rdPixelBool(") + reg + ")\n";
        const bool ints = p.type == ShaderParamType::IntVector;
        const std::string bank = ints ? (vertex ? "rdVI" : "rdPI") : (vertex ? "rdVC" : "rdPC");
        const GlslParamType& t = *p.glsl;
        // One element starting at register `base` (an expression).
        auto element = [&](const std::string& base) {
            // A single-register type reads one element plus swizzle; a pixel vec3 at register 5
            // becomes rdPC[5].xyz.
            if (t.registers == 1)
                return bank + "[" + base + "]" + t.swizzle;
            // Multi-register types use a constructor; a vertex mat4 at 0 becomes mat4(rdVC[0 + 0],
            // rdVC[0 + 1], rdVC[0 + 2], rdVC[0 + 3]).
            std::string text = std::string(t.glsl) + "(";
            for (u32 r = 0; r < t.registers; ++r)
                text += (r ? ", " : "") + bank + "[" + base + " + " + std::to_string(r) + "]";
            return text + ")";
        };
        if (!p.declaration->arraySize)
            return "#define " + name + " " + element(reg) + "\n";
        // Arrays become a function of the element index; a mat3x4 array at register 4 computes b =
        // 4 + 3 * i.
        return std::string(t.glsl) + " lwParam_" + name + "(int i) { int b = " + reg + " + " +
               std::to_string(t.registers) + " * i; return " + element("b") + "; }\n";
    }

    // Every pair links; a shader in no pair compiles on its own.
    bool checkPairs(const BfxTechnique& t, const std::set<std::pair<u32, u32>>& pairs)
    {
        // Index 0 collects vertex shader indices and 1 pixel ones.
        std::set<u32> paired[2];
        for (const auto& [vertex, pixel] : pairs) {
            paired[0].insert(vertex);
            paired[1].insert(pixel);
        }
        // The final text differs from what compile validated, so every shader in no pair is
        // validated again alone; paired shaders are covered by the link step below.
        for (u32 s = 0; s < 2; ++s) {
            const std::vector<BfxShader>& list = s == 0 ? t.vertex : t.pixel;
            for (u32 i = 0; i < list.size(); ++i) {
                std::string report;
                if (!paired[s].count(i) && !glslValidate({{list[i].stage, list[i].text}}, nullptr, report)) {
                    // Uses the technique name rather than mWhere, since a shader may serve many
                    // passes and variations.
                    mError = "technique " + mTechnique->name + ": " + (s == 0 ? "vertex" : "pixel") + " shader " +
                             std::to_string(i) + " does not compile once its parameters are placed:\n" + report;
                    return false;
                }
            }
        }
        for (const auto& [vertex, pixel] : pairs) {
            std::string report;
            // Validates both stages together, so mismatched interfaces between them fail here.
            if (!glslValidate({{RdShaderStage::Vertex, t.vertex[vertex].text}, {RdShaderStage::Pixel, t.pixel[pixel].text}},
                              nullptr, report)) {
                mError = "technique " + mTechnique->name + ": vertex shader " + std::to_string(vertex) +
                         " and pixel shader " + std::to_string(pixel) + " do not link:\n" + report;
                return false;
            }
        }
        return true;
    }

    const ShaderCompileContext& mContext;
    ShaderNameRegistry& mNames;
    BfxFile& mOut;
    std::string& mError;
    // Set by technique and read by where, shaderFor and checkPairs.
    const TechniqueSource* mTechnique = nullptr;
    // Context prefix used by fail and source; reset for every pass and variation.
    std::string mWhere;
    std::map<std::string, GlslSource> mSources;
    std::map<std::string, std::set<std::string>> mIdentifiers;
    // Spans all techniques of the file, so each name has one entry however many shaders use it.
    std::map<std::string, u32> mParameters; // lower-cased name -> file index
};

} // namespace

bool compileShaderFile(const std::string& description, const ShaderCompileContext& context, BfxFile& out,
                       std::string& error)
{
    // Reset first; on failure out keeps whatever was added before the failing technique.
    out = BfxFile();
    std::vector<TechniqueSource> techniques;
    if (!parseTechniqueSource(description, techniques, error))
        return false;
    // A private registry is made only when the context has none; it then refuses collisions only
    // among this file's names and is destroyed on return.
    std::unique_ptr<ShaderNameRegistry> own;
    ShaderNameRegistry* names = context.names;
    if (!names) {
        own = std::make_unique<ShaderNameRegistry>();
        names = own.get();
    }
    Compiler compiler(context, *names, out, error);
    // Stops at the first technique that fails; error holds its message.
    for (const TechniqueSource& t : techniques)
        if (!compiler.technique(t))
            return false;
    return true;
}

bool buildShaderFile(const std::string& description, const ShaderCompileContext& context, std::vector<u8>& out,
                     std::string& error)
{
    BfxFile file;
    // The && short-circuit writes only a file that compiled.
    return compileShaderFile(description, context, file, error) && writeBfx(file, out, error);
}
