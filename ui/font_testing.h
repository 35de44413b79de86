#pragma once
// For the font tests: small font files written by the writer's format code, with glyphs whose
// widths are easy to add up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/memory_stream.h"
#include "ui/font_format.h"
#include "ui/font_resource.h"

namespace fonttest {

// One entry: cells of 10 x 12 on a 64 x 64 texture, storage type 0, Unicode codes, glyphs
// (code, width) in cells 0, 1, 2 ...
inline FontEntry entry(u16 groupFlag, const std::vector<std::pair<u16, u8>>& glyphs,
                       std::string path = "test\\glyphs")
{
    FontEntry e;
    e.texturePath = std::move(path);
    e.groupFlag = groupFlag;
    e.storageType = fnt::STORAGE_ONE_PAGE;
    e.codeType = fnt::CODE_UNICODE;
    e.textureWidth = e.textureHeight = 64;
    e.cellWidth = 10;
    e.cellHeight = 12;
    for (u16 i = 0; i < glyphs.size(); ++i)
        e.glyphs.push_back({glyphs[i].first, i, glyphs[i].second, 0, {0, 0}});
    return e;
}

// A (10), B (6), i (3), space (5), carriage return and line feed (0).
inline std::vector<std::pair<u16, u8>> latinGlyphs() { return {{'A', 10}, {'B', 6}, {'i', 3}, {' ', 5}, {13, 0}, {10, 0}}; }

inline std::vector<u8> file(const std::vector<FontEntry>& entries)
{
    std::vector<u8> bytes;
    std::string error;
    EXPECT_TRUE(fontWriteFile(entries, bytes, error)) << error;
    return bytes;
}

// A font resource loaded from bytes (registered when a font system exists); null when it fails.
inline rFont* load(const std::vector<u8>& bytes, std::string* error = nullptr)
{
    auto* font = new rFont();
    RkMemoryStream in(bytes.data(), bytes.size());
    if (font->load(in))
        return font;
    if (error)
        *error = font->lastError();
    delete font;
    return nullptr;
}

} // namespace fonttest
