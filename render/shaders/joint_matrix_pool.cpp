/*
 * Hands out runs of 192-byte units inside 4096-byte rows, tracked by one bitmask per row, and maps
 * a handle to its bytes in whichever of three buffers plays current or previous. reserve allocates
 * the buffers on first use. writeAddress gives a block out once per frame between beginFrame and
 * endFrame, and endFrame may blend occupied rows toward the previous frame. The allocation table
 * is shared by all three buffers, so a rotation in beginFrame keeps every reservation.
 */
#include "render/shaders/joint_matrix_pool.h"

#include <cstring>

#include "foundation/category.h"

JointMatrixPool::~JointMatrixPool()
{
    for (u8* buffer : mBuffers)
        rkFreeAnywhere(buffer);
}

bool JointMatrixPool::allocate()
{
    // Buffer 0 stands for all three, because a failed pass resets every buffer to null.
    if (mBuffers[0])
        return true;
    for (u8*& buffer : mBuffers) {
        buffer = static_cast<u8*>(rkCategoryAlloc(RkCategory::System, size_t(kRows) * kRowBytes, 64));
        if (!buffer) {
            for (u8*& made : mBuffers) {
                rkFreeAnywhere(made);
                made = nullptr;
            }
            return false;
        }
        // Zeroed so that a block read or blended before its first write holds zeros.
        std::memset(buffer, 0, size_t(kRows) * kRowBytes);
    }
    return true;
}

u32 JointMatrixPool::unitsFor(u32 joints)
{
    if (joints == 0 || joints > kMaxJoints)
        return 0;
    // 85 joints is the one count that needs the spare bytes, and it takes all 21 units; other
    // counts round up, so 5 joints take (5 + 3) / 4 = 2 units.
    return joints == kMaxJoints ? kUnitsPerRow : (joints + kJointsPerUnit - 1) / kJointsPerUnit;
}

bool JointMatrixPool::valid(Handle handle)
{
    if (handle < 0)
        return false;
    const u32 count = unitCount(handle);
    return row(handle) < kRows && count >= 1 && firstUnit(handle) + count <= kUnitsPerRow;
}

u32 JointMatrixPool::runMask(Handle handle)
{
    return ((1u << unitCount(handle)) - 1) << firstUnit(handle);
}

JointMatrixPool::Handle JointMatrixPool::reserve(u32 joints)
{
    const u32 units = unitsFor(joints);
    if (units == 0 || !allocate())
        return kNone;
    const u32 run = (1u << units) - 1;
    // First fit, row by row: with units 0-17 of row 0 taken, a 4-unit run cannot start at unit 18,
    // so it lands at unit 0 of row 1.
    for (u32 r = 0; r < kRows; ++r)
        for (u32 first = 0; first + units <= kUnitsPerRow; ++first)
            if (!(mAllocation[r] & (run << first))) {
                mAllocation[r] |= run << first;
                return Handle(r | first << 12 | units << 24);
            }
    return kNone;
}

bool JointMatrixPool::reserved(Handle handle) const
{
    // Every bit of the run must still be set, so once part of a released run goes to another
    // block, the old handle no longer counts.
    return valid(handle) && (mAllocation[row(handle)] & runMask(handle)) == runMask(handle);
}

void JointMatrixPool::release(Handle handle)
{
    if (!reserved(handle))
        return;
    mAllocation[row(handle)] &= ~runMask(handle);
    // A block reserved again at this place in the same frame belongs to someone else.
    mWritten[row(handle)] &= ~(1u << firstUnit(handle));
}

u8* JointMatrixPool::writeAddress(Handle handle)
{
    if (!mOpen || !reserved(handle))
        return nullptr;
    // Only the first unit's bit is marked, since two reserved blocks in a row never share a first
    // unit.
    const u32 bit = 1u << firstUnit(handle);
    if (mWritten[row(handle)] & bit)
        return nullptr;
    mWritten[row(handle)] |= bit;
    return mBuffers[mCurrent] + size_t(row(handle)) * kRowBytes + size_t(firstUnit(handle)) * kUnitBytes;
}

const f32* JointMatrixPool::blockIn(u32 buffer, Handle handle) const
{
    if (!reserved(handle) || !mBuffers[buffer])
        return nullptr;
    return reinterpret_cast<const f32*>(mBuffers[buffer] + size_t(row(handle)) * kRowBytes +
                                        size_t(firstUnit(handle)) * kUnitBytes);
}

const f32* JointMatrixPool::current(Handle handle) const { return blockIn(mCurrent, handle); }
const f32* JointMatrixPool::previous(Handle handle) const { return blockIn(mPrevious, handle); }

u32 JointMatrixPool::registers(Handle handle)
{
    if (!valid(handle))
        return 0;
    // E.g. 2 units at unit 0 give 8 joints and 24 registers; a block ending at unit 21 gains the
    // spare bytes' joint.
    u32 joints = unitCount(handle) * kJointsPerUnit;
    if (firstUnit(handle) + unitCount(handle) == kUnitsPerRow)
        ++joints;
    return joints * kRegistersPerJoint;
}

void JointMatrixPool::beginFrame(bool holdPrevious)
{
    // Read before either index changes: with current 0 and previous 1 the spare is 2, so a
    // rotation leaves current 2 and previous 0.
    const u32 spare = spareBuffer();
    if (!holdPrevious)
        mPrevious = mCurrent;
    mCurrent = spare;
    std::memset(mWritten, 0, sizeof mWritten);
    mOpen = true;
}

void JointMatrixPool::endFrame(f32 blend)
{
    if (blend > 0.0f && mBuffers[0]) {
        const f32 keep = 1.0f - blend;
        for (u32 r = 0; r < kRows; ++r) {
            if (!mAllocation[r])
                continue;
            auto* current = reinterpret_cast<f32*>(mBuffers[mCurrent] + size_t(r) * kRowBytes);
            const auto* previous = reinterpret_cast<const f32*>(mBuffers[mPrevious] + size_t(r) * kRowBytes);
            // Whole rows are blended, free units and spare bytes included; with blend 0.25,
            // previous 2 and current 10 give 8.
            for (u32 i = 0; i < kRowBytes / sizeof(f32); ++i)
                current[i] = blend * previous[i] + keep * current[i];
        }
    }
    mOpen = false;
}
