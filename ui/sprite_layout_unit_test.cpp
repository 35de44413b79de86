// The layout unit on the null device: choosing a layout, its own copy of the entries, turning
// entries, and what it records through the batcher.
#include "ui/sprite_layout_unit.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/fake_frame_clock.h"
#include "foundation/main_system.h"
#include "render/built_shaders_testing.h"
#include "render/null/null_device.h"
#include "render/prim_testing.h"
#include "render/textures/texture_testing.h"
#include "scene/unit_system.h"
#include "ui/sprite_anim.h"
#include "ui/sprite_layout_testing.h"

namespace {

using sprtest::entry;

// These paths resolve against the test folder's root. For example, "t\\anim" is found as
// nativePC/t/anim.anm, which is where writeFiles puts it.
constexpr SprLayoutPaths kPaths{"TEST", "t\\anim", "t\\texture", "t\\layout"};

// Sprite 0: one 16 x 8 piece at (8, 4); sprite 1: two pieces, at x 0 and 20; sprite 2: none.
SprAnmData animation()
{
    SprAnmData data;
    SprAnmPiece piece;
    piece.x = 8;
    piece.y = 4;
    piece.width = 16;
    piece.height = 8;
    SprAnmPiece left = piece, right = piece;
    left.x = 0;
    right.x = 20;
    // Sprites are indexed by an entry's sprId, so an entry with sprId 3 points past this list.
    data.sprites = {{piece}, {left, right}, {}};
    return data;
}

struct SpriteLayoutUnit : ::testing::Test {
    FakeFrameClock clock;
    std::unique_ptr<sMain> main;
    BuiltShaders built;
    sRender* render = nullptr;
    std::unique_ptr<sPrim> prim;
    std::unique_ptr<sUnit> units;
    primtest::ScreenView view;
    TestTempFolder folder;
    sprtest::tLayoutUnit* unit = nullptr;

    void SetUp() override
    {
        main = std::make_unique<sMain>(&clock);
        main->mJobThreadNum = 1;
        main->frameStep();
        // The null driver lets the renderer start and record batches without a real device.
        sRender::setDriverFactory([](std::string*) -> std::unique_ptr<RdDriver> { return std::make_unique<RdNullDriver>(); });
        built.make();
        RenderShell shell;
        shell.headlessWidth = 640; // half the reference screen
        shell.headlessHeight = 360;
        sRender::setShell(shell);
        render = new sRender();
        sRender::setShell(RenderShell{});
        // Startup takes several steps, so the loop polls startupStep until it reports done.
        while (!render->startupStep()) {
        }
        render->setViewports(&view);
        prim = std::make_unique<sPrim>();
        units = std::make_unique<sUnit>();
        // Layout paths from here on resolve inside the temporary folder.
        built.resources->setRootDirectory(folder.path().c_str());
        unit = new sprtest::tLayoutUnit();
        unit->setDrawable(true);
        unit->setTransFlag(true);
        unit->setTransView(1);
        unit->setTransMode(0xFF);
        ASSERT_TRUE(units->addUnit(unit, 0));
    }
    void TearDown() override
    {
        // Teardown runs in reverse order of creation: units, then the batcher, the renderer and
        // the shaders.
        units.reset();
        prim.reset();
        delete render;
        built.reset();
        sRender::setDriverFactory(nullptr);
    }
    void writeFiles(const std::vector<sprMap>& entries, bool texture = true, bool anim = true, bool layout = true)
    {
        // folder.write takes a string, so the loaded bytes are carried over unchanged.
        auto text = [](const std::vector<u8>& bytes) { return std::string(bytes.begin(), bytes.end()); };
        if (anim)
            folder.write("nativePC/t/anim.anm", text(sprtest::animationFile(animation())));
        if (texture)
            folder.write("nativePC/t/texture.tex",
                         text(textest::written(textest::patterned(tex::KIND_2D, RdFormat::A8R8G8B8, 64, 16, 1, 1))));
        if (layout)
            folder.write("nativePC/t/layout.sprmap", text(sprtest::layoutFile(entries)));
    }
    std::vector<primtest::DrawnBatch> frame() { return primtest::recordedFrame(*render, *prim); }
};

TEST_F(SpriteLayoutUnit, ALayoutIsChosenOnlyWhenItsTextureAnimationAndEntriesAllLoad)
{
    // There are two entries named "twin", so findEntry can be checked to return the first one.
    const std::vector<sprMap> entries = {entry("a", 0, 0, 0), entry("twin", 1, 5, 5), entry("twin", 0, 9, 9)};
    struct Case {
        const char* name;
        bool texture, anim, layout;
    } missing[] = {{"no texture", false, true, true}, {"no animation", true, false, true}, {"no layout", true, true, false}};
    for (const Case& c : missing) {
        // Everything is cleared before each case, so files left by the previous case cannot make
        // this one load.
        std::filesystem::remove_all(folder / "nativePC");
        writeFiles(entries, c.texture, c.anim, c.layout);
        EXPECT_FALSE(unit->selectLayout(kPaths)) << c.name;
        EXPECT_FALSE(unit->hasLayout()) << c.name;
        // A failed selectLayout still leaves an animation object behind, but it is not loaded.
        EXPECT_FALSE(unit->sprAnm()->loaded()) << c.name;
        EXPECT_EQ(unit->entryCount(), 0u) << c.name;
    }
    std::filesystem::remove_all(folder / "nativePC");
    EXPECT_FALSE(unit->selectLayout(0u)); // the empty row
    // Numbers run 0 to kSprLayoutCount - 1, so this one is past the table.
    EXPECT_FALSE(unit->selectLayout(kSprLayoutCount));

    writeFiles(entries);
    ASSERT_TRUE(unit->selectLayout(kPaths));
    ASSERT_EQ(unit->entryCount(), 3u);
    EXPECT_EQ(unit->findEntry("twin"), &unit->entries()[1]); // the first of that name
    EXPECT_EQ(unit->findEntry("none"), nullptr);
    // The working position starts from the entry's position, which is 9 here.
    EXPECT_EQ(unit->entries()[2].mWorkPos[0], 9);
    // The copy is the unit's own.
    unit->entries()[0].posHDTV[0] = 77;
    // The resource entry keeps 0 after the copy is changed, so the two share no storage.
    EXPECT_EQ(unit->mpResource->entry(0).posHDTV[0], 0);
    units->move();
    units->move();
    // firstFrame runs once across two frames; the second frame goes to stepFrame.
    EXPECT_EQ(unit->firstFrames, 1u);
}

TEST_F(SpriteLayoutUnit, EntriesTurnByTheirSpeedEachFrame)
{
    sprMap slow = entry("slow", 0, 0, 0);
    slow.rotA = 16;
    sprMap full = entry("full", 0, 0, 0);
    // With rot 10, one step gives angle() = (10 + 1) % 4096 = 11, as checked below.
    full.rotA = 4096; // a whole turn and one more step
    full.rot = 10;
    sprMap hidden = entry("hidden", 0, 0, 0);
    hidden.rotA = 16;
    hidden.isDisp = false;
    writeFiles({slow, full, hidden, entry("still", 0, 0, 0)});
    ASSERT_TRUE(unit->selectLayout(kPaths));
    uSprMap* e = unit->entries();
    // The first frame with a layout runs firstFrame instead of turning.
    unit->move(); // the first frame: nothing turns yet
    EXPECT_EQ(e[0].mRotation, 0);
    unit->move();
    EXPECT_EQ(e[0].mRotation, 16);
    EXPECT_EQ(e[1].mRotation, 1);
    EXPECT_EQ(e[1].angle(), 11u);
    // A turning entry gains both the keep-aspect and rotating bits.
    EXPECT_EQ(e[0].attrFlag & (SPR_ATTR_KEEP_ASPECT | SPR_ATTR_ROTATING), SPR_ATTR_KEEP_ASPECT | SPR_ATTR_ROTATING);
    // The hidden entry has a speed, but it neither turns nor gains the bits.
    EXPECT_EQ(e[2].attrFlag, 0u);
    EXPECT_EQ(e[3].attrFlag, 0u);
    for (int frame = 1; frame < 256; ++frame)
        unit->move();
    // One step plus 255 more makes 256 steps. At 16 each that is 4096, which wraps back to 0.
    EXPECT_EQ(e[0].mRotation, 0); // once round in 256 frames
    EXPECT_EQ(e[2].mRotation, 0);
    EXPECT_EQ(e[3].mRotation, 0);
}

TEST_F(SpriteLayoutUnit, VisibleEntriesDrawInPriorityThenLayoutOrder)
{
    sprMap hidden = entry("hidden", 0, 0, 0, 0xFF000003);
    hidden.isDisp = false;
    sprMap flat = entry("flat", 0, 0, 0, 0xFF000004);
    flat.scaleHDTV[1] = 0;
    sprMap reversed = entry("pair", 1, 0, 100, 0xFF000007);
    reversed.attrFlag = SPR_ATTR_REVERSE;
    sprMap glow = entry("glow", 0, 0, 0, 0xFF000008);
    glow.dstAlpha = u16(RdBlend::One); // source alpha added
    sprMap turned = entry("turned", 0, 100, 50, 0xFF000009, 2);
    turned.rot = 1024; // a quarter turn
    // Eight of the nine entries have a colour, and the drawn quads are identified by those
    // colours. The hidden entry, the entry of height 0, the entry past the sprites and the entry
    // without pieces draw nothing.
    writeFiles({entry("over", 0, 100, 50, 0xFF000001, 1), entry("under", 0, 200, 50, 0xFF000002), hidden, flat,
                entry("past the sprites", 3, 0, 0, 0xFF000005), entry("no pieces", 2, 0, 0, 0xFF000006), reversed, glow,
                turned});
    ASSERT_TRUE(unit->selectLayout(kPaths));
    units->move();
    units->move();
    const auto batches = frame();
    // Priority 0 gives under and pair in one batch. Glow has the same priority but a different
    // blend, so it starts a batch of its own. Over (priority 1) and turned (priority 2) follow.
    ASSERT_EQ(batches.size(), 4u);
    // The pair's two quads appear once per piece.
    EXPECT_EQ(batches[0].firstColors, (std::vector<u32>{0xFF000002, 0xFF000007, 0xFF000007}));
    EXPECT_EQ(batches[1].firstColors, (std::vector<u32>{0xFF000008}));
    EXPECT_EQ(batches[2].firstColors, (std::vector<u32>{0xFF000001}));
    EXPECT_EQ(batches[3].firstColors, (std::vector<u32>{0xFF000009}));
    using B = RdBlend;
    using O = RdBlendOp;
    EXPECT_EQ(batches[1].blend, transBlendWord(B::SrcAlpha, O::Add, B::One, B::Zero, O::Add, B::One));
    EXPECT_EQ(transKeyPass(batches[0].key), u32(PASS_SCREEN));
    // Priority 1 records at (1 x 64 + 63) << 8 = 127 x 256 = 32512.
    EXPECT_EQ(batches[2].key & TRANS_PRIORITY_MASK, (1u * 64 + 63) << 8);

    // At half the reference size the pieces land where the reference screen puts them; the
    // virtual screen is the reference screen, so its pixels read as reference pixels.
    auto at = [](const primtest::DrawnBatch& b, size_t i) { return b.firstPositions[i]; };
    // Under at (200, 50) plus its piece offset (8, 4) gives (208, 54).
    EXPECT_FLOAT_EQ(at(batches[0], 0).first, 208.0f);
    EXPECT_FLOAT_EQ(at(batches[0], 0).second, 54.0f);
    EXPECT_FLOAT_EQ(at(batches[0], 1).first, 20.0f); // reversed: the piece at x 20 first
    // The pair sits at x 0, so its pieces land at x 20 and then x 0.
    EXPECT_FLOAT_EQ(at(batches[0], 2).first, 0.0f);
    // Turned sits at (100, 50), so the offset (-4, 8) gives (96, 58).
    EXPECT_NEAR(at(batches[3], 0).first, 96.0f, 1e-3f); // (8, 4) turned a quarter: (-4, 8)
    EXPECT_NEAR(at(batches[3], 0).second, 58.0f, 1e-3f);
    const uSprMap& over = unit->entries()[0];
    // Over at (100, 50) on the 640 x 360 output is (50, 25), and size 256 halves to 128.
    EXPECT_EQ(over.posNTSC[0], 50);
    EXPECT_EQ(over.posNTSC[1], 25);
    EXPECT_EQ(over.scaleNTSC[0], 128);

    f32 rect[4];
    ASSERT_TRUE(unit->spriteRect(unit->entries()[6], rect));
    // The pair's pieces span x 0 to 36 and y 4 to 12 at size 256.
    EXPECT_EQ(std::vector<f32>(rect, rect + 4), (std::vector<f32>{0, 4, 36, 12}));
    unit->entries()[6].attrFlag |= SPR_ATTR_PIVOT;
    unit->entries()[6].scaleHDTV[0] = 512;
    ASSERT_TRUE(unit->spriteRect(unit->entries()[6], rect));
    // At size 512 the width doubles from 36 to 72, and placing around the pivot shifts the
    // rectangle. The height stays 8.
    EXPECT_EQ(std::vector<f32>(rect, rect + 4), (std::vector<f32>{-32, -12, 40, -4}));
    // The entry at index 5 uses sprite 2, which has no pieces.
    EXPECT_FALSE(unit->spriteRect(unit->entries()[5], rect));
}

} // namespace
