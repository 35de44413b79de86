/*
 * ByteBuffer writes through a reference to a vector owned by the caller, so the vector must
 * outlive it, and every write shows up at once in the caller's data. Callers reserve space for a
 * table, keep the returned offset, and fill it later with the At setters, which do no bounds
 * checking. Floats are stored by bit pattern, and vectors, quaternions and matrices as consecutive
 * floats.
 */
#pragma once
// A file built in memory, little-endian: values appended at the end or patched in place once
// an offset is known.
#include <bit>
#include <vector>

#include "foundation/byte_order.h"
#include "foundation/math_matrix.h"
#include "foundation/math_quaternion.h"

class ByteBuffer {
public:
    explicit ByteBuffer(std::vector<u8>& out) : mOut(out) {}

    u32 size() const { return u32(mOut.size()); }
    // Rounds the size up to a multiple of n with zeros, for example 10 with n of 8 becomes 16; n
    // must be nonzero.
    void align(u32 n) { mOut.resize((mOut.size() + n - 1) / n * n, 0); }
    // Appends `bytes` zero bytes; returns where they start.
    u32 reserve(u32 bytes)
    {
        const u32 at = size();
        mOut.resize(mOut.size() + bytes, 0);
        return at;
    }
    void append(const std::vector<u8>& bytes) { mOut.insert(mOut.end(), bytes.begin(), bytes.end()); }

    void u8At(u32 at, u8 v) { mOut[at] = v; }
    void u16At(u32 at, u16 v) { rkStoreU16(&mOut[at], v); }
    void u32At(u32 at, u32 v) { rkStoreU32(&mOut[at], v); }
    void f32At(u32 at, f32 v) { rkStoreU32(&mOut[at], std::bit_cast<u32>(v)); }
    void vec3At(u32 at, const RkVec3& v)
    {
        for (int i = 0; i < 3; ++i)
            f32At(at + 4 * u32(i), v[i]);
    }
    void vec4At(u32 at, const RkVec4& v)
    {
        for (int i = 0; i < 4; ++i)
            f32At(at + 4 * u32(i), v[i]);
    }
    void quatAt(u32 at, const RkQuat& q) { vec4At(at, {q.x, q.y, q.z, q.w}); }
    void matrixAt(u32 at, const RkMatrix44& m)
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                f32At(at + u32(r * 4 + c) * 4, m.m[r][c]);
    }
    // The pointer is invalidated by any later growth of the vector.
    u8* data(u32 at) { return &mOut[at]; }

private:
    std::vector<u8>& mOut;
};
