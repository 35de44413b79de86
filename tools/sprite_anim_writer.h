#pragma once
// Sprite animation sources of the content tree: "<name>.anm.txt" under nativePC/ makes the sprite
// animation "<name>.anm" (ui/sprite_anim_format.h) and the texture its pieces are packed into
// (tools/sprite_atlas.h), from PNG pictures beside the source. One statement a line; '#' starts a
// comment:
//
//   texture menu\demo\demo      the texture's resource path (required; written under nativePC/)
//   pivot 32 32                 the pivot pieces are placed around with SPR_ATTR_PIVOT (16 to 512
//                               in steps of 16; 16 16 by default)
//   mips 4                      mip levels of the texture (1 to 8; 4 by default)
//   sprite 0                    the next sprite, numbered from 0 in order
//   piece gear.png                          the whole picture at (0, 0) of the sprite
//   piece gear.png at 40 8                  at (40, 8) (0 to 1023)
//   piece arrow.png at 90 0 scale -1 1      mirrored: it reaches left of x = 90
//   piece bar.png crop 0 0 8 8 at 0 64 scale 4 0.5   a part of the picture (left, top, width,
//                                           height), four times as wide and half as high
//   cell 0 0 0 64 0 0 0 0       a cell of the cell table (8 bytes; indexed by the engine, not drawn)
//
// A sprite without pieces draws nothing. Scales run from -128 to 127.99 in 1/256 steps. A picture
// cut the same way twice is packed once; the texture is A8R8G8B8, at most 1024 texels a side.
#include <string>
#include <vector>

#include "ui/sprite_anim_format.h"

struct SpriteAnimSource {
    struct Piece {
        std::string picture; // file name, from the source's folder
        bool cropped = false;
        u32 crop[4] = {0, 0, 0, 0}; // left, top, width, height
        u32 x = 0, y = 0;
        s16 scaleX = 256, scaleY = 256;
    };
    std::string texturePath;
    u32 pivotX = anm::kMinPivot, pivotY = anm::kMinPivot;
    u32 mips = 4;
    std::vector<std::vector<Piece>> sprites;
    std::vector<SprAnmCell> cells;
};

bool parseSpriteAnimSource(const std::string& text, SpriteAnimSource& out, std::string& error);

struct BuiltSpriteAnim {
    std::vector<u8> animation; // "anm"
    std::vector<u8> texture;   // "TEX"
};

// Reads the pictures from `folder`.
bool buildSpriteAnim(const SpriteAnimSource& source, const std::string& folder, BuiltSpriteAnim& out,
                     std::string& error);
