// The joint solver kinds and the geometry of the solvers, against hand-computed results.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "model/joint_solver_kinds.h"
#include "model/joint_solvers.h"

namespace {

// Compares component by component and labels each failure with the case; the default 1e-4 suits
// exact hand-computed results.
void expectNear(const RkVec3& actual, const RkVec3& expected, const char* what, f32 tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// A run of kinds first..last sharing one family and set of arguments; every row below has first
// equal to last.
struct KindRow {
    u8 first, last;
    char family;
    s8 arg0, arg1;
    bool flag;
};

// Every solver kind, its family and its arguments, as the motions' joint kinds number them.
const KindRow kKindRows[] = {
    {3, 3, 'A', +1, 0, false},  {4, 4, 'A', -1, 0, false},  {5, 5, 'B', +1, 0, true},
    {6, 6, 'B', -1, 0, true},   {21, 21, 'B', +1, 0, false}, {22, 22, 'B', -1, 0, false},
    {7, 7, 'C', +1, +1, false}, {8, 8, 'C', -1, +1, false}, {9, 9, 'C', +1, -1, false},
    {10, 10, 'C', -1, -1, false}, {41, 41, 'C', +1, +1, true}, {11, 11, 'D', +1, 0, false},
    {12, 12, 'D', -1, 0, false}, {13, 13, 'E', +1, 0, false}, {14, 14, 'E', -1, 0, false},
    {15, 15, 'F', +1, 0, false}, {16, 16, 'F', -1, 0, false}, {17, 17, 'G', +1, 0, true},
    {18, 18, 'G', -1, 0, false}, {42, 42, 'J', -1, 0, false}, {43, 43, 'J', +1, 0, false},
};

TEST(JointSolverKinds, EveryKindHasItsFamilyArgumentsAndAMethod)
{
    // Checks family, arguments and flag for each listed kind; the method is checked only further
    // down, per family.
    for (const KindRow& row : kKindRows) {
        const JointSolverKind* k = jointSolverKind(row.first);
        ASSERT_NE(k, nullptr) << int(row.first);
        EXPECT_EQ(k->family, row.family) << int(row.first);
        EXPECT_EQ(k->arg0, row.arg0) << int(row.first);
        EXPECT_EQ(k->arg1, row.arg1) << int(row.first);
        EXPECT_EQ(k->flag, row.flag) << int(row.first);
    }
    // H and I take the kind itself.
    for (u8 kind = 23; kind <= 40; ++kind) {
        const JointSolverKind* k = jointSolverKind(kind);
        ASSERT_NE(k, nullptr) << int(kind);
        EXPECT_EQ(k->family, kind >= 29 && kind <= 34 ? 'I' : 'H') << int(kind);
        EXPECT_EQ(k->arg0, s8(kind));
        // Every one of these kinds must get a unit axis from kindAxis, so none falls to its
        // zero-vector result.
        EXPECT_EQ(rkLength(solve::kindAxis(kind)), 1.0f) << int(kind);
    }
    // One method per family, none for the helper kinds, and nothing for kinds outside the table.
    u32 count = 0;
    const JointSolverKind* all = jointSolverKinds(count);
    std::set<std::pair<char, JointSolverMethod>> pairs;
    std::set<char> families;
    for (u32 i = 0; i < count; ++i) {
        // Kinds 2, 19 and 20 are the helpers, and they alone have no family.
        const bool helper = all[i].kind == 2 || all[i].kind == 19 || all[i].kind == 20;
        EXPECT_EQ(all[i].family == 0, helper) << int(all[i].kind);
        // Even the helper kinds carry a real method, so no table entry holds None.
        EXPECT_NE(all[i].method, JointSolverMethod::None) << int(all[i].kind);
        if (!helper) {
            pairs.insert({all[i].family, all[i].method});
            families.insert(all[i].family);
        }
        if (i > 0) {
            // Kinds must strictly rise, which checks the promised kind order and rules out a
            // duplicate kind.
            EXPECT_LT(all[i - 1].kind, all[i].kind);
        }
    }
    // Equal set sizes mean no family is paired with two methods.
    EXPECT_EQ(pairs.size(), families.size());
    EXPECT_EQ(families.size(), 10u); // A to J
    // Kinds outside the table give null: 0 and 1 lie below the first entry, 44 and 255 above the
    // last.
    for (u8 kind : {0, 1, 44, 255})
        EXPECT_EQ(jointSolverKind(kind), nullptr) << int(kind);
}

// One hand-worked chain: joints, target and pole before, and where the middle and end should land.
struct TwoBoneCase {
    const char* name;
    RkVec3 upper, middle, end, target, pole;
    RkVec3 middleAfter, endAfter;
};

// A chain at full reach keeps a hair of bend (so its pole still holds): middles within 1 cm.

// Bones of 1 and 1 unless the case says; middles from the law of cosines by hand:
// reaching 1.2 with two unit bones puts the middle 0.6 along the line and 0.8 across it.
const TwoBoneCase kTwoBone[] = {
    {"bends toward the pole", {0, 0, 0}, {0, -1, 0}, {0, -2, 0}, {0, -1.2f, 0}, {0, 0, 1}, {0, -0.6f, 0.8f},
     {0, -1.2f, 0}},
    {"pole behind bends back", {0, 0, 0}, {0, -1, 0}, {0, -2, 0}, {0, -1.2f, 0}, {0, 0, -1}, {0, -0.6f, -0.8f},
     {0, -1.2f, 0}},
    {"only the pole's part across the line counts", {0, 0, 0}, {0, -1, 0}, {0, -2, 0}, {0, -1.2f, 0},
     {0, -5, 2}, {0, -0.6f, 0.8f}, {0, -1.2f, 0}},
    {"far target: the chain stretches toward it", {0, 0, 0}, {0, -1, 0}, {0, -2, 0}, {0, -5, 0}, {0, 0, 1},
     {0, -1, 0}, {0, -2, 0}},
    {"pole along the line: the chain's own bend", {0, 0, 0}, {0, -0.6f, 0.8f}, {0, -1.2f, 0}, {0, -1.6f, 0},
     {0, -1, 0}, {0, -0.8f, 0.6f}, {0, -1.6f, 0}},
    {"sideways target", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, -1.2f}, {0, 1, 0}, {0, 0.8f, -0.6f},
     {0, 0, -1.2f}},
    {"away from the origin", {1, 2, 3}, {1, 1, 3}, {1, 0, 3}, {1, 0.8f, 3}, {0, 0, 1}, {1, 1.4f, 3.8f},
     {1, 0.8f, 3}},
    {"near target, bones 1 and 0.5: folded at the nearest reach", {0, 0, 0}, {0, -1, 0}, {0, -1.5f, 0},
     {0, -0.1f, 0}, {0, 0, 1}, {0, -1, 0}, {0, -0.5f, 0}},
};

// Each case checks the solved positions, then that the returned turns carry the bones to the same
// positions.
TEST(JointSolvers, TwoBoneReachesAndItsTurnsMoveTheBonesThere)
{
    for (const TwoBoneCase& c : kTwoBone) {
        const solve::TwoBone r = solve::twoBone(c.upper, c.middle, c.end, c.target, c.pole);
        // Middles get the looser 1e-2 because a chain at full reach keeps a slight bend.
        expectNear(r.middle, c.middleAfter, c.name, 1e-2f);
        expectNear(r.end, c.endAfter, c.name, 1e-3f);
        // The turns are what a pose applies: they must carry the bones to the same places.
        const RkVec3 middle = c.upper + rkRotate(c.middle - c.upper, r.upper);
        const RkVec3 end = middle + rkRotate(rkRotate(c.end - c.middle, r.upper), r.lower);
        expectNear(middle, r.middle, c.name, 1e-3f);
        expectNear(end, r.end, c.name, 1e-3f);
    }
}

TEST(JointSolvers, DegenerateChainsStayAsTheyAre)
{
    // A zero-length upper bone: both turns stay the identity and the end stays where it was given.
    const solve::TwoBone r = solve::twoBone({0, 0, 0}, {0, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1});
    EXPECT_EQ(r.upper, RkQuat{});
    EXPECT_EQ(r.lower, RkQuat{});
    expectNear(r.end, {0, -1, 0}, "zero-length upper bone");
    const f32 nan = std::nanf("");
    // A NaN or infinite target fails the finiteness checks in twoBone and in arc, so no turn comes
    // out.
    for (const RkVec3& target : {RkVec3{nan, 0, 0}, RkVec3{0, INFINITY, 0}}) {
        const solve::TwoBone t = solve::twoBone({0, 0, 0}, {0, -1, 0}, {0, -2, 0}, target, {0, 0, 1});
        EXPECT_EQ(t.upper, RkQuat{});
        EXPECT_EQ(t.lower, RkQuat{});
        // limitedArc inherits arc's identity, whose angle of 0 lies within the limit of 1.
        EXPECT_EQ(solve::limitedArc({0, 0, 1}, target, 1), RkQuat{});
    }
}

// One turn case: two directions, a limit (negative for none) and where the normalised `from`
// should end.
struct ArcCase {
    const char* name;
    RkVec3 from, to;
    f32 maxAngle;
    RkVec3 turned; // `from` (of unit length) after the turn
};

// kHalfRoot is the cosine and sine of an eighth turn, the coordinates of a direction halfway
// between two axes.
const f32 kQuarter = kRkPi / 2, kHalfRoot = std::sqrt(0.5f);
const ArcCase kArcs[] = {
    {"a quarter turn", {0, 0, 1}, {1, 0, 0}, -1, {1, 0, 0}},
    {"lengths do not matter", {0, 0, 3}, {0, 0.5f, 0}, -1, {0, 1, 0}},
    {"limited to an eighth", {0, 0, 1}, {1, 0, 0}, kQuarter / 2, {kHalfRoot, 0, kHalfRoot}},
    {"within the limit", {0, 0, 1}, {0, 1, 1}, kQuarter, {0, kHalfRoot, kHalfRoot}},
    {"opposite: a half turn", {0, 0, 1}, {0, 0, -1}, -1, {0, 0, -1}},
    {"opposite, limited to a quarter", {0, 1, 0}, {0, -1, 0}, kQuarter, {0, 0, 0}}, // checked apart
    {"same direction", {1, 0, 0}, {2, 0, 0}, -1, {1, 0, 0}},
    {"zero target: no turn", {1, 0, 0}, {0, 0, 0}, -1, {1, 0, 0}},
};

TEST(JointSolvers, LookAtTurnsTheAxisTowardTheTargetWithinItsLimit)
{
    for (const ArcCase& c : kArcs) {
        // Turns the normalised `from` by limitedArc and compares the result with the expected
        // direction.
        const RkVec3 turned = rkRotate(rkNormalize(c.from), solve::limitedArc(c.from, c.to, c.maxAngle));
        // A zero expectation marks the opposed, limited case; the test does not rely on which
        // perpendicular arc picks, only that a quarter turn from +y leaves no y and unit length.
        if (c.turned == RkVec3{}) {
            // A quarter of the way round from +y: perpendicular to both ends.
            EXPECT_NEAR(turned.y, 0, 1e-5f) << c.name;
            EXPECT_NEAR(rkLength(turned), 1, 1e-5f) << c.name;
        } else {
            expectNear(turned, c.turned, c.name);
        }
    }
}

struct PlaneCase {
    const char* name;
    RkVec3 point;
    RkVec4 plane;
    f32 height;
    RkVec3 after;
};

// Point, plane (unit normal and offset), height and expected point; e.g. under the slope (0, 0.8,
// 0.6), (0, −1, 0) is 0.8 below, so it moves 0.8 along the normal to (0, −0.36, 0.48).
const PlaneCase kPlanes[] = {
    {"below the height on flat ground", {0, 0.05f, 0}, {0, 1, 0, 0}, 0.1f, {0, 0.1f, 0}},
    {"above stays", {3, 0.5f, 1}, {0, 1, 0, 0}, 0.1f, {3, 0.5f, 1}},
    {"raised ground", {2, 0, 3}, {0, 1, 0, 1}, 0, {2, 1, 3}},
    {"slope: along its normal", {0, 0, 0}, {0, 0.8f, 0.6f, 0}, 0.1f, {0, 0.08f, 0.06f}},
    {"under a slope", {0, -1, 0}, {0, 0.8f, 0.6f, 0}, 0, {0, -0.36f, 0.48f}},
};

TEST(JointSolvers, KeepAbovePlane)
{
    for (const PlaneCase& c : kPlanes)
        expectNear(solve::keepAbovePlane(c.point, c.plane, c.height), c.after, c.name);
}

TEST(JointSolvers, TwistKeepsOnlyTheTurnAboutTheAxis)
{
    const RkQuat aboutY = rkQuatAxisAngle({0, 1, 0}, 0.7f), aboutX = rkQuatAxisAngle({1, 0, 0}, 0.4f);
    const RkQuat pureTwist = solve::twistAbout(aboutY, {0, 1, 0});
    EXPECT_NEAR(pureTwist.y, aboutY.y, 1e-6f);
    EXPECT_NEAR(pureTwist.w, aboutY.w, 1e-6f);
    // A swing about x has no part along y, so only w is left, and normalising it gives exactly the
    // identity.
    EXPECT_EQ(solve::twistAbout(aboutX, {0, 1, 0}), RkQuat{});
    // A swing about x with a twist about y: the twist comes back whole.
    const RkQuat both = solve::twistAbout(aboutY * aboutX, {0, 1, 0});
    // Only x and z must vanish, and the angle 2·acos(w) must be the 0.7 of aboutY.
    EXPECT_NEAR(both.x, 0, 1e-6f);
    EXPECT_NEAR(both.z, 0, 1e-6f);
    EXPECT_NEAR(2 * std::acos(both.w), 0.7f, 1e-5f);
}

} // namespace
