// The font system: measuring texts, registering fonts, the runtime font.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "ui/font_system.h"
#include "ui/font_testing.h"

namespace {

// One font system for the suite (the runtime font takes a moment to make), with the test font
// in group 1.
struct Fonts : ::testing::Test {
    static inline sFont* fonts = nullptr;
    static inline rFont* latin = nullptr;

    static void SetUpTestSuite()
    {
        fonts = new sFont();
        latin = fonttest::load(fonttest::file({fonttest::entry(0x02, fonttest::latinGlyphs())}));
    }
    static void TearDownTestSuite()
    {
        delete latin;
        delete fonts;
        latin = nullptr;
        fonts = nullptr;
    }
};

TEST_F(Fonts, MeasuringTexts)
{
    ASSERT_NE(latin, nullptr);
    auto style = [](u32 line, u32 clipMode = TEXT_CLIP_NONE) {
        TextStyle s = initTextStyle(false, line, TEXT_ALIGN_LEFT, 0);
        s.setClipMode(clipMode);
        return s;
    };
    TextStyle count = style(TEXT_LINE_IGNORE, TEXT_CLIP_COUNT);
    count.maxGlyphs = 3;
    TextStyle cut = style(TEXT_LINE_IGNORE, TEXT_CLIP_RECT);
    cut.setClipRect(0, 0, 25, 100);
    TextStyle wrap = style(TEXT_LINE_WRAP, TEXT_CLIP_RECT);
    wrap.setClipRect(0, 0, 35, 100);
    const struct {
        const char* name;
        std::string text;
        TextStyle style;
        f32 x, width, height;
        sFont::Size size;
    } cases[] = {
        {"widths add up", "AB", style(0), 0, 0, 0, {16, 12}},
        {"line mode 1 breaks at CR LF", "A\r\nB", style(TEXT_LINE_BREAK), 0, 0, 0, {10, 24}},
        {"line mode 0 keeps one line; CR LF takes no room", "A\r\nB", style(TEXT_LINE_IGNORE), 0, 0, 0, {16, 12}},
        {"a lone CR is a glyph", "A\rB", style(TEXT_LINE_BREAK), 0, 0, 0, {16, 12}},
        {"line height given", "A\nB", style(TEXT_LINE_BREAK), 0, 0, 20, {10, 40}},
        {"a width of twice the cell doubles every advance", "AB", style(0), 0, 20, 0, {32, 12}},
        {"clip mode 1: the first three", "AAAAA", count, 0, 0, 0, {30, 12}},
        {"clip mode 2: glyphs wholly outside do not count", "AAAAA", cut, 0, 0, 0, {30, 12}},
        {"line mode 2 from x = 10: two a line", "AAAAA", wrap, 10, 0, 0, {20, 36}},
        {"a zero inside a sequence ends the text", std::string("A\xE3\0B", 4), style(0), 0, 0, 0, {10, 12}},
        {"a four-byte sequence has no glyph", "A\xF0\x9F\x98\x80" "B", style(0), 0, 0, 0, {16, 12}},
        {"nothing with a glyph", "xyz", style(0), 0, 0, 0, {0, 0}},
        {"empty", "", style(0), 0, 0, 0, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fonts->measureText(c.text.c_str(), 1, c.style, c.width, c.height, c.x), c.size) << c.name;
    // A group with metrics but no glyphs draws nothing; a group past the eight nothing at all.
    EXPECT_EQ(fonts->measureText("AB", 7, style(0)), sFont::Size{});
    EXPECT_EQ(fonts->measureText("AB", 9, style(0)), sFont::Size{});
}

TEST_F(Fonts, UnconfiguredGroupsFollowTheFirstFontAndAFailedRegistrationChangesNothing)
{
    // Group 0 is the runtime font's; the test font set the others.
    EXPECT_EQ(fonts->group(0).mFontWidth, 27);
    EXPECT_EQ(fonts->group(0).mCodeType, 1);
    EXPECT_EQ(fonts->group(3).mFontWidth, 10);
    EXPECT_EQ(fonts->group(3).mFontHeight, 12);

    // More entries than the 15 free slots: the load fails and every slot stays as it was.
    std::vector<FontEntry> many;
    for (u32 i = 0; i < 16; ++i) {
        many.push_back(fonttest::entry(0x04, {{'Z', 20}}));
        many.back().cellWidth = 20;
    }
    std::string error;
    EXPECT_EQ(fonttest::load(fonttest::file(many), &error), nullptr);
    EXPECT_NE(error.find("fewer free glyph-texture slots"), std::string::npos) << error;
    u32 used = 0;
    for (const sFont::ResourceTexture& slot : fonts->mResourceTex)
        used += !slot.empty();
    EXPECT_EQ(used, 1u);
    EXPECT_EQ(fonts->measureText("Z", 2, TextStyle{}), sFont::Size{});

    // Fifteen fit; a later font changes no group's metrics; releasing it empties its slots.
    many.resize(15);
    rFont* wide = fonttest::load(fonttest::file(many), &error);
    ASSERT_NE(wide, nullptr) << error;
    EXPECT_EQ(fonts->group(2).mFontWidth, 10);
    EXPECT_EQ(fonts->measureText("Z", 2, TextStyle{}), (sFont::Size{10, 12})); // 20 wide at the group's 10
    delete wide;
    used = 0;
    for (const sFont::ResourceTexture& slot : fonts->mResourceTex)
        used += !slot.empty();
    EXPECT_EQ(used, 1u);
    EXPECT_EQ(fonts->measureText("Z", 2, TextStyle{}), sFont::Size{});
}

TEST_F(Fonts, AFontRegisteredWhileAnotherThreadMeasuresIsSeenWholeOrNotAtAll)
{
    std::atomic<bool> stop{false};
    std::atomic<u32> wrong{0}, seen{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const sFont::Size size = fonts->measureText("ABi", 5, TextStyle{});
            if (size == sFont::Size{19, 12})
                ++seen;
            else if (!(size == sFont::Size{}))
                ++wrong;
        }
    });
    rFont* font = fonttest::load(fonttest::file({fonttest::entry(0x20, fonttest::latinGlyphs())}));
    while (seen.load() == 0)
        std::this_thread::yield();
    stop = true;
    reader.join();
    EXPECT_EQ(wrong.load(), 0u);
    delete font;
}

TEST_F(Fonts, TheRuntimeFontHoldsTheCodePageInTwoTexturesKeyedByCodePoint)
{
    const sFont::RuntimeTexture& first = fonts->mRuntimeTex[0];
    const sFont::RuntimeTexture& second = fonts->mRuntimeTex[1];
    EXPECT_EQ(first.TexWidth, 1024);
    EXPECT_EQ(first.TexHeight, 1024);
    EXPECT_EQ(first.mGlyphCapacity, 37u * 37u * 4u);
    EXPECT_EQ(second.TexWidth, 1024);
    EXPECT_EQ(second.TexHeight, 512);
    EXPECT_TRUE(fonts->mRuntimeTex[2].empty());
    EXPECT_EQ(first.groupFlag(), 1);
    EXPECT_EQ(first.mCodeType, 1);
    for (u16 code : {u16('A'), u16(0x3042), u16(0x6F22), u16(0x2460), u16(0xFF76)}) {
        const FontGlyph* glyph = first.find(code);
        if (!glyph)
            glyph = second.find(code);
        ASSERT_NE(glyph, nullptr) << std::hex << code;
        EXPECT_GT(glyph->width, 0) << std::hex << code;
        EXPECT_LE(glyph->width, 27) << std::hex << code;
    }
    // UTF-8 text in group 0: a full-width character is wider than a Latin one.
    const sFont::Size latinSize = fonts->measureText("A", 0, TextStyle{});
    const sFont::Size kanaSize = fonts->measureText("\xE3\x81\x82", 0, TextStyle{});
    EXPECT_EQ(latinSize.height, 27);
    EXPECT_GT(kanaSize.width, latinSize.width);
}

TEST_F(Fonts, AGeneratorKeysByShiftJisOnRequestAndRefusesACellOfNoSize)
{
    sFont::Generator& g = fonts->mGenerator[1];
    g.mFontGroup = 4;
    g.mFontSize = 0;
    EXPECT_FALSE(fonts->generate(g));
    EXPECT_EQ(fonts->group(4).mFontWidth, 0); // the group was cleared and nothing else happened

    g.mFontSize = 16;
    g.mCodeType = 0;
    g.mFontType = 0;
    ASSERT_TRUE(fonts->generate(g));
    EXPECT_EQ(fonts->group(4).mCodeType, 0);
    EXPECT_EQ(fonts->group(4).mFontWidth, 16);
    // Shift-JIS text: "あ" is 0x82A0; a fixed-pitch full-width glyph fills its cell.
    EXPECT_EQ(fonts->measureText("\x82\xA0", 4, TextStyle{}).height, 16);
    EXPECT_GE(fonts->measureText("\x82\xA0", 4, TextStyle{}).width, 14);
    fonts->clearGroup(4);
    EXPECT_EQ(fonts->measureText("\x82\xA0", 4, TextStyle{}), sFont::Size{});
    // Group 0 kept its own textures.
    EXPECT_EQ(fonts->mRuntimeTex[0].groupFlag(), 1);
}

} // namespace
