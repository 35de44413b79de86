/*
 * Checks the reflection layer against one probe object: type names and codes round-trip, each kind
 * of entry (plain member, fixed array, accessor pair, accessor array, event) reads and writes
 * through RkProperty with size checks, attribute bits map to walk modes, and the shared entry pool
 * fails softly when exhausted. Each test builds its own RkPropertyList from tProbe::addProperties,
 * so entry order and count follow that method.
 */
#include "foundation/property.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class tProbe : public RkObject {
    RK_CLASS(tProbe)
public:
    u32 mCount = 7;
    f32 mScale = 1.5f;
    s16 mTable[4] = {1, 2, 3, 4};
    std::vector<u32> mList{10, 20, 30};
    bool mFlag = false;
    int events = 0;

    bool flag() const { return mFlag; }
    void setFlag(bool value) { mFlag = value; }

    // Adds six entries in a fixed order; the tests below rely on that order (entryAt(2) is
    // "mTable") and on the count of six.
    void addProperties(RkPropertyList& list) override
    {
        list.add("mCount", RK_PT_U32, &mCount, this);
        list.add("mScale", RK_PT_F32, &mScale, this, RK_PA_CONFIG);
        list.addArray("mTable", RK_PT_S16, 0, this, mTable, 4);
        list.addAccessor("mFlag", RK_PT_BOOL, 0, this, rkGetter<&tProbe::flag>, rkSetter<&tProbe::setFlag>);
        list.addAccessorArray(
            "mList", RK_PT_U32, 0, this,
            [](RkObject* o, u32 i, void* out) { *static_cast<u32*>(out) = static_cast<tProbe*>(o)->mList[i]; },
            [](RkObject* o) { return u32(static_cast<tProbe*>(o)->mList.size()); },
            [](RkObject* o, u32 i, const void* in) { static_cast<tProbe*>(o)->mList[i] = *static_cast<const u32*>(in); },
            [](RkObject* o, u32 n) { static_cast<tProbe*>(o)->mList.resize(n); });
        list.addEvent("Reset", this, [](RkObject* o) { static_cast<tProbe*>(o)->events++; });
    }
};

} // namespace

RK_REGISTER_CLASS(tProbe, RkObject)

namespace {

TEST(Property, TypeNamesAndCodesRoundTrip)
{
    // The loop includes RK_PT_CUSTOM itself, so the name given for that code must map back to it
    // too.
    for (u16 code = 0; code <= RK_PT_CUSTOM; ++code)
        EXPECT_EQ(rkPropTypeCode(rkPropTypeName(code)), code) << code;
    EXPECT_EQ(rkPropTypeCode("nothing"), 0);
    EXPECT_EQ(rkPropTypeCode(nullptr), 0);
    EXPECT_STREQ(rkPropTypeName(RK_PT_ELLIPSOID), "ellpsoid");
    EXPECT_STREQ(rkPropTypeName(RK_PT_PLANE), "Plane");
    // Code 60 lies two past RK_PT_CUSTOM (58), in the range of registered handlers, and is still
    // named "custom".
    EXPECT_STREQ(rkPropTypeName(60), "custom");
}

TEST(Property, MembersArraysAndAccessorsReadAndWrite)
{
    tProbe probe;
    RkPropertyList list;
    probe.addProperties(list);
    ASSERT_EQ(list.size(), 6u);
    EXPECT_STREQ(list.entryAt(2)->name, "mTable");

    RkProperty* count = list.findEntry("mCount", RK_PT_U32);
    u32 value = 0;
    ASSERT_TRUE(count->get(value));
    EXPECT_EQ(value, 7u);
    EXPECT_TRUE(count->set(u32(9)));
    EXPECT_EQ(probe.mCount, 9u);
    // The same name with another type's size is refused both ways.
    EXPECT_FALSE(count->set(u64(1)));
    u8 small = 0;
    // A one-byte target against a four-byte member fails the same size check as the wider write
    // above.
    EXPECT_FALSE(count->get(small));
    EXPECT_EQ(list.findEntry("mCount", RK_PT_F32), nullptr);

    RkProperty* table = list.findEntry("mTable");
    EXPECT_EQ(table->count(), 4u);
    // p4 is plain state on the entry that picks the element of the next get or set, so it is set
    // before each access.
    table->p4 = 2;
    EXPECT_TRUE(table->set(s16(-5)));
    EXPECT_EQ(probe.mTable[2], -5);
    table->p4 = 4; // past the end
    EXPECT_FALSE(table->set(s16(1)));
    // Shrinking fixed storage is accepted, while growing beyond its four slots is refused.
    EXPECT_TRUE(table->resize(2));
    EXPECT_FALSE(table->resize(5)); // fixed storage cannot grow

    RkProperty* flag = list.findEntry("mFlag");
    EXPECT_TRUE(flag->set(true));
    EXPECT_TRUE(probe.mFlag);
    bool read = false;
    EXPECT_TRUE(flag->get(read));
    EXPECT_TRUE(read);

    RkProperty* items = list.findEntry("mList");
    EXPECT_EQ(items->count(), 3u);
    // Growing the vector through the resizer adds value-initialised elements, so index 4 becomes
    // valid and index 5 is one past the end.
    EXPECT_TRUE(items->resize(5));
    items->p4 = 4;
    EXPECT_TRUE(items->set(u32(99)));
    EXPECT_EQ(probe.mList[4], 99u);
    items->p4 = 5;
    EXPECT_FALSE(items->get(value));

    EXPECT_TRUE(list.findEntry("Reset")->activate());
    EXPECT_EQ(probe.events, 1);
}

TEST(Property, ModeSets)
{
    struct Case {
        u16 attr;
        bool scene, config, third;
    } cases[] = {
        {0, true, false, false},
        {RK_PA_CONFIG, false, true, false},
        {RK_PA_CONFIG | RK_PA_SCENE_TOO, true, true, false},
        {RK_PA_THIRD, false, false, true},
        {RK_PA_NOSAVE, true, false, false}, // the writer skips it on its own
    };
    // Mode 0 is the scene set, 1 the config set, 2 the third set; a config or third entry leaves
    // the scene set unless RK_PA_SCENE_TOO is also set.
    for (const Case& c : cases) {
        EXPECT_EQ(rkPropInMode(c.attr, 0), c.scene) << c.attr;
        EXPECT_EQ(rkPropInMode(c.attr, 1), c.config) << c.attr;
        EXPECT_EQ(rkPropInMode(c.attr, 2), c.third) << c.attr;
    }
}

TEST(Property, PoolRunsOutCleanlyAndRecycles)
{
    u32 before = RkPropertyList::poolInUse();
    {
        RkPropertyList list;
        tProbe probe;
        // Adds until addMember returns null; the pool is shared by all lists, so this one list
        // ends up holding every entry.
        while (list.addMember("x", RK_PT_U32, 0, &probe, &probe.mCount)) {
        }
        EXPECT_TRUE(list.overflowed());
        EXPECT_EQ(RkPropertyList::poolInUse(), RkPropertyList::kPoolSize);
        RkPropertyList other;
        // A second list then gets nothing, not even a group marker, and marks itself overflowed.
        EXPECT_EQ(other.addGroup("g"), nullptr);
        EXPECT_TRUE(other.overflowed());
    }
    // Both lists are destroyed at the closing brace and their destructors return every entry, so
    // the count is back where it started.
    EXPECT_EQ(RkPropertyList::poolInUse(), before);
}

} // namespace
