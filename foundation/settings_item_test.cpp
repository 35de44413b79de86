/*
 * Checks RkSettingsItem on its own, outside any catalogue, against an Owner object with one member
 * per kind. makeItem() builds the item for a kind with its range or table and with the enable and
 * availability getters reading Owner's fields, so a case can flip those fields before or after
 * building the item. Table-driven tests parse a text and compare the result and the formatted text
 * afterwards, or call validate() directly; the rest check formatting of values outside the table,
 * setting through an accessor whose setter clamps, and the properties and value page an item
 * publishes.
 */
#include "foundation/settings_item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using Item = RkSettingsItem;

// A system with one member of each kind.
struct Owner : RkObject {
    // Starting values: level 1 is MEDIUM, speed 2.0 lies in 0.1..8.0, count 64 in 16..128.
    s32 level = 1;
    s32 flags = 0;
    f32 speed = 2.0f;
    s32 count = 64;
    bool on = false;
    // All bits set, so every enumeration value and flag is available until a case narrows it.
    u32 available = ~0u;
    bool enabled = true;
};

// HIGH is 3, not 2, so value 2 is in no entry; the null name ends the table.
const Item::Value kLevels[] = {{"LOW", 0}, {"MEDIUM", 1}, {"HIGH", 3}, {nullptr, 0}};
const Item::Value kFlags[] = {{"A", 1}, {"B", 2}, {"C", 4}, {nullptr, 0}};

// Both getters read the owner's fields live, so changing a field changes the item's rules at once.
u32 availability(RkObject* owner) { return static_cast<Owner*>(owner)->available; }
bool enabled(RkObject* owner) { return static_cast<Owner*>(owner)->enabled; }

// The item of `kind` on `owner`, with its range or table and both getters.
Item makeItem(u8 kind, Owner& owner)
{
    // Items are returned by value; each copy's descriptor still points at the owner's member.
    switch (kind) {
    case Item::KIND_ENUM: {
        Item item(Item::member("Level", RK_PT_S32, &owner, &owner.level), kind, Item::GROUP_GRAPHICS, enabled);
        item.setValues(kLevels);
        item.setAvailability(availability);
        return item;
    }
    case Item::KIND_FLAGS: {
        Item item(Item::member("Flags", RK_PT_S32, &owner, &owner.flags), kind, Item::GROUP_ETC, enabled);
        item.setValues(kFlags);
        item.setAvailability(availability);
        return item;
    }
    case Item::KIND_REAL: {
        Item item(Item::member("Speed", RK_PT_F32, &owner, &owner.speed), kind, Item::GROUP_GAME, enabled);
        item.setRange(0.1f, 8.0f);
        return item;
    }
    case Item::KIND_INTEGER: {
        Item item(Item::member("Count", RK_PT_S32, &owner, &owner.count), kind, Item::GROUP_SOUNDS, enabled);
        item.setRange(16, 128);
        return item;
    }
    default:
        // The switch needs no range or table.
        return Item(Item::member("On", RK_PT_BOOL, &owner, &owner.on), kind, Item::GROUP_DISPLAY, enabled);
    }
}

std::string formatted(const Item& item)
{
    char text[Item::kTextSize];
    item.format(text);
    return text;
}

TEST(SettingsItem, ParseValidateAndFormatEveryKind)
{
    constexpr u8 E = Item::KIND_ENUM, F = Item::KIND_FLAGS, R = Item::KIND_REAL, I = Item::KIND_INTEGER,
                 S = Item::KIND_SWITCH;
    struct Case {
        u8 kind;
        const char* text;
        bool taken;
        const char* after; // the text form afterwards; from MEDIUM, "", 2.0, 64 and OFF
        // Cases that leave these defaults test the kind's own rules; the others test the getters.
        u32 available = ~0u;
        bool enabled = true;
    } cases[] = {
        {E, "HIGH", true, "HIGH"},
        {E, " low ", true, "LOW"},
        {E, "Medium", true, "MEDIUM"},
        {E, "ULTRA", false, "MEDIUM"},
        {E, "3", false, "MEDIUM"}, // values are named, not numbered
        {E, "Unknown", false, "MEDIUM"},
        {E, "HIGH", false, "MEDIUM", 0x3},        // bit 3 clear: not available
        {E, "LOW", true, "LOW", 0x1},
        {E, "LOW", false, "MEDIUM", ~0u, false}, // disabled
        {F, "B", true, "B"},
        {F, "A | C", true, "A | C"},
        {F, "c|a", true, "A | C"},
        {F, "", true, ""},
        {F, "A | D", false, ""},
        {F, "A |", false, ""},
        {F, "C", false, "", 0x3},
        {F, "A | B", true, "A | B", 0x3},
        {R, "0.5", true, "0.500000"},
        {R, "8", true, "8.000000"},
        {R, "0.1", true, "0.100000"},
        {R, "8.01", false, "2.000000"},
        {R, "0.05", false, "2.000000"},
        {R, "abc", false, "2.000000"},
        {R, "nan", false, "2.000000"},
        {R, "inf", false, "2.000000"},
        {R, "1e39", false, "2.000000"},
        {R, "4", false, "2.000000", ~0u, false},
        {I, "100", true, "100"},
        {I, " 16", true, "16"},
        {I, "128xyz", true, "128"}, // the leading number counts
        {I, "129", false, "64"},
        {I, "15", false, "64"},
        {I, "abc", false, "64"}, // reads as 0, below the range
        {I, "-5", false, "64"},
        {I, "99999999999", false, "64"},
        {I, "100", false, "64", ~0u, false},
        {S, "true", true, "ON"},
        {S, "False", true, "OFF"},
        {S, "on", true, "ON"},
        {S, "0", true, "OFF"},
        {S, "7", true, "ON"},
        {S, "yes", true, "OFF"}, // no number: 0
        {S, "ON", false, "OFF", ~0u, false},
    };
    // A fresh owner per case keeps writes from leaking between cases, and a refused parse must
    // leave the starting value's form.
    for (const Case& c : cases) {
        Owner owner;
        owner.available = c.available;
        owner.enabled = c.enabled;
        Item item = makeItem(c.kind, owner);
        // Each case is labelled with its kind and text, so a failure names the row.
        EXPECT_EQ(item.parse(c.text), c.taken) << int(c.kind) << " \"" << c.text << "\"";
        EXPECT_EQ(formatted(item), c.after) << int(c.kind) << " \"" << c.text << "\"";
    }
}

TEST(SettingsItem, ValidateFollowsTheTableTheRangeAndTheGetters)
{
    Owner owner;
    Item level = makeItem(Item::KIND_ENUM, owner);
    Item flags = makeItem(Item::KIND_FLAGS, owner);
    Item count = makeItem(Item::KIND_INTEGER, owner);
    Item on = makeItem(Item::KIND_SWITCH, owner);
    owner.available = 0x9; // LOW and HIGH; flags A only
    struct Case {
        const Item& item;
        s32 value;
        bool valid;
    } cases[] = {
        {level, 0, true}, {level, 1, false}, {level, 3, true}, {level, 2, false}, {level, -1, false},
        {level, 40, false}, {flags, 1, true}, {flags, 2, false}, {flags, 0, true}, {flags, 8, false},
        {count, 16, true}, {count, 128, true}, {count, 129, false}, {on, 12345, true},
    };
    // Flags 0 is valid because it covers nothing and equals nothing; the switch accepts 12345
    // while enabled.
    for (const Case& c : cases)
        EXPECT_EQ(c.item.validate(c.value), c.valid) << c.item.key() << " " << c.value;
    // Disabling refuses even a switch and an in-range count.
    owner.enabled = false;
    EXPECT_FALSE(on.validate(1));
    EXPECT_FALSE(count.validate(20));
}

TEST(SettingsItem, FormatsValuesOutsideTheTableAsUnknown)
{
    Owner owner;
    Item level = makeItem(Item::KIND_ENUM, owner);
    // 2 is in no entry, so it formats as "Unknown"; countValues() excludes the terminator.
    owner.level = 2;
    EXPECT_EQ(formatted(level), "Unknown");
    EXPECT_EQ(level.countValues(), 3u);
    EXPECT_EQ(makeItem(Item::KIND_INTEGER, owner).countValues(), 0u);
    // 7 holds all three flags.
    owner.flags = 7;
    EXPECT_EQ(formatted(makeItem(Item::KIND_FLAGS, owner)), "A | B | C");
}

// A member behind accessors, with a setter that clamps like the job-thread count.
struct Clamped : RkObject {
    u32 threads = 4;
    u32 get() const { return threads; }
    // The setter clamps to 1..8 while the item's range is 1..16, so the two rules differ.
    void set(u32 value) { threads = std::clamp<u32>(value, 1, 8); }
};

TEST(SettingsItem, SetsThroughTheMembersSetter)
{
    Clamped owner;
    // No enable getter, so the item is always enabled.
    Item item(Item::accessor("JobThread", RK_PT_U32, &owner, rkGetter<&Clamped::get>, rkSetter<&Clamped::set>),
              Item::KIND_INTEGER, Item::GROUP_CPU);
    item.setRange(1, 16);
    // 12 passes the range and the setter stores 8; format() reads back through the getter, so the
    // text shows what the member holds.
    EXPECT_TRUE(item.parse("12"));
    EXPECT_EQ(owner.threads, 8u);
    EXPECT_EQ(formatted(item), "8");
    // 0 is below the range and refused before the setter, so threads stays 8.
    EXPECT_FALSE(item.parse("0"));
    EXPECT_EQ(owner.threads, 8u);
}

TEST(SettingsItem, PublishesItselfThroughItsRules)
{
    Owner owner;
    Item level = makeItem(Item::KIND_ENUM, owner);
    Item speed = makeItem(Item::KIND_REAL, owner);
    Item on = makeItem(Item::KIND_SWITCH, owner);
    RkPropertyList list;
    level.addProperties(list);
    speed.addProperties(list);
    on.addProperties(list);
    // Looked up by key and by the type each kind publishes: enumeration as s32, real as f32,
    // switch as bool.
    RkProperty* levelEntry = list.findEntry("Level", RK_PT_S32);
    RkProperty* speedEntry = list.findEntry("Speed", RK_PT_F32);
    RkProperty* onEntry = list.findEntry("On", RK_PT_BOOL);
    ASSERT_TRUE(levelEntry && speedEntry && onEntry);

    EXPECT_TRUE(levelEntry->set(s32(2))); // the write happens, the rule refuses the value
    EXPECT_EQ(owner.level, 1);
    EXPECT_TRUE(levelEntry->set(s32(3)));
    EXPECT_EQ(owner.level, 3);
    // 9.0 is above 8.0, so the item refuses it and the member keeps 2.0.
    speedEntry->set(9.0f);
    EXPECT_EQ(owner.speed, 2.0f);
    speedEntry->set(4.0f);
    EXPECT_EQ(owner.speed, 4.0f);
    onEntry->set(true);
    EXPECT_TRUE(owner.on);
    bool read = false;
    EXPECT_TRUE(onEntry->get(read));
    EXPECT_TRUE(read);
}

TEST(SettingsItem, EnumerationValuePageSelectsByName)
{
    Owner owner;
    Item level = makeItem(Item::KIND_ENUM, owner);
    RkPropertyList list;
    level.addValuePage(list);
    ASSERT_EQ(list.size(), 6u); // page, current name, three values, page end
    EXPECT_EQ(list.first()->type, RK_PT_PAGEBEGIN);
    EXPECT_EQ(list.entryAt(5)->type, RK_PT_PAGEEND);
    const char* name = nullptr;
    // The read-only entry at index 1 names the current value, MEDIUM at start.
    ASSERT_TRUE(list.entryAt(1)->get(name));
    EXPECT_STREQ(name, "MEDIUM");
    // Activating the event passes 3 through setValue(), and the name entry follows.
    ASSERT_TRUE(list.findEntry("HIGH", RK_PT_EVENT32)->activate());
    EXPECT_EQ(owner.level, 3);
    ASSERT_TRUE(list.entryAt(1)->get(name));
    EXPECT_STREQ(name, "HIGH");

    // A non-enumeration item publishes just its single accessor.
    Item count = makeItem(Item::KIND_INTEGER, owner);
    RkPropertyList single;
    count.addValuePage(single);
    EXPECT_EQ(single.size(), 1u);
}

} // namespace
