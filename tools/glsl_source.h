#pragma once
// GLSL source text as the shader compiler handles it: includes pasted, comments blanked, and
// the declarations it rewrites found.
#include <set>
#include <string>
#include <vector>

#include "foundation/types.h"

// A source with every `#include "path"` pasted once, comments turned into spaces (line breaks
// kept) and a leading `#version 450` removed. `#line <n> <k>` lines keep the numbering: source
// string k is files[k - 1].
struct GlslSource {
    std::string text;
    std::vector<std::string> files;
};
bool glslLoadSource(const std::string& contentRoot, const std::string& path, GlslSource& out, std::string& error);

// A parameter declaration `uniform <type> <name>[<count>];` and where it stands in the text.
struct GlslUniform {
    std::string type, name;
    u32 arraySize = 0; // 0: not an array
    size_t begin = 0, end = 0;
};
bool glslFindUniforms(const std::string& text, std::vector<GlslUniform>& out, std::string& error);

// Inputs declared `layout(location = <n>) in <type> <name>;`.
struct GlslInput {
    u32 location = 0;
    std::string name;
};
std::vector<GlslInput> glslFindInputs(const std::string& text);

std::set<std::string> glslIdentifiers(const std::string& text);

// Every `name[expression]` becomes `function(expression)`. False when `name` appears without an
// index or the brackets do not close.
bool glslRewriteIndexing(std::string& text, const std::string& name, const std::string& function, std::string& error);
