// The runtime font: the code page 932 character set rasterised with FreeType into textures the
// font system makes, as many as the characters need (each sized down while a smaller one still
// holds what is left).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "render/commands/trans_texture.h"
#include "render/render_system.h"
#include "ui/font_cells.h"
#include "ui/font_faces.h"
#include "ui/font_system.h"
#include "ui/glyph_rasterizer.h"
#include "ui/runtime_charset.h"

namespace {

// The glyph filter: a weighted 3 x 3 blur with gain, limited to 255.
void bloom(const u8* in, u8* out, u32 size, f32 gain)
{
    // The centre weighs 8, edge neighbours 2 and corners 1. An interior texel divides by 20, and a
    // corner texel of the cell divides by 13 (8 + 2 + 2 + 1), so the cell's border is not darkened
    // by the missing neighbours.
    static const u32 kWeights[3][3] = {{1, 2, 1}, {2, 8, 2}, {1, 2, 1}};
    for (u32 y = 0; y < size; ++y)
        for (u32 x = 0; x < size; ++x) {
            u32 sum = 0, weights = 0;
            for (s32 dy = -1; dy <= 1; ++dy)
                for (s32 dx = -1; dx <= 1; ++dx) {
                    const s32 nx = s32(x) + dx, ny = s32(y) + dy;
                    if (nx < 0 || ny < 0 || nx >= s32(size) || ny >= s32(size))
                        continue;
                    const u32 k = kWeights[dy + 1][dx + 1];
                    sum += k * in[ny * size + nx];
                    weights += k;
                }
            // For example, a flat interior area of 100 with gain 1.5 gives 1.5 * 2000 / 20 = 150,
            // while a flat area of 200 would give 300 and is held at 255.
            out[y * size + x] = u8(std::min(255.0f, gain * f32(sum) / f32(weights)));
        }
}

} // namespace

bool sFont::generate(Generator& g)
{
    Lock lock(*this);
    const u32 group = g.mFontGroup;
    const u32 size = g.mFontSize;
    if (group >= kGroups || g.mStorageType > fnt::STORAGE_FOUR_PAGES || g.mCodeType > fnt::CODE_UNICODE) {
        std::fprintf(stderr, "sFont: runtime font for group %u with storage type %u and code type %u is not made.\n",
                     group, g.mStorageType, g.mCodeType);
        return false;
    }
    // The group's runtime slots are emptied and its metrics zeroed before the size check, so a
    // generator of size 0 still leaves the group without a runtime font.
    clearGroup(group);
    // A cell of no size would divide every texture by zero.
    if (size == 0) {
        std::fprintf(stderr, "sFont: the runtime font of group %u has a cell size of 0; it is not made.\n", group);
        return false;
    }
    GlyphRasterizer rasterizer;
    std::string error;
    // The line height is two pixels under the cell size (27 gives 25), or 1 for cells of 1 or 2. A
    // failure here leaves the group cleared.
    if (!fontOpenFaces(g.mFontType, rasterizer, &error) || !rasterizer.setLineHeight(size > 2 ? size - 2 : 1)) {
        std::fprintf(stderr, "sFont: the runtime font of group %u is not made: %s\n", group,
                     error.empty() ? "FreeType refuses the size" : error.c_str());
        return false;
    }
    // Metrics go out before any texture is made. Until each new slot publishes its flag, drawing
    // finds the group's size but no glyphs.
    mFontGroup[group].publish(u8(size), u8(size), g.mCodeType);

    // A texture side is at least one cell and at most kMaxTextureSize. TexSizeMax 1024 with size
    // 27 stays 1024, and TexSizeMax 16 with size 27 becomes 27.
    const u32 sideMax = std::clamp<u32>(g.TexSizeMax, size, kMaxTextureSize);
    const auto characters = runtimeCharacterSet();
    u32 remaining = u32(characters.size()), next = 0;
    bool made = false;
    // Each pass fills the first empty runtime slot with the next run of characters in set order.
    // With 2500 characters and 1000 cells offered each time, the slots take 0-999, 1000-1999 and
    // 2000-2499.
    while (remaining > 0) {
        RuntimeTexture* slot = nullptr;
        for (RuntimeTexture& candidate : mRuntimeTex)
            if (candidate.empty()) {
                slot = &candidate;
                break;
            }
        if (!slot)
            break; // the characters not made yet have no glyphs
        u32 width, height, cells;
        fontFitTexture(sideMax, size, g.mStorageType, remaining, &width, &height, &cells);
        // No cell fits, so remaining would never drop and the loop would not end.
        if (cells == 0)
            break;
        const u32 count = std::min(cells, remaining);
        // Once any slot got a glyph, made stays true, so a font cut short by running out of slots
        // still reports success.
        made |= fillRuntimeSlot(*slot, g, rasterizer, width, height, next, count);
        remaining -= count;
        next += count;
    }
    return made;
}

bool sFont::fillRuntimeSlot(RuntimeTexture& slot, const Generator& g, GlyphRasterizer& rasterizer, u32 width,
                            u32 height, u32 first, u32 count)
{
    const u32 size = g.mFontSize;
    slot.mFontWidth = slot.mFontHeight = s32(size);
    slot.TexWidth = s32(width);
    slot.TexHeight = s32(height);
    slot.mStorageType = g.mStorageType;
    slot.mCodeType = g.mCodeType;
    slot.mProportional = true;
    // cellsPerPage reads the texture and cell sizes set just above, so it must come after them.
    const u32 perPage = slot.cellsPerPage();
    slot.mGlyphCapacity = fontTextureCells(width, height, size, g.mStorageType);
    slot.mTable.clear();
    // push_back stops at mGlyphCapacity, so this reserve keeps mTable from reallocating. That
    // matters because setGlyphs later keeps a raw pointer into it.
    slot.mTable.reserve(slot.mGlyphCapacity);

    std::vector<u32> texels(size_t(width) * height, 0);
    std::vector<u8> cell(size_t(size) * size), filtered(size_t(size) * size);
    std::unordered_map<u16, u32> entries; // key to entry: a code point met again keeps its cell
    const auto characters = runtimeCharacterSet();
    for (u32 i = first; i < first + count && i < characters.size(); ++i) {
        const RuntimeCharacter& ch = characters[i];
        const u16 key = g.mCodeType == fnt::CODE_SHIFT_JIS ? ch.shiftJis : ch.unicode;
        u32 entry;
        // When two characters share a key, the second is rendered into the first one's cell, and
        // the glyph takes the later width.
        if (auto found = entries.find(key); found != entries.end()) {
            entry = found->second;
        } else {
            // A full table skips only this character; later characters whose key is already in the
            // table are still drawn.
            if (slot.mTable.size() >= slot.mGlyphCapacity)
                continue;
            entry = u32(slot.mTable.size());
            const u32 index = entry;
            // With four-page storage, pages count from 1: with 100 cells a page, index 250 lands
            // on page 3. Other storage types use page 0.
            const u8 page = g.mStorageType == fnt::STORAGE_FOUR_PAGES ? u8(index / perPage + 1) : 0;
            slot.mTable.push_back({key, u16(index), u8(size), page, {0, 0}});
            entries.emplace(key, entry);
        }
        FontGlyph& glyph = slot.mTable[entry];
        std::fill(cell.begin(), cell.end(), 0);
        u32 advance = 0;
        rasterizer.render(ch.unicode, size, 2, cell.data(), &advance);
        const u8* coverage = cell.data();
        if (g.mFilterEnable) {
            bloom(cell.data(), filtered.data(), size, g.mFilterBloom);
            coverage = filtered.data();
        }
        s32 left, top;
        // cellOrigin takes the cell modulo the cells per page, so cells on different pages share a
        // position and the page is passed on to fontStoreCell.
        slot.cellOrigin(glyph.cell, &left, &top);
        fontStoreCell(texels.data(), width, u32(left), u32(top), coverage, size, g.mStorageType, glyph.page);
        glyph.width = fontGlyphWidth(coverage, size, advance);
    }

    // With no render system the table is still built and published, but no texture is made.
    if (sRender* render = sRender::sInstance) {
        slot.mpFontTex = cTrans::Texture::create(render->elements(), width, height, 1, RdFormat::A8R8G8B8,
                                                 cTrans::Element::FLAG_MANAGED);
        RdTexture* device = slot.mpFontTex ? slot.mpFontTex->deviceTexture() : nullptr;
        RdLockedRect locked;
        // Rows are copied one by one because the locked pitch may differ from width * 4 bytes.
        if (device && device->lockRect(0, &locked, 0) == RdResult::Ok) {
            for (u32 y = 0; y < height; ++y)
                std::memcpy(static_cast<u8*>(locked.bits) + size_t(y) * u32(locked.pitch), &texels[size_t(y) * width],
                            size_t(width) * 4);
            device->unlock(0);
        }
    }
    slot.setGlyphs(slot.mTable.data(), u32(slot.mTable.size()));
    // The flag goes up only after the table and its index are complete, so a drawing thread sees
    // the slot whole or not at all.
    slot.publish(u16(1u << g.mFontGroup));
    return !slot.mTable.empty();
}
