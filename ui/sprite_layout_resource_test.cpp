/*
 * Tests the sprite layout resource in both forms. A layout built in code is saved as XML, loaded
 * back, converted to the binary file and loaded as rSprLayout, keeping its entries and head
 * version. A second test finds the first entry's record inside a good binary file. It damages the
 * header, the counts and a record's class, and expects each load to fail with its message and
 * leave no entries. It also checks that both readers refuse 4097 entries.
 */
#include "ui/sprite_layout_resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "foundation/binary_object_file.h"
#include "foundation/byte_order.h"
#include "foundation/memory_stream.h"
#include "ui/sprite_layout_testing.h"

namespace {

std::vector<sprMap> sampleEntries()
{
    // The turning entry sets rotation, a rotation step, flags and a non-default scale. The hidden
    // one is not displayed and has non-default blend values, so the comparisons cover those
    // members too.
    sprMap turning = sprtest::entry("gear", 2, 300, 330, 0xFF80C0FF, 10);
    turning.rot = 100;
    turning.rotA = 4080;
    turning.attrFlag = SPR_ATTR_PIVOT | SPR_ATTR_KEEP_ASPECT;
    turning.scaleHDTV[0] = 640;
    turning.scaleHDTV[1] = 320;
    sprMap hidden = sprtest::entry("hidden", 1, -5, 7);
    hidden.isDisp = false;
    hidden.srcAlpha = 2, hidden.dstAlpha = 2, hidden.opAlpha = 3;
    return {sprtest::entry("backdrop", 0, 0, 0), turning, hidden};
}

void expectSame(const rSprLayout& a, const std::vector<sprMap>& entries)
{
    // Also checks the head's count, which addEntry or the reader must keep equal to the number of
    // entries.
    ASSERT_EQ(a.entryCount(), entries.size());
    EXPECT_EQ(a.mSprMapHead.sprNum, entries.size());
    for (u32 i = 0; i < entries.size(); ++i) {
        const sprMap &x = a.entry(i), &y = entries[i];
        EXPECT_EQ(x.sprStr, y.sprStr);
        EXPECT_TRUE(x.isDisp == y.isDisp && x.sprId == y.sprId && x.rot == y.rot && x.rotA == y.rotA &&
                    x.attrFlag == y.attrFlag && x.prio == y.prio && x.srcAlpha == y.srcAlpha &&
                    x.dstAlpha == y.dstAlpha && x.opAlpha == y.opAlpha && x.color == y.color &&
                    std::equal(x.posHDTV, x.posHDTV + 2, y.posHDTV) && std::equal(x.scaleHDTV, x.scaleHDTV + 2, y.scaleHDTV))
            << "entry " << i;
    }
}

bool loadBinary(const std::vector<u8>& bytes, rSprLayout& layout)
{
    RkMemoryStream in(bytes.data(), bytes.size());
    return layout.load(in);
}

TEST(SpriteLayoutFile, TheTextFormConvertsToTheFileTheProgramLoads)
{
    rSprLayoutXml source;
    for (const sprMap& e : sampleEntries())
        source.addEntry(e);
    source.mSprMapHead.version = 3;
    RkMemoryStream text;
    ASSERT_TRUE(source.save(text));

    rSprLayoutXml editable;
    RkMemoryStream in(text.data(), size_t(text.getSize()));
    ASSERT_TRUE(editable.load(in)) << editable.lastError();
    expectSame(editable, sampleEntries());
    std::vector<u8> bytes;
    ASSERT_TRUE(editable.convert(bytes)) << editable.lastError();

    rSprLayout layout;
    ASSERT_TRUE(loadBinary(bytes, layout)) << layout.lastError();
    expectSame(layout, sampleEntries());
    EXPECT_EQ(layout.mSprMapHead.version, 3);
    EXPECT_EQ(sprtest::layoutFile(sampleEntries()).size(), bytes.size());
}

TEST(SpriteLayoutFile, DamagedLayoutsFailAndLeaveNothing)
{
    const std::vector<u8> good = sprtest::layoutFile(sampleEntries());
    // Bytes 8 and 12 hold the class count and the size of the class table that starts at 16. Table
    // slot c at 16 + 4c gives the offset, counted from 16, of a class record whose first word is
    // the class id.
    const u32 classes = rkLoadU32(&good[8]);
    auto classIndex = [&](const RkClassInfo& info) {
        for (u32 c = 0; c < classes; ++c)
            if (rkLoadU32(&good[16 + rkLoadU32(&good[16 + 4 * c])]) == info.id())
                return c;
        return ~0u;
    };
    // The first entry's record: the root is number 0, the head 1, the entries 2, 3, 4. The count
    // of the entries lies before it, and before that the head's last value, its entry count.
    u8 firstEntry[4];
    // The header the first entry's record must carry: its class number and object number 2. It is
    // searched for only past the class table, so the table itself cannot match.
    rkStoreU32(firstEntry, lws::header(true, classIndex(sprMap::sClassInfo), 2));
    const auto objects = good.begin() + 16 + rkLoadU32(&good[12]); // past the class table
    const size_t entryAt = size_t(std::search(objects, good.end(), firstEntry, firstEntry + 4) - good.begin());
    ASSERT_LT(entryAt, good.size());
    // The word before the record must be the entry count 3, which puts the head's sprNum at
    // entryAt - 8.
    ASSERT_EQ(rkLoadU32(&good[entryAt - 4]), 3u);
    struct Case {
        const char* name;
        std::function<void(std::vector<u8>&)> damage;
        const char* message;
    } cases[] = {
        {"magic", [](auto& b) { b[1] = 'X'; }, "does not start with \"LWS\""},
        {"version", [](auto& b) { b[4] = 5; }, "version 5.4"},
        {"second field", [](auto& b) { b[6] = 0; }, "version 6.0"},
        {"the head counts another number", [&](auto& b) { rkStoreU32(&b[entryAt - 8], 4); }, // its sprNum
         "the head counts 4 entries but the layout holds 3"},
        {"more entries than the file holds", [&](auto& b) { rkStoreU32(&b[entryAt - 4], 5000); },
         "member mpSprMap counts 5000 records, more than its body holds"},
        {"an entry of the head's class",
         [&](auto& b) { rkStoreU32(&b[entryAt], lws::header(true, classIndex(sprMapHead::sClassInfo), 2)); },
         "a sprMapHead record cannot fill member mpSprMap, a sprMap"},
        {"empty", [](auto& b) { b.clear(); }, "shorter than its 16-byte header"},
    };
    // Each case damages its own copy; a failed load unloads, so the entry count and the head's
    // sprNum both read zero.
    for (const Case& c : cases) {
        std::vector<u8> bytes = good;
        c.damage(bytes);
        rSprLayout layout;
        EXPECT_FALSE(loadBinary(bytes, layout)) << c.name;
        EXPECT_NE(layout.lastError().find(c.message), std::string::npos) << c.name << ": " << layout.lastError();
        EXPECT_EQ(layout.entryCount(), 0u) << c.name;
        EXPECT_EQ(layout.mSprMapHead.sprNum, 0u) << c.name;
    }

    // More entries than a layout may hold, in either form.
    const std::vector<sprMap> many(rSprLayout::kMaxEntries + 1, sprtest::entry("e", 0, 0, 0));
    rSprLayout layout;
    // The binary reader's resize is refused above kMaxEntries, so the read fails and names the
    // size it could not hold.
    EXPECT_FALSE(loadBinary(sprtest::layoutFile(many), layout));
    EXPECT_EQ(layout.lastError(), "member mpSprMap cannot hold 4097 values");
    rSprLayoutXml text;
    // addEntry has no limit, so 4097 entries save in XML form; only loading them fails.
    for (const sprMap& e : many)
        text.addEntry(e);
    RkMemoryStream saved;
    ASSERT_TRUE(text.save(saved));
    rSprLayoutXml again;
    RkMemoryStream in(saved.data(), size_t(saved.getSize()));
    EXPECT_FALSE(again.load(in));
    EXPECT_EQ(again.lastError(), "Array mpSprMap cannot hold 4097 elements.");
    EXPECT_EQ(again.entryCount(), 0u);
}

} // namespace
