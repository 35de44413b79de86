#pragma once
// Skinning matrices of model units, one frame at a time: three buffers (current, previous,
// spare) of 512 rows x 4096 bytes. A row holds 21 units of 192 bytes (four joints of three
// float4 registers) and 64 spare bytes. A block is a run of units in one row, named by a
// handle: row in bits 0-11, first unit in bits 12-23, unit count in bits 24-31; -1 is none.
//
// Not locked: the shader system calls it under its own lock.
#include "foundation/types.h"

class JointMatrixPool {
public:
    using Handle = s32;
    static constexpr Handle kNone = -1;
    static constexpr u32 kRows = 512;
    static constexpr u32 kRowBytes = 4096;
    static constexpr u32 kUnitBytes = 192;
    static constexpr u32 kUnitsPerRow = 21;
    static constexpr u32 kJointsPerUnit = 4;
    static constexpr u32 kRegistersPerJoint = 3;
    static constexpr u32 kMaxJoints = kUnitsPerRow * kJointsPerUnit + 1; // the 85th uses the spare bytes

    JointMatrixPool() = default;
    ~JointMatrixPool();
    JointMatrixPool(const JointMatrixPool&) = delete;
    JointMatrixPool& operator=(const JointMatrixPool&) = delete;

    static u32 row(Handle h) { return u32(h) & 0xFFF; }
    static u32 firstUnit(Handle h) { return (u32(h) >> 12) & 0xFFF; }
    static u32 unitCount(Handle h) { return u32(h) >> 24; }
    // Units `joints` joints take: (n + 3) / 4, and 21 for 85 joints; 0 when n is 0 or above 85.
    static u32 unitsFor(u32 joints);

    // The lowest free run in the first row that has one; kNone when no row has room (or the
    // buffers could not be had).
    Handle reserve(u32 joints);
    // Frees the run (and forgets that it was written this frame); kNone and foreign handles
    // change nothing.
    void release(Handle handle);
    bool reserved(Handle handle) const;

    // The block in the current buffer, the first time it is asked for in an open frame (it is
    // then marked written); null for later calls in the frame, outside a frame and for handles
    // that name no reserved block.
    u8* writeAddress(Handle handle);
    // Whether the block was handed out for writing in the open frame (its current matrices are
    // this frame's); false outside a frame.
    bool written(Handle handle) const
    {
        return mOpen && reserved(handle) && (mWritten[row(handle)] >> firstUnit(handle) & 1);
    }
    // The block in the current or previous buffer for binding; null for a handle that names no
    // reserved block.
    const f32* current(Handle handle) const;
    const f32* previous(Handle handle) const;
    // The registers a binding covers: three per joint the block can hold, the spare bytes'
    // joint included when the block reaches the end of its row.
    static u32 registers(Handle handle);

    // Frame begin: the buffers rotate (spare -> current -> previous -> spare), or, with
    // `holdPrevious`, the previous stays and the old current becomes the spare; the written
    // table is cleared and writing opens.
    void beginFrame(bool holdPrevious);
    // Frame end: with `blend` above 0, every row with a reserved unit becomes
    // blend x previous + (1 - blend) x current in the current buffer; writing closes.
    void endFrame(f32 blend);
    bool frameOpen() const { return mOpen; }

    // Which buffer (0-2) plays which part, for tests.
    u32 currentBuffer() const { return mCurrent; }
    u32 previousBuffer() const { return mPrevious; }
    u32 spareBuffer() const { return 3 - mCurrent - mPrevious; }
    const u8* buffer(u32 index) const { return mBuffers[index]; }

private:
    static bool valid(Handle handle);
    static u32 runMask(Handle handle);
    bool allocate();
    const f32* blockIn(u32 buffer, Handle handle) const;

    u8* mBuffers[3] = {};
    u32 mAllocation[kRows] = {}; // bit per unit
    u32 mWritten[kRows] = {};    // bit per first unit
    u32 mCurrent = 0, mPrevious = 1;
    bool mOpen = false;
};
