/*
 * Maps each shader hash to the lower-cased name that first claimed it, under a mutex so that
 * concurrent claims agree. A later claim of the same name in any letter case succeeds, while a
 * different name with that hash fails with both names and the hash in hex.
 */
#include "tools/shader_name_registry.h"

#include <cstdio>

#include "foundation/ascii_text.h"
#include "render/shaders/shader_builtins.h"
#include "render/shaders/shader_hash.h"

namespace {

std::string lower(std::string text)
{
    for (char& c : text)
        c = rkAsciiLower(c);
    return text;
}

} // namespace

ShaderNameRegistry::ShaderNameRegistry()
{
    // Built-in and engine names are claimed first so that shader files cannot take their hashes;
    // collisions among these names are discarded.
    std::string ignored;
    for (const ShaderBuiltin& builtin : rdShaderBuiltins())
        claim(builtin.name, ignored);
    for (const char* name : rdEngineTechniqueNames())
        claim(name, ignored);
}

bool ShaderNameRegistry::claim(const std::string& name, std::string& error)
{
    const u32 hash = rdShaderHash(name);
    std::lock_guard<std::mutex> lock(mLock);
    auto [it, added] = mNames.emplace(hash, lower(name));
    if (added || it->second == lower(name))
        return true;
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(hash));
    error = "the names " + it->second + " and " + name + " have the same hash " + text + "; rename one of them";
    return false;
}
