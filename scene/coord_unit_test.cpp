/*
 * Tests the coordinate unit from outside. They check which members it publishes and with what
 * types and attributes, and compare its angle conversion in all six axis orders with a
 * double-precision reference. They also cover which parts of a parent's transform a child takes in
 * each inheritance mode, children that follow a parent's joint, and a child losing its parent
 * after the parent is killed. tCoord and tJointedCoord give the unit a move that rebuilds its
 * matrices. D3 and turn build the reference rotations, entry finds published members by name, and
 * expectRows compares whole matrices.
 */
#include "scene/coord_unit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "foundation/fake_frame_clock.h"
#include "app/skeleton_main.h"
#include "foundation/property.h"

namespace {

// A coordinate unit that updates its matrices when moved.
class tCoord : public uCoord {
    RK_CLASS(tCoord)
public:
    // Local first, then world, so both matrices reflect the fields a test has just set before
    // anything reads worldMatrix.
    void move() override
    {
        updateLocalMatrix();
        updateWorldMatrix();
    }
};

// A parent with one joint (number 1) one unit above its origin.
class tJointedCoord : public tCoord {
    RK_CLASS(tJointedCoord)
public:
    // Joint 1 is recomputed on every call, in the parent's own frame, because rows act on row
    // vectors: with the parent at (0, 0, 5) it lies at (0, 1, 5). Any other number, such as -1 or
    // 7 below, gets the world matrix.
    const RkMatrix44& getJointMatrix(s32 n) const override
    {
        mJoint = rkTranslation({0, 1, 0}) * worldMatrix();
        return n == 1 ? mJoint : worldMatrix();
    }
    // Mutable so the const getter can keep the joint matrix somewhere and hand out a reference to
    // it.
    mutable RkMatrix44 mJoint;
};

} // namespace

// Registers each class with its base, so runtime kind checks see tJointedCoord as a tCoord and
// both as a uCoord.
RK_REGISTER_CLASS(tCoord, uCoord)
RK_REGISTER_CLASS(tJointedCoord, tCoord)

namespace {

// Double-precision row-vector rotation about one axis.
struct D3 {
    double m[3][3];
};
// A row-vector rotation: for axis 2, row 0 is (c, s, 0), so x turns towards y. Any axis other than
// 0 or 1 is taken as z.
D3 turn(int axis, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    if (axis == 0)
        return {{{1, 0, 0}, {0, c, s}, {0, -s, c}}};
    if (axis == 1)
        return {{{c, 0, -s}, {0, 1, 0}, {s, 0, c}}};
    return {{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}};
}
D3 operator*(const D3& a, const D3& b)
{
    // Zero-initialised so the triple loop can accumulate into it.
    D3 out{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                out.m[r][c] += a.m[r][k] * b.m[k][c];
    return out;
}

RkProperty* entry(RkPropertyList& list, const char* name)
{
    RkProperty* found = list.findEntry(name);
    // Records a failure that names the member but still returns null, so callers that go on to use
    // the entry check it with ASSERT first.
    EXPECT_NE(found, nullptr) << name;
    return found;
}

void expectRows(const RkMatrix44& m, const RkVec4 (&rows)[4], const std::string& what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m.m[r][c], rows[r][c], 1e-5) << what << " element " << r << c;
}

TEST(CoordUnit, PublishesItsMembersWithTheirTypesAndSets)
{
    tCoord unit;
    RkPropertyList list;
    unit.addProperties(list);
    // The check below masks with these bits, so an entry may carry more attributes than listed but
    // must have both of these.
    constexpr u16 kThirdToo = RK_PA_THIRD | RK_PA_SCENE_TOO;
    struct Case {
        const char* name;
        u16 type;
        u16 attrBits;
    } cases[] = {
        {"mPos", RK_PT_VECTOR3, kThirdToo},      {"mAngle", RK_PT_VECTOR3, RK_PA_NOSAVE},
        {"mScale", RK_PT_VECTOR3, kThirdToo},    {"mQuat", RK_PT_QUATERNION, kThirdToo},
        {"mParentFlags", RK_PT_U32, 0},          {"mOrder", RK_PT_U32, 0},
        {"mParentNo", RK_PT_S32, 0},             {"mpParent", RK_PT_CLASSREF, RK_PA_REFERENCE},
    };
    // uCoord's list begins with cUnit's "Unit" group, because cUnit::addProperties opens that
    // group first.
    ASSERT_STREQ(list.first()->name, "Unit"); // the unit's own group comes first
    ASSERT_NE(list.findEntry("Coord", RK_PT_GROUP), nullptr);
    for (const Case& c : cases) {
        RkProperty* e = entry(list, c.name);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->type, c.type) << c.name;
        EXPECT_EQ(e->attr & c.attrBits, c.attrBits) << c.name;
    }
    u32 order = 0, flags = 0;
    EXPECT_TRUE(entry(list, "mOrder")->get(order));
    EXPECT_TRUE(entry(list, "mParentFlags")->get(flags));
    // The defaults are order 4 and parent flags 3; the inheritance test shows that mode 3 takes
    // both the parent's rotation and its scale.
    EXPECT_EQ(order, 4u);
    EXPECT_EQ(flags, 3u);
    EXPECT_EQ(unit.mQuat, RkQuat::identity());
    EXPECT_EQ(unit.mScale, RkVec3(1, 1, 1));
    EXPECT_FALSE(entry(list, "mPos")->set(f32(1))); // a size that does not match is refused
}

TEST(CoordUnit, AnglesInEveryOrderMatchTheReferenceAndReadBack)
{
    // Row n is the axis sequence of order n. The reference below multiplies the turns in that
    // sequence, so with row vectors the first listed axis acts first.
    constexpr int axes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    const RkVec3 samples[] = {{0, 0, kRkPi / 2}, {0.3f, -0.4f, 1.1f}, {-2.5f, 0.7f, 2.9f}, {1.0f, -1.2f, -0.1f}};
    for (u32 order = 0; order < 6; ++order) {
        for (const RkVec3& sample : samples) {
            RkVec3 in = sample;
            // Keeps the middle angle's magnitude under 1.4, below a quarter turn, so reading the
            // angles back has one answer. For example, 2.9 becomes 0.1 when z is the middle axis.
            in[axes[order][1]] = std::fmod(in[axes[order][1]], 1.4f); // the middle angle stays off the poles
            tCoord unit;
            RkPropertyList list;
            unit.addProperties(list);
            // The order is set before the angles, so the angle setter builds mQuat in that order.
            ASSERT_TRUE(entry(list, "mOrder")->set(order));
            ASSERT_TRUE(entry(list, "mAngle")->set(in));
            // A quaternion and its negative are the same rotation, and the stored one is expected
            // to have w not below zero.
            EXPECT_GE(unit.mQuat.w, 0.0f);
            unit.updateLocalMatrix();
            const int* a = axes[order];
            const D3 reference = turn(a[0], in[a[0]]) * turn(a[1], in[a[1]]) * turn(a[2], in[a[2]]);
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(unit.localMatrix().m[r][c], reference.m[r][c], 2e-6) << "order " << order;
            RkVec3 back;
            ASSERT_TRUE(entry(list, "mAngle")->get(back));
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(back[i], in[i], 1e-4) << "order " << order << " axis " << i;
        }
    }
    // Orders outside 0 to 5 write the identity and read as no angles.
    tCoord unit;
    // Order 6 lies outside the six rows of the table.
    unit.mOrder = 6;
    unit.setAngles({1, 2, 3});
    EXPECT_EQ(unit.mQuat, RkQuat::identity());
    unit.mQuat = rkQuatAxisAngle({0, 0, 1}, 1.0f);
    EXPECT_EQ(unit.angles(), RkVec3{});
}

TEST(CoordUnit, InheritanceModesDecideWhatFollowsTheParent)
{
    // The parent: turned a quarter about z, at (10, 0, 0), scaled (2, 3, 4). Its world rows are
    // then (0, 2, 0), (-3, 0, 0), (0, 0, 4), (10, 0, 0); a child at (1, 0, 0) sits at (10, 2, 0).
    tCoord parent;
    // The rows in the comment above follow from this: a quarter turn sends x to y, and the scale
    // (2, 3, 4) multiplies the rows.
    parent.mQuat = rkQuatAxisAngle({0, 0, 1}, kRkPi / 2);
    parent.mPos = {10, 0, 0};
    parent.mScale = {2, 3, 4};
    parent.move();
    // The position is the same in every mode, including 0: (1, 0, 0) times the parent's full
    // matrix gives row 0, (0, 2, 0), plus (10, 0, 0).
    const RkVec4 position{10, 2, 0, 1};
    struct Case {
        u16 mode;
        RkVec3 childScale;
        RkVec4 rows[3];
    } cases[] = {
        {0, {1, 1, 1}, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}},
        {1, {1, 1, 1}, {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}}},
        {2, {1, 1, 1}, {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}}},
        {3, {1, 1, 1}, {{0, 2, 0, 0}, {-3, 0, 0, 0}, {0, 0, 4, 0}}},
        {9, {1, 1, 1}, {{0, 2, 0, 0}, {-3, 0, 0, 0}, {0, 0, 4, 0}}},
        // The child's own scale acts after the parent: (2, 1, 1) doubles world row 0.
        {0, {2, 1, 1}, {{2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}},
        {3, {2, 1, 1}, {{0, 4, 0, 0}, {-3, 0, 0, 0}, {0, 0, 4, 0}}},
    };
    for (const Case& c : cases) {
        tCoord child;
        child.setParent(&parent);
        child.mPos = {1, 0, 0};
        child.mParentFlags = c.mode;
        child.mScale = c.childScale;
        child.move();
        const RkVec4 rows[4] = {c.rows[0], c.rows[1], c.rows[2], position};
        expectRows(child.worldMatrix(), rows, "mode " + std::to_string(c.mode));
    }
}

TEST(CoordUnit, ChildrenFollowAJointOrTheWorldMatrix)
{
    tJointedCoord parent;
    parent.mPos = {0, 0, 5};
    parent.move();
    struct Case {
        s32 joint;
        RkVec3 expected;
    } cases[] = {{-1, {1, 0, 5}}, {1, {1, 1, 5}}, {7, {1, 0, 5}}};
    for (const Case& c : cases) {
        tCoord child;
        child.mPos = {1, 0, 0};
        child.mParentNo = c.joint;
        child.setParent(&parent);
        child.move();
        EXPECT_EQ(child.worldMatrix().translation(), c.expected) << "joint " << c.joint;
    }
}

TEST(CoordUnit, AKilledParentIsDroppedAtTheNextUpdate)
{
    FakeFrameClock clock;
    sSkeletonMain main{&clock};
    auto* parent = new tCoord;
    auto* child = new tCoord;
    parent->mPos = {0, 7, 0};
    child->mPos = {1, 0, 0};
    child->mScale = {2, 1, 1};
    child->setParent(parent);
    main.mpUnit->addUnit(parent, 0);
    main.mpUnit->addUnit(child, 1);
    auto frame = [&] {
        clock.advanceSeconds(1.0 / 30);
        main.move();
    };
    frame();
    // The child's scale (2, 1, 1) stretches its axes but not its position, so only the parent's
    // (0, 7, 0) is added to (1, 0, 0).
    EXPECT_EQ(child->worldMatrix().translation(), RkVec3(1, 7, 0));

    RkPropertyList list;
    child->addProperties(list);
    RkObject* held = nullptr;
    ASSERT_TRUE(entry(list, "mpParent")->get(held));
    EXPECT_EQ(held, parent);

    parent->kill();
    // One frame after the kill, the child drops the reference, and its world matrix comes from its
    // own position and scale alone.
    frame();
    ASSERT_TRUE(entry(list, "mpParent")->get(held));
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(child->worldMatrix().translation(), RkVec3(1, 0, 0)); // its own transform only
    EXPECT_EQ(child->worldMatrix().axis(0), RkVec3(2, 0, 0));
    frame(); // the parent is deleted; the child never touches it
    frame();
    EXPECT_EQ(child->parent(), nullptr);

    // A text can only attach a coordinate unit.
    RkObject stranger;
    RkObject* value = &stranger;
    // The set call itself reports success; only parent() shows that the plain object was not
    // attached.
    ASSERT_TRUE(entry(list, "mpParent")->set(value));
    EXPECT_EQ(child->parent(), nullptr);
}

} // namespace
