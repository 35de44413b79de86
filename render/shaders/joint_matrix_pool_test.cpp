// The joint matrix pool: where blocks go, which buffer plays which part in a frame, and who may
// write a block when.
#include <gtest/gtest.h>

#include <cstring>

#include "render/shaders/joint_matrix_pool.h"

namespace {

using Pool = JointMatrixPool;

TEST(JointMatrixPool, JointsTakeUnitsOfFour)
{
    const struct {
        u32 joints, units;
    } cases[] = {{0, 0}, {1, 1}, {4, 1}, {5, 2}, {32, 8}, {81, 21}, {84, 21}, {85, 21}, {86, 0}};
    for (auto c : cases)
        EXPECT_EQ(Pool::unitsFor(c.joints), c.units) << c.joints << " joints";
}

TEST(JointMatrixPool, ReservesTheLowestFreeRunRowByRow)
{
    Pool pool;
    const Pool::Handle a = pool.reserve(32); // units 0-7
    const Pool::Handle b = pool.reserve(40); // 8-17
    const Pool::Handle c = pool.reserve(16); // does not fit 18-20: next row
    const Pool::Handle d = pool.reserve(12); // 18-20
    EXPECT_EQ(a, 0 | 0 << 12 | 8 << 24);
    EXPECT_EQ(b, 0 | 8 << 12 | 10 << 24);
    EXPECT_EQ(c, 1 | 0 << 12 | 4 << 24);
    EXPECT_EQ(d, 0 | 18 << 12 | 3 << 24);
    pool.release(b);
    EXPECT_EQ(pool.reserve(4), Pool::Handle(0 | 8 << 12 | 1 << 24));
    EXPECT_FALSE(pool.reserved(b)); // unit 8 went to the new block, 9-17 are free
    EXPECT_EQ(pool.reserve(0), Pool::kNone);
    EXPECT_EQ(pool.reserve(86), Pool::kNone);
    pool.release(Pool::kNone);
    pool.release(0x7FFFFFFF); // names nothing: ignored
}

TEST(JointMatrixPool, RunsOutWhenEveryRowIsFull)
{
    Pool pool;
    for (u32 r = 0; r < Pool::kRows; ++r)
        ASSERT_NE(pool.reserve(85), Pool::kNone) << r;
    EXPECT_EQ(pool.reserve(1), Pool::kNone);
}

TEST(JointMatrixPool, BoundRegistersCoverEveryJoint)
{
    Pool pool;
    const Pool::Handle full = pool.reserve(85);
    // 84 joints fill the units; the 85th lies in the row's spare bytes and is bound too.
    EXPECT_EQ(Pool::registers(full), 85u * 3);
    EXPECT_LE(Pool::firstUnit(full) * Pool::kUnitBytes + Pool::registers(full) * 16, Pool::kRowBytes);
    const Pool::Handle small = pool.reserve(5);
    EXPECT_EQ(Pool::registers(small), 2u * 4 * 3);
    for (u32 joints = 1; joints <= Pool::kMaxJoints; ++joints) {
        Pool fresh;
        EXPECT_GE(Pool::registers(fresh.reserve(joints)), joints * 3) << joints;
    }
}

TEST(JointMatrixPool, BuffersRotateAndHoldThePreviousWhenStill)
{
    Pool pool;
    ASSERT_NE(pool.reserve(4), Pool::kNone);
    const u32 spare = pool.spareBuffer(), current = pool.currentBuffer();
    pool.beginFrame(false);
    EXPECT_EQ(pool.currentBuffer(), spare);
    EXPECT_EQ(pool.previousBuffer(), current);
    pool.endFrame(0.0f);

    const u32 previous = pool.previousBuffer(), now = pool.currentBuffer(), free = pool.spareBuffer();
    pool.beginFrame(true);
    EXPECT_EQ(pool.previousBuffer(), previous); // stays
    EXPECT_EQ(pool.currentBuffer(), free);
    EXPECT_EQ(pool.spareBuffer(), now);
    pool.endFrame(0.0f);
}

TEST(JointMatrixPool, ABlockIsWrittenOnceInAnOpenFrame)
{
    Pool pool;
    const Pool::Handle block = pool.reserve(8);
    EXPECT_EQ(pool.writeAddress(block), nullptr); // no frame yet
    pool.beginFrame(false);
    u8* first = pool.writeAddress(block);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, pool.buffer(pool.currentBuffer()) + Pool::row(block) * 4096 + Pool::firstUnit(block) * 192);
    EXPECT_EQ(pool.writeAddress(block), nullptr);
    EXPECT_EQ(pool.writeAddress(Pool::kNone), nullptr);
    EXPECT_EQ(pool.writeAddress(Pool::Handle(0 | 5 << 12 | 2 << 24)), nullptr); // not reserved
    // A block given back and taken again in the same frame belongs to its new owner.
    pool.release(block);
    const Pool::Handle again = pool.reserve(8);
    EXPECT_EQ(again, block);
    EXPECT_NE(pool.writeAddress(again), nullptr);
    pool.endFrame(0.0f);
    EXPECT_EQ(pool.writeAddress(again), nullptr); // writing closed
    pool.beginFrame(false);
    EXPECT_NE(pool.writeAddress(again), nullptr); // a new frame clears the written table
    pool.endFrame(0.0f);
}

TEST(JointMatrixPool, FrameEndBlendsReservedRowsTowardsThePrevious)
{
    Pool pool;
    const Pool::Handle block = pool.reserve(4);
    auto fill = [&](f32 value) {
        auto* data = reinterpret_cast<f32*>(pool.writeAddress(block));
        ASSERT_NE(data, nullptr);
        for (u32 i = 0; i < 48; ++i)
            data[i] = value;
    };
    pool.beginFrame(false);
    fill(2.0f);
    pool.endFrame(0.0f);
    pool.beginFrame(false);
    fill(10.0f);
    pool.endFrame(0.25f);
    EXPECT_FLOAT_EQ(pool.current(block)[0], 0.25f * 2.0f + 0.75f * 10.0f);
    EXPECT_FLOAT_EQ(pool.previous(block)[47], 2.0f);
}

} // namespace
