/*
 * Checks the math library against double-precision reference matrices built in this file, and
 * against its own other code paths: real-to-integer conversions, vector arithmetic, matrix order
 * and inverses, the 4x3 form, quaternions, slerp and Euler angles. Random inputs come from
 * std::mt19937 with fixed seeds, so every run sees the same values.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>

#include "foundation/math_euler.h"
#include "foundation/math_quaternion.h"

namespace {

// Double-precision references, written out independently of the library.
using D3 = std::array<std::array<double, 3>, 3>;

// A plain 3x3 row-by-column product. With row vectors, product(A, B) applies A first, and the
// Euler test uses this to chain axis turns.
D3 product(const D3& a, const D3& b)
{
    D3 out{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                out[r][c] += a[r][k] * b[k][c];
    return out;
}

// Row-vector rotation about one axis: the x axis turns towards y for a rotation about z.
D3 axisTurn(int axis, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    // Axis 0 is x, 1 is y, and anything else is z. Each matrix is the transpose of the familiar
    // column-vector rotation.
    if (axis == 0)
        return {{{1, 0, 0}, {0, c, s}, {0, -s, c}}};
    if (axis == 1)
        return {{{c, 0, -s}, {0, 1, 0}, {s, 0, c}}};
    return {{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}};
}

// A row-vector rotation by `angle` about a unit axis (v * M turns v counter-clockwise).
D3 axisAngle(double ax, double ay, double az, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    // The column form's transpose.
    return {{{t * ax * ax + c, t * ax * ay + s * az, t * ax * az - s * ay},
             {t * ax * ay - s * az, t * ay * ay + c, t * ay * az + s * ax},
             {t * ax * az + s * ay, t * ay * az - s * ax, t * az * az + c}}};
}

// Compares the 3x3 block within the tolerance, then requires the fourth row and column to be
// exactly those of the identity, so any stray translation or w term fails.
void expectRotation(const RkMatrix44& m, const D3& expected, double tolerance, const char* what)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m.m[r][c], expected[r][c], tolerance) << what << " element " << r << c;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m.m[i][3], 0.0f) << what;
        EXPECT_EQ(m.m[3][i], 0.0f) << what;
    }
    EXPECT_EQ(m.m[3][3], 1.0f) << what;
}

void expectNear(const RkMatrix44& a, const RkMatrix44& b, float tolerance, const char* what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << what << " element " << r << c;
}

RkMatrix44 randomMatrix(std::mt19937& random)
{
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    RkMatrix44 m;
    for (auto& row : m.m)
        for (float& e : row)
            e = value(random);
    return m;
}

TEST(MathScalar, RealToIntegerConversionsAreDefinedForEveryInput)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Each row holds the input, then the expected rkTruncToS32, rkSaturateToS32 and
    // rkSaturateToU32 results. 2147483648.0 lies one past INT32_MAX, so truncation gives INT32_MIN
    // while saturation clamps. -2147483648.0 converts normally, and -2147483649.0 fails the strict
    // lower bound.
    struct Case {
        double in;
        s32 trunc, saturate;
        u32 unsignedSaturate;
    } cases[] = {
        {2.9, 2, 2, 2},
        {-2.9, -2, -2, 0},
        {2147483647.0, INT32_MAX, INT32_MAX, 2147483647u},
        {2147483648.0, INT32_MIN, INT32_MAX, 2147483648u},
        {-2147483648.0, INT32_MIN, INT32_MIN, 0},
        {-2147483649.0, INT32_MIN, INT32_MIN, 0},
        {1e10, INT32_MIN, INT32_MAX, UINT32_MAX},
        {inf, INT32_MIN, INT32_MAX, UINT32_MAX},
        {-inf, INT32_MIN, INT32_MIN, 0},
        {nan, INT32_MIN, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rkTruncToS32(c.in), c.trunc) << c.in;
        EXPECT_EQ(rkSaturateToS32(c.in), c.saturate) << c.in;
        EXPECT_EQ(rkSaturateToU32(c.in), c.unsignedSaturate) << c.in;
    }
}

TEST(MathVector, ArithmeticLeavesThePaddingAlone)
{
    RkVec3 a{1, 2, 3}, b{4, -5, 6};
    EXPECT_EQ(a + b, RkVec3(5, -3, 9));
    EXPECT_EQ(a - b, RkVec3(-3, 7, -3));
    EXPECT_EQ(a * 2.0f, RkVec3(2, 4, 6));
    EXPECT_EQ(rkDot(a, b), 4 - 10 + 18);
    EXPECT_EQ(rkCross(RkVec3(1, 0, 0), RkVec3(0, 1, 0)), RkVec3(0, 0, 1));
    // Cross of (1, 2, 3) and (4, -5, 6): x = 2*6 - 3*(-5) = 27, y = 3*4 - 1*6 = 6, z = 1*(-5) -
    // 2*4 = -13.
    EXPECT_EQ(rkCross(a, b), RkVec3(2 * 6 + 3 * 5, 3 * 4 - 1 * 6, -1 * 5 - 2 * 4));
    EXPECT_FLOAT_EQ(rkLength(rkNormalize(b)), 1.0f);
    // A zero vector is returned unchanged rather than divided by its zero length.
    EXPECT_EQ(rkNormalize(RkVec3{}), RkVec3{});
    EXPECT_EQ(rkLerp(a, b, 0.5f), RkVec3(2.5f, -1.5f, 4.5f));
    EXPECT_EQ((a + b).w, 0.0f);
    EXPECT_EQ(rkDot(RkVec4(1, 2, 3, 4), RkVec4(1, 1, 1, 1)), 10.0f);
}

TEST(MathMatrix, PointsAreRowVectorsAndProductsApplyTheLeftFactorFirst)
{
    const RkMatrix44 move = rkTranslation({10, 0, 0});
    const RkMatrix44 turn = rkRotationZ(kRkPi / 2);
    const RkVec3 p{1, 0, 0};
    // move * turn takes (1, 0, 0) to (11, 0, 0) and then turns it a quarter about z to (0, 11, 0).
    // turn * move turns it to (0, 1, 0) and then moves it to (10, 1, 0).
    const RkVec3 moveThenTurn = rkTransformPoint(p, move * turn);
    const RkVec3 turnThenMove = rkTransformPoint(p, turn * move);
    EXPECT_NEAR(moveThenTurn.x, 0, 1e-5);
    EXPECT_NEAR(moveThenTurn.y, 11, 1e-5);
    EXPECT_NEAR(turnThenMove.x, 10, 1e-5);
    EXPECT_NEAR(turnThenMove.y, 1, 1e-5);
    EXPECT_EQ(rkTransformVector(p, move), p); // directions ignore the translation
    EXPECT_EQ(move.translation(), RkVec3(10, 0, 0));

    RkMatrix44 projection = RkMatrix44::identity();
    projection.m[2][3] = 1; // w = z
    projection.m[3][3] = 0;
    // (4, 2, 2, 1) times this matrix gives w = z = 2, so dividing by w yields (2, 1, 1).
    const RkVec3 projected = rkTransformCoord({4, 2, 2}, projection);
    EXPECT_EQ(projected, RkVec3(2, 1, 1));
}

TEST(MathMatrix, AxisRotationsMatchTheReference)
{
    for (int axis = 0; axis < 3; ++axis)
        for (double angle : {0.0, 0.3, -1.2, 2.5}) {
            const RkMatrix44 m = axis == 0 ? rkRotationX(f32(angle)) : axis == 1 ? rkRotationY(f32(angle)) : rkRotationZ(f32(angle));
            expectRotation(m, axisTurn(axis, angle), 1e-6, "axis rotation");
        }
}

TEST(MathMatrix, InverseUndoesTheMatrixAndRefusesSingularOnes)
{
    std::mt19937 random(7);
    for (int n = 0; n < 50; ++n) {
        const RkMatrix44 m = randomMatrix(random);
        RkMatrix44 inverse;
        // Nearly singular draws are skipped because their inverses have large entries, which
        // magnify rounding in the products checked below.
        if (std::fabs(rkDeterminant(m)) < 1e-2f)
            continue;
        ASSERT_TRUE(rkInverse(m, inverse));
        expectNear(m * inverse, RkMatrix44::identity(), 1e-3f, "m * inverse");
        expectNear(inverse * m, RkMatrix44::identity(), 1e-3f, "inverse * m");
    }
    RkMatrix44 singular = rkScaling({1, 0, 1});
    // out starts as a translation, so the test shows that a failed inverse overwrites it with the
    // identity.
    RkMatrix44 out = rkTranslation({1, 2, 3});
    EXPECT_FALSE(rkInverse(singular, out));
    EXPECT_EQ(out, RkMatrix44::identity());
    EXPECT_FLOAT_EQ(rkDeterminant(rkScaling({2, 3, 4})), 24.0f);
}

TEST(MathMatrix, FourByThreeMatricesAgreeWithTheFullForm)
{
    std::mt19937 random(11);
    for (int n = 0; n < 20; ++n) {
        RkMatrix44 a = randomMatrix(random), b = randomMatrix(random);
        // The fourth columns are forced to (0, 0, 0, 1), the column RkMatrix43 leaves out, so
        // dropping it loses nothing and both forms must agree.
        for (RkMatrix44* m : {&a, &b})
            for (int r = 0; r < 4; ++r)
                m->m[r][3] = r == 3 ? 1.0f : 0.0f;
        expectNear(rkToMatrix44(rkToMatrix43(a) * rkToMatrix43(b)), a * b, 1e-5f, "4x3 product");
        const RkVec3 p{0.5f, -1.5f, 2.0f};
        const RkVec3 full = rkTransformPoint(p, a), compact = rkTransformPoint(p, rkToMatrix43(a));
        EXPECT_NEAR(full.x, compact.x, 1e-5);
        EXPECT_NEAR(full.y, compact.y, 1e-5);
        EXPECT_NEAR(full.z, compact.z, 1e-5);
    }
}

TEST(MathQuaternion, MatricesProductsAndRotationsAgreeWithTheReference)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int n = 0; n < 100; ++n) {
        double ax = unit(random), ay = unit(random), az = unit(random);
        const double length = std::sqrt(ax * ax + ay * ay + az * az);
        // Short draws are skipped so that dividing by the length does not inflate their rounding;
        // the rest become unit axes.
        if (length < 0.1)
            continue;
        ax /= length, ay /= length, az /= length;
        const double angle = 3.0 * unit(random);
        const RkQuat q = rkQuatAxisAngle({f32(ax), f32(ay), f32(az)}, f32(angle));
        expectRotation(rkQuatToMatrix(q), axisAngle(ax, ay, az, angle), 2e-6, "quaternion matrix");

        const RkQuat r = rkQuatAxisAngle({0.2f, 1, -0.3f}, 0.7f);
        // q * r must match the matrix product with q's matrix on the left, that is, with q applied
        // first.
        expectNear(rkQuatToMatrix(q * r), rkQuatToMatrix(q) * rkQuatToMatrix(r), 2e-6f, "product");

        const RkVec3 v{1.5f, -2, 0.25f};
        // The rotation matrix has no translation, so transforming v as a point gives the pure
        // rotation.
        const RkVec3 turned = rkRotate(v, q), expected = rkTransformPoint(v, rkQuatToMatrix(q));
        EXPECT_NEAR(turned.x, expected.x, 1e-5);
        EXPECT_NEAR(turned.y, expected.y, 1e-5);
        EXPECT_NEAR(turned.z, expected.z, 1e-5);
    }
}

TEST(MathQuaternion, FromMatrixTakesEveryBranchAndKeepsWNonNegative)
{
    // Angle 0.5 keeps the trace positive. Angle 3.0 makes the trace 1 + 2 cos 3, about -0.98, so
    // the largest diagonal entry, following the dominant axis, picks the x, y or z branch. Angle 5
    // gives q.w = cos 2.5 < 0.
    struct Case {
        const char* what;
        RkVec3 axis;
        f32 angle;
    } cases[] = {
        {"positive trace", {1, 2, 3}, 0.5f},
        {"largest x", {1, 0.1f, 0.1f}, 3.0f},
        {"largest y", {0.1f, 1, 0.2f}, 3.0f},
        {"largest z", {0.2f, 0.1f, 1}, 3.0f},
        {"half turn", {0, 0, 1}, kRkPi},
        {"negative w in", {0, 1, 0}, 5.0f},
    };
    for (const Case& c : cases) {
        const RkQuat q = rkQuatAxisAngle(c.axis, c.angle);
        const RkQuat back = rkQuatFromMatrix(rkQuatToMatrix(q));
        EXPECT_GE(back.w, 0.0f) << c.what;
        // rkQuatFromMatrix can return -q for the same rotation, so sign flips the expected values
        // whenever q itself has a negative w.
        const f32 sign = q.w < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(back.x, sign * q.x, 1e-5) << c.what;
        EXPECT_NEAR(back.y, sign * q.y, 1e-5) << c.what;
        EXPECT_NEAR(back.z, sign * q.z, 1e-5) << c.what;
        EXPECT_NEAR(back.w, sign * q.w, 1e-5) << c.what;
    }
}

TEST(MathQuaternion, SlerpRunsAlongTheShorterArc)
{
    const RkQuat a = RkQuat::identity();
    const RkQuat b = rkQuatAxisAngle({0, 0, 1}, 1.0f);
    const RkQuat half = rkSlerp(a, b, 0.5f);
    const RkQuat expected = rkQuatAxisAngle({0, 0, 1}, 0.5f);
    EXPECT_NEAR(half.z, expected.z, 1e-6);
    EXPECT_NEAR(half.w, expected.w, 1e-6);
    // rkSlerp flips the negated b back, so the result equals expected up to sign, which the
    // absolute dot allows.
    const RkQuat flipped{-b.x, -b.y, -b.z, -b.w}; // the same rotation
    const RkQuat viaFlip = rkSlerp(a, flipped, 0.5f);
    EXPECT_NEAR(std::fabs(rkDot(viaFlip, expected)), 1.0f, 1e-6);
    // At t = 0 the weights are exactly 1 and 0, and the result still passes through rkNormalize.
    EXPECT_EQ(rkSlerp(a, b, 0.0f), rkNormalize(a));
}

TEST(MathEuler, EveryOrderMatchesTheReferenceAndRoundTrips)
{
    // The six axis sequences, indexed by order. The test takes order i to mean these three axes
    // applied in turn.
    constexpr int axes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    std::mt19937 random(5);
    std::uniform_real_distribution<double> wide(-3.0, 3.0), middle(-1.5, 1.5);
    for (u32 order = 0; order < 6; ++order) {
        const int* ax = axes[order];
        for (int n = 0; n < 200; ++n) {
            double angles[3] = {wide(random), wide(random), wide(random)};
            // The middle angle stays within plus or minus 1.5, short of plus or minus pi/2, where
            // the decomposition would stop being unique.
            angles[ax[1]] = middle(random);
            const RkVec3 in{f32(angles[0]), f32(angles[1]), f32(angles[2])};
            const RkMatrix44 m = rkEulerToMatrix(order, in);
            // The reference is the three axis turns multiplied left to right, so with row vectors
            // the first axis of the order is applied first.
            const D3 reference = product(product(axisTurn(ax[0], in[ax[0]]), axisTurn(ax[1], in[ax[1]])),
                                         axisTurn(ax[2], in[ax[2]]));
            expectRotation(m, reference, 2e-6, "euler matrix");
            const RkVec3 back = rkMatrixToEuler(order, m);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(back[i], in[i], 5e-4) << "order " << order << " axis " << i;
        }
        // At a pole the angles are not unique, but they still make the same rotation.
        for (f32 pole : {kRkPi / 2, -kRkPi / 2}) {
            RkVec3 in{0.4f, 0.4f, 0.4f};
            // With the middle angle at plus or minus pi/2, the first and third turns share an
            // axis. The test requires the third angle to come back as 0 and the angles to rebuild
            // the same matrix.
            in[ax[1]] = pole;
            const RkMatrix44 m = rkEulerToMatrix(order, in);
            const RkVec3 back = rkMatrixToEuler(order, m);
            EXPECT_EQ(back[ax[2]], 0.0f);
            expectNear(rkEulerToMatrix(order, back), m, 1e-5f, "pole");
        }
    }
    // Order indices outside 0 to 5 give the identity matrix and the zero vector.
    EXPECT_EQ(rkEulerToMatrix(6, {1, 2, 3}), RkMatrix44::identity());
    EXPECT_EQ(rkMatrixToEuler(7, rkRotationX(1)), RkVec3{});
}

} // namespace
