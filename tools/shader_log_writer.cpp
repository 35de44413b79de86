/*
 * Turns the text form of the shader log into its binary form. It first loads every technique of
 * the built BFX files under <dataRoot>/nativePC into BuiltTechniques, keyed by the hash of the
 * technique's name. It then checks each source line against those techniques and collects
 * (technique hash, pass, variation) entries, which rdWriteShaderLog packs into `out`. Any bad line
 * stops the build with a message that names its line number.
 */
#include "tools/shader_log_writer.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "foundation/ascii_text.h"
#include "render/shaders/bfx_file.h"
#include "render/shaders/shader_hash.h"
#include "render/shaders/shader_log.h"
#include "render/shaders/shader_technique.h"
#include "tools/source_text.h"

namespace fs = std::filesystem;

namespace {

// Every technique of the built shader files, by name hash.
class BuiltTechniques {
public:
    ~BuiltTechniques()
    {
        for (auto& [id, technique] : mTechniques)
            technique->release();
    }

    bool load(const std::string& dataRoot, std::string& error)
    {
        std::error_code ec;
        // A directory error ends the walk without reporting an error and keeps only the techniques
        // read so far; a missing nativePC then makes every log line fail its lookup.
        const fs::path native = fs::path(dataRoot) / "nativePC";
        for (auto it = fs::recursive_directory_iterator(native, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (!it->is_regular_file() || it->path().extension() != ".bfx")
                continue;
            std::ifstream in(it->path(), std::ios::binary);
            const std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            BfxFile file;
            if (!bfxRead(bytes.data(), bytes.size(), file, error)) {
                error = it->path().string() + ": " + error;
                return false;
            }
            // One mapping entry per parameter of the file, built from the parameter's index and
            // count and shared by all techniques of that file.
            std::vector<ShaderTechnique::ParameterMapping> mapping;
            for (size_t i = 0; i < file.parameters.size(); ++i)
                mapping.push_back({u16(i), 0, file.parameters[i].count});
            for (BfxTechnique& t : file.techniques) {
                const u32 id = t.id;
                auto* technique = new ShaderTechnique(std::move(t), file.parameters, mapping);
                if (!technique) {
                    error = "out of memory";
                    return false;
                }
                // A technique id may come from only one file; a duplicate is released here because
                // the map never took it.
                auto [at, added] = mTechniques.emplace(id, technique);
                if (!added) {
                    technique->release();
                    error = "two shader files hold the technique " + std::to_string(id);
                    return false;
                }
            }
        }
        return true;
    }

    const ShaderTechnique* find(u32 id) const
    {
        auto it = mTechniques.find(id);
        return it == mTechniques.end() ? nullptr : it->second;
    }

private:
    std::map<u32, ShaderTechnique*> mTechniques;
};

// True when any switch of the technique lists `name` among its values, compared ignoring case; it
// is checked before selectByName so that an unknown name is reported together with its line.
bool hasValue(const ShaderTechnique& t, const std::string& name)
{
    for (const ShaderTechnique::Switch& s : t.switches())
        for (const std::string& v : s.values)
            if (rkEqualIgnoringCase(v, name))
                return true;
    return false;
}

} // namespace

bool buildShaderLog(const std::string& source, const std::string& dataRoot, std::vector<u8>& out, std::string& error)
{
    BuiltTechniques built;
    if (!built.load(dataRoot, error))
        return false;
    std::vector<ShaderLogEntry> entries;
    std::istringstream in(source);
    std::string line;
    for (u32 number = 1; std::getline(in, line); ++number) {
        const std::vector<std::string> w = sourceWords(line);
        if (w.empty())
            continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        // A lone word cannot be valid, because both forms need a technique followed by either a
        // pass or all.
        if (w.size() < 2) {
            error = where + "expected <technique> <pass> [value names] or <technique> all";
            return false;
        }
        const u32 id = rdShaderHash(w[0]);
        const ShaderTechnique* t = built.find(id);
        if (!t) {
            error = where + "no built shader file has the technique " + w[0];
            return false;
        }
        if (w[1] == "all") {
            if (w.size() != 2) {
                error = where + "nothing may follow all";
                return false;
            }
            // Logs every pass and variation pair that has both a vertex and a pixel shader; pairs
            // lacking either are skipped rather than treated as errors.
            for (u32 pass = 0; pass < t->passCount(); ++pass)
                for (u32 variation = 0; variation < t->variationCount(); ++variation)
                    if (t->vertexShader(pass, variation) && t->pixelShader(pass, variation))
                        entries.push_back({id, pass, variation});
            continue;
        }
        const std::string& passText = w[1];
        // Allowing at most three digits keeps stoul from overflowing, and the value must name a
        // pass the technique has: with 2 passes, "1" is accepted while "2" and "01a" fail.
        if (passText.empty() || passText.size() > 3 || passText.find_first_not_of("0123456789") != std::string::npos ||
            std::stoul(passText) >= t->passCount()) {
            error = where + w[0] + " has no pass " + passText;
            return false;
        }
        u32 variation = 0;
        // Each value name moves the variation on from the previous one, starting at variation 0,
        // so "0 Point Tinted" selects Point and then Tinted.
        for (size_t i = 2; i < w.size(); ++i) {
            if (!hasValue(*t, w[i])) {
                error = where + w[0] + " has no switch value " + w[i];
                return false;
            }
            variation = t->selectByName(variation, w[i]);
        }
        const u32 pass = u32(std::stoul(passText));
        if (!t->vertexShader(pass, variation) || !t->pixelShader(pass, variation)) {
            error = where + "that pass and variation of " + w[0] + " has no shader pair";
            return false;
        }
        entries.push_back({id, pass, variation});
    }
    if (!rdWriteShaderLog(entries, out)) {
        error = "an entry does not fit the shader log";
        return false;
    }
    return true;
}
