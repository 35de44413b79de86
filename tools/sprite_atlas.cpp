/*
 * Packs pictures into one texture by trying larger sizes until a shelf layout fits, then copying
 * each picture in with edge-repeated padding. packAtlas sorts indices tallest first and runs
 * placeInRows for each candidate size. It calls blit only after a layout succeeds, because blit
 * reads the placements placeInRows wrote. Placements are stored by input index, not by sorted
 * order.
 */
#include "tools/sprite_atlas.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

// Rows across a texture of the given size; false when the pictures do not all fit.
bool placeInRows(const std::vector<Rgba8Image>& pictures, const std::vector<u32>& order, u32 padding, u32 width,
                 u32 height, std::vector<AtlasPlacement>& out)
{
    // Kept in 64 bits so that sums of widths and padding cannot wrap before they are compared with
    // the texture's size.
    u64 x = 0, y = 0, rowHeight = 0;
    for (u32 index : order) {
        const u64 w = pictures[index].width + 2ull * padding, h = pictures[index].height + 2ull * padding;
        if (x + w > width) { // the next row
            y += rowHeight;
            x = 0;
            rowHeight = 0;
        }
        // Checked after the wrap, so a picture wider than the texture fails even at a row's start:
        // with width 64 and padding 2, a picture 61 wide needs 65.
        if (w > width || y + h > height)
            return false;
        out[index] = {u32(x + padding), u32(y + padding)};
        x += w;
        rowHeight = std::max(rowHeight, h);
    }
    return true;
}

// Copies a picture in and repeats its edge texels over the padding around it.
void blit(Rgba8Image& atlas, const Rgba8Image& picture, AtlasPlacement at, u32 padding)
{
    if (picture.width == 0 || picture.height == 0)
        return;
    // Runs from -padding to size + padding - 1 and clamps the source coordinate, so with padding 2
    // the columns -2 and -1 copy column 0; placements at least `padding` in keep the atlas
    // coordinates non-negative.
    for (s64 row = -s64(padding); row < s64(picture.height + padding); ++row)
        for (s64 col = -s64(padding); col < s64(picture.width + padding); ++col) {
            const u32 sx = u32(std::clamp<s64>(col, 0, picture.width - 1));
            const u32 sy = u32(std::clamp<s64>(row, 0, picture.height - 1));
            std::memcpy(atlas.texel(u32(at.x + col), u32(at.y + row)), picture.texel(sx, sy), 4);
        }
}

} // namespace

bool packAtlas(const std::vector<Rgba8Image>& pictures, u32 padding, u32 maxSide, Atlas& out, std::string& error)
{
    std::vector<u32> order(pictures.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](u32 a, u32 b) {
        return pictures[a].height != pictures[b].height ? pictures[a].height > pictures[b].height
                                                        : pictures[a].width > pictures[b].width;
    });
    std::vector<AtlasPlacement> placements(pictures.size());
    // Sizes by area: 64 x 64, 128 x 64, 128 x 128, 256 x 128 ...
    for (u32 width = 64, height = 64; width <= maxSide && height <= maxSide;) {
        if (placeInRows(pictures, order, padding, width, height, placements)) {
            out.image = Rgba8Image();
            out.image.width = width;
            out.image.height = height;
            out.image.rgba.assign(size_t(width) * height * 4, 0);
            for (size_t i = 0; i < pictures.size(); ++i)
                blit(out.image, pictures[i], placements[i], padding);
            out.placements = std::move(placements);
            return true;
        }
        // The shorter side doubles, the width on a tie; the loop ends once either side passes
        // maxSide.
        if (height < width)
            height *= 2;
        else
            width *= 2;
    }
    error = "the pictures do not fit a " + std::to_string(maxSide) + " x " + std::to_string(maxSide) + " texture";
    return false;
}
