/*
 * Round-trips a sample animation through sprAnmWrite and sprAnmParse, checking the pivots, the
 * cells and the groups they fall into, and each sprite's pieces. The second test damages a good
 * file in several ways. The parser and the rSprAnm resource must each refuse it, and the resource
 * must be left unloaded and empty. The writer must then refuse values its fields cannot carry.
 */
#include "ui/sprite_anim_format.h"

#include <gtest/gtest.h>

#include <functional>

#include "foundation/byte_order.h"
#include "foundation/memory_stream.h"
#include "ui/sprite_anim_resource.h"
#include "ui/sprite_layout_testing.h"

namespace {

// Five cells whose fourth byte is 0, 64, 200, 0, 0, and three sprites holding two, zero and one
// piece; the first piece uses values above 255, so its ten-bit fields need their high bits.
SprAnmData sample()
{
    SprAnmData data;
    data.pivotX = 48;
    data.pivotY = 512;
    // Two groups of cells and a trailing run without its end, which is a group too.
    for (u8 end : {0, 64, 200, 0, 0})
        data.cells.push_back({{1, 2, 3, end, 5, 6, 7, 8}});
    SprAnmPiece wide;
    wide.u = 1023;
    wide.v = 700;
    wide.x = 300;
    wide.y = 1000;
    wide.width = 2000;
    wide.height = 40;
    wide.scaleX = -512;
    wide.scaleY = 128;
    data.sprites = {{wide, SprAnmPiece{}}, {}, {SprAnmPiece{}}};
    return data;
}

TEST(SpriteAnimFile, WhatIsWrittenParsesBackWithItsCellGroups)
{
    const SprAnmData data = sample();
    const std::vector<u8> bytes = sprtest::animationFile(data);
    // An 8-byte header, 8 bytes per cell, a 4-byte piece count per sprite and 20 bytes per piece:
    // 8 + 40 + 12 + 60 = 120.
    ASSERT_EQ(bytes.size(), 8 + 5 * 8 + 3 * 4 + 3 * 20u);
    SprAnmData back;
    std::string error;
    ASSERT_TRUE(sprAnmParse(RkBinaryView(bytes), back, error)) << error;
    EXPECT_EQ(back.pivotX, 48u);
    EXPECT_EQ(back.pivotY, 512u);
    EXPECT_EQ(back.cells, data.cells);
    // A nonzero fourth byte closes a group: cells 0 and 1 (64 closes it), cell 2 alone (200 closes
    // it), then the two unclosed trailing cells.
    EXPECT_EQ(back.groups, (std::vector<SprAnmCellGroup>{{0, 2}, {2, 1}, {3, 2}}));
    EXPECT_EQ(back.sprites, data.sprites);
    // The ten-bit fields split across their bytes (the first piece follows its sprite's count).
    EXPECT_EQ(bytes[52], 0xFF);
    // High bits of u and v: 1023 >> 8 = 3 and 700 >> 8 = 2, giving 3 | 2 << 2 = 11.
    EXPECT_EQ(rkLoadU16(&bytes[52 + 14]), 3 | 2 << 2);
    // High bits of x and y: 300 >> 8 = 1 and 1000 >> 8 = 3, giving 13.
    EXPECT_EQ(rkLoadU16(&bytes[52 + 4]), 1 | 3 << 2);
}

TEST(SpriteAnimFile, DamagedFilesFailAndValuesThatDoNotFitAreNotWritten)
{
    const std::vector<u8> good = sprtest::animationFile(sample());
    struct Case {
        const char* name;
        std::function<void(std::vector<u8>&)> damage;
        const char* message;
    } cases[] = {
        {"shorter than the header", [](auto& b) { b.resize(7); }, "the file is shorter than its 8-byte header"},
        {"cells past the end", [](auto& b) { rkStoreU16(&b[6], 0xFFFF); }, "65535 cells run past the end of the file"},
        {"a sprite past the end", [](auto& b) { rkStoreU16(&b[4], 4); }, "sprite 3 of 4 starts past the end"},
        {"pieces past the end", [](auto& b) { rkStoreU32(&b[48], 0x40000000); },
         "the 1073741824 pieces of sprite 0 run past the end of the file"},
        {"cut inside a piece", [](auto& b) { b.resize(b.size() - 1); }, "pieces of sprite 2 run past"},
    };
    // Each case damages a fresh copy of the good file and must fail both in the parser and in the
    // resource's load, whose failure clears whatever was read.
    for (const Case& c : cases) {
        std::vector<u8> bytes = good;
        c.damage(bytes);
        SprAnmData data;
        std::string error;
        EXPECT_FALSE(sprAnmParse(RkBinaryView(bytes), data, error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;

        rSprAnm resource;
        RkMemoryStream in(bytes.data(), bytes.size());
        EXPECT_FALSE(resource.load(in)) << c.name;
        EXPECT_FALSE(resource.loaded());
        EXPECT_TRUE(resource.data().sprites.empty());
    }
    // An empty stream fails in the resource before parsing, with its own message.
    rSprAnm empty;
    RkMemoryStream nothing;
    EXPECT_FALSE(empty.load(nothing));
    EXPECT_EQ(empty.lastError(), "the file is empty");

    struct Refusal {
        const char* name;
        std::function<void(SprAnmData&)> change;
        const char* message;
    } refusals[] = {
        {"a pivot off its steps", [](auto& d) { d.pivotX = 40; }, "not in 16-pixel steps"},
        {"a pivot past 512", [](auto& d) { d.pivotY = 528; }, "not in 16-pixel steps"},
        {"a position past 1023", [](auto& d) { d.sprites[2][0].y = 1024; }, "beyond 1023"},
        {"a texel past 1023", [](auto& d) { d.sprites[2][0].u = 1024; }, "beyond 1023"},
        {"too many sprites", [](auto& d) { d.sprites.resize(65536); }, "more than 65535"},
    };
    // Pivots must be multiples of 16 no larger than 512, positions and texels must fit ten bits,
    // and the sprite count must fit 65535.
    for (const Refusal& r : refusals) {
        SprAnmData data = sample();
        r.change(data);
        std::vector<u8> bytes;
        std::string error;
        EXPECT_FALSE(sprAnmWrite(data, bytes, error)) << r.name;
        EXPECT_NE(error.find(r.message), std::string::npos) << r.name << ": " << error;
    }
}

} // namespace
