/*
 * Exercises the class registry with test-only classes: ids derived from class names, lookup by id
 * and by name, and the shape of the class tree. It also covers creation from records, kind checks
 * and casts, sorting of siblings, refusal of a duplicate id, and allocation from a category. The
 * classes are declared in an anonymous namespace and registered at file scope under their parent
 * records. Some tests add further records to the same process-wide tree, so later walks over
 * RkObject's children include them.
 */
#include "foundation/object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/crc.h"
#include "foundation/default_allocator.h"

namespace {

// Abstract, with a pure corners(), so that creation by name must refuse it.
class tShape : public RkObject {
    RK_ABSTRACT_CLASS(tShape)
public:
    virtual int corners() const = 0;
};

class tSquare : public tShape {
    RK_CLASS(tSquare)
public:
    int corners() const override { return 4; }
};

// Registered with RK_CLASS_HIDDEN below. The tests show it can still be created by name and found
// under its parent.
class tSecret : public tShape {
    RK_CLASS(tSecret)
public:
    int corners() const override { return 0; }
};

// Allocated from the Unit category, which the last test checks against that category's used size.
class tUnitLike : public RkObject {
    RK_CLASS(tUnitLike)
    RK_ALLOCATE_FROM(RkCategory::Unit)
};

// Over-aligned so the test can check that newInstance honours a 64-byte alignment.
struct alignas(64) tWide : public RkObject {
    RK_CLASS(tWide)
    u8 payload[64];
};

} // namespace

RK_REGISTER_ABSTRACT_CLASS(tShape, RkObject)
RK_REGISTER_CLASS(tSquare, tShape)
RK_REGISTER_CLASS_ATTR(tSecret, tShape, RK_CLASS_HIDDEN)
RK_REGISTER_CLASS(tUnitLike, RkObject)
RK_REGISTER_CLASS(tWide, RkObject)

namespace {

TEST(ClassRegistry, ClassIdsAreTheMaskedEngineCrc)
{
    // classIdOf works on any text, so a name with no class defined here still gets a fixed id.
    EXPECT_EQ(RkClassInfo::classIdOf("rScheduler"), 0x4C0DB839u);
    EXPECT_EQ(rkCrc("123456789"), ~0xCBF43926u); // the common CRC-32 check value, not inverted
    // A bit-at-a-time CRC, independent of the table the engine builds.
    auto slowCrc = [](const char* text) {
        // Starts at all ones, XORs in each byte as unsigned, then shifts eight times. The mask 0u
        // - (crc & 1u) is all ones when the low bit was set and zero otherwise, so the constant is
        // folded in only then. No final inversion is applied.
        u32 crc = 0xFFFFFFFFu;
        for (; *text; ++text) {
            crc ^= u8(*text);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return crc;
    };
    // The cases include a one-byte name and bytes above 0x7F, which check that the engine treats
    // characters as unsigned, as the u8 cast here does.
    for (const char* name : {"RkObject", "tSquare", "sUnit::MoveLine", "x", "\xff\x80"}) {
        u32 id = RkClassInfo::classIdOf(name);
        EXPECT_EQ(id & 0x80000000u, 0u);
        EXPECT_EQ(id, slowCrc(name) & 0x7FFFFFFFu) << name;
    }
}

TEST(ClassRegistry, LooksUpByIdAndName)
{
    RkClassInfo* square = RkClassInfo::findClassByName("tSquare");
    ASSERT_EQ(square, &tSquare::sClassInfo);
    EXPECT_EQ(RkClassInfo::findClassById(square->id()), square);
    EXPECT_EQ(RkClassInfo::findClassById(square->id() | 0x80000000u), nullptr);
    EXPECT_EQ(RkClassInfo::findClassByName(nullptr), nullptr);
    EXPECT_EQ(RkClassInfo::findClassByName("tsquare"), nullptr); // case-sensitive
    // Searching from tShape finds the hidden child. tUnitLike hangs under RkObject, so the same
    // search misses it.
    EXPECT_EQ(RkClassInfo::findClassByName(&tShape::sClassInfo, "tSecret"), &tSecret::sClassInfo);
    EXPECT_EQ(RkClassInfo::findClassByName(&tShape::sClassInfo, "tUnitLike"), nullptr);
    EXPECT_EQ(square->size(), sizeof(tSquare));
    EXPECT_EQ(square->parent(), &tShape::sClassInfo);
    EXPECT_STREQ(square->name(), "tSquare");
}

TEST(ClassRegistry, RootHoldsOnlyRkObject)
{
    // The root record has no name and holds RkObject as its only child.
    RkClassInfo* root = RkClassInfo::root();
    EXPECT_EQ(root->name(), nullptr);
    EXPECT_EQ(root->child(), &RkObject::sClassInfo);
    EXPECT_EQ(RkObject::sClassInfo.next(), nullptr);
    EXPECT_EQ(RkObject::sClassInfo.parent(), root);
}

TEST(ClassRegistry, CreatesByRecordNameAndId)
{
    RkObject* square = RkClassInfo::createByName("tSquare");
    ASSERT_NE(square, nullptr);
    EXPECT_STREQ(square->className(), "tSquare");
    EXPECT_EQ(rkCast<tShape>(square)->corners(), 4);
    delete square;

    RkObject* hidden = RkClassInfo::createByName("tSecret");
    ASSERT_NE(hidden, nullptr); // hidden classes are still creatable
    delete hidden;

    EXPECT_EQ(RkClassInfo::createByName("tShape"), nullptr);   // abstract
    EXPECT_EQ(RkClassInfo::createByName("RkObject"), nullptr); // abstract for lookups by name
    EXPECT_EQ(RkClassInfo::createByName("nothing"), nullptr);

    RkObject* bare = RkObject::sClassInfo.newInstance(); // but its own record creates one
    ASSERT_NE(bare, nullptr);
    EXPECT_STREQ(bare->className(), "RkObject");
    delete bare;

    RkObject* byId = RkClassInfo::findClassById(RkClassInfo::classIdOf("tSquare"))->newInstance();
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(byId->getClassInfo(), &tSquare::sClassInfo);
    delete byId;

    RkObject* wide = tWide::sClassInfo.newInstance();
    ASSERT_NE(wide, nullptr);
    // The remainder checks that the object's address is a multiple of 64.
    EXPECT_EQ(uintptr_t(wide) % 64, 0u);
    delete wide;
}

TEST(ClassRegistry, KindChecks)
{
    EXPECT_TRUE(tSquare::sClassInfo.isKindOf(&tSquare::sClassInfo));
    EXPECT_TRUE(tSquare::sClassInfo.isKindOf(&tShape::sClassInfo));
    EXPECT_TRUE(tSquare::sClassInfo.isKindOf(&RkObject::sClassInfo));
    EXPECT_TRUE(tSquare::sClassInfo.isKindOf(RkClassInfo::root()));
    EXPECT_FALSE(tShape::sClassInfo.isKindOf(&tSquare::sClassInfo));
    EXPECT_FALSE(tSquare::sClassInfo.isKindOf(&tSecret::sClassInfo));
    tSquare square;
    EXPECT_TRUE(square.isKindOf<tShape>());
    EXPECT_EQ(rkCast<tSecret>(&square), nullptr);
    EXPECT_EQ(rkCast<tShape>(nullptr), nullptr);
}

TEST(ClassRegistry, SortOrdersSiblingsByteWise)
{
    // The records are static because registration links them into the global tree, which outlives
    // the test.
    static RkClassInfo parent, b, a, upper;
    RkClassInfo::registerClass(parent, "tSortParent", &RkObject::sClassInfo, 8, RK_CLASS_ABSTRACT, nullptr);
    RkClassInfo::registerClass(b, "tSortB", &parent, 8, 0, nullptr);
    RkClassInfo::registerClass(a, "tSortA", &parent, 8, 0, nullptr);
    RkClassInfo::registerClass(upper, "TSortUpper", &parent, 8, 0, nullptr);
    auto children = [&] {
        std::vector<std::string> names;
        for (RkClassInfo* c = parent.child(); c; c = c->next())
            names.push_back(c->name());
        return names;
    };
    // Before sorting, children appear in registration order.
    EXPECT_EQ(children(), (std::vector<std::string>{"tSortB", "tSortA", "TSortUpper"}));
    RkClassInfo::sortClassTree(RkClassInfo::root());
    // Byte-wise order puts the uppercase 'T' (0x54) before lowercase 't' (0x74).
    EXPECT_EQ(children(), (std::vector<std::string>{"TSortUpper", "tSortA", "tSortB"}));
    // Every child of RkObject must be in strictly increasing strcmp order after the sort,
    // including the test classes registered at file scope.
    for (RkClassInfo* c = RkObject::sClassInfo.child(); c && c->next(); c = c->next())
        EXPECT_LT(std::strcmp(c->name(), c->next()->name()), 0);
}

TEST(ClassRegistryDeathTest, DuplicateIdIsRefusedLoudly)
{
    static RkClassInfo twin;
    // The same name yields the same id, so registration aborts with a message containing "same
    // class id".
    EXPECT_DEATH(RkClassInfo::registerClass(twin, "tSquare", &RkObject::sClassInfo, 8, 0, nullptr),
                 "same class id");
}

TEST(ClassRegistry, FamiliesAllocateFromTheirCategory)
{
    RkAllocator* before = rkCategory(RkCategory::Unit);
    // The Unit category starts out as the default allocator. Used size rises on newInstance and
    // returns to its old value after delete, so the object goes back to that same allocator.
    EXPECT_EQ(before, &rkDefaultAllocator());
    u32 used = before->usedSize();
    RkObject* unit = tUnitLike::sClassInfo.newInstance();
    ASSERT_NE(unit, nullptr);
    EXPECT_GT(before->usedSize(), used);
    delete unit;
    EXPECT_EQ(before->usedSize(), used);
}

} // namespace
