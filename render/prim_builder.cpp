/*
 * Fills one recorder's share of loose primitives for the frame. sPrim calls reset at the frame
 * start to hand over a slice of its sort entries, and open on each begin, which binds the recorder
 * and drops whatever was left from an older frame of it. append takes a vertex run on first use,
 * stores a PrimRecord and a sort entry, and returns vertices for the caller or a helper to fill.
 * consumed clears records and entries after a flush but keeps the run.
 */
#include "render/prim_builder.h"

#include <algorithm>
#include <cmath>

#include "render/commands/trans_buffers.h"
#include "render/prim_system.h"

void PrimBuilder::reset(TransKeyEntry* entries, u32 capacity)
{
    mEntries = entries;
    mEntryCapacity = capacity;
    mEntryCount = 0;
    mRecords.clear();
    mParams.clear();
    mTrans = nullptr; // the next begin() takes a new vertex run
    mVertices = nullptr;
    mVertexCapacity = mVertexUsed = 0;
    mTriedVertices = false;
}

// mVertexUsed and the run are kept, so vertices already handed to the flush are not written over
// later in the same frame.
void PrimBuilder::consumed()
{
    mEntryCount = 0;
    mRecords.clear();
    mParams.clear();
}

void PrimBuilder::open(sPrim& system, cTrans& trans, u32 index, u32 kind, u32 sortValue, const f32* view,
                       const f32* viewInverse)
{
    mSystem = &system;
    mIndex = index;
    // Also taken when the same recorder has started a new frame since the last open, because its
    // serial no longer matches.
    if (mTrans != &trans || mTrans->frameSerial() != mSerial) {
        // A new frame for this recorder: what was taken from its memory before is gone.
        mTrans = &trans;
        mSerial = trans.frameSerial();
        mVertices = nullptr;
        mVertexCapacity = mVertexUsed = 0;
        mTriedVertices = false;
        mEntryCount = 0;
        mRecords.clear();
        mParams.clear();
    }
    mKind = kind & 15;
    mSubScene = trans.subScene();
    // The fallback sort depth: a sortValue of 6400 gives 100, and any value at or above 64 times
    // PRIM_KEY_DEPTH_MAX clamps to that maximum.
    mSortDepth = std::min<u32>(sortValue / 64, PRIM_KEY_DEPTH_MAX);
    mTextureSet = system.textureSet({}, trans.frameBuffer());
    // Registers hold the row-vector matrices by columns: register 2 of the view matrix gives a
    // point's view-space z, which looks down -z; the inverse's first two rows are the camera's
    // right and up axes.
    mCamera = false;
    if (view) {
        const f32 scale = trans.depthScale();
        mDepthRow = {-view[8] * scale, -view[9] * scale, -view[10] * scale, -view[11] * scale};
        mCamera = mDepthRow.x != 0.0f || mDepthRow.y != 0.0f || mDepthRow.z != 0.0f;
    }
    if (viewInverse) {
        const RkVec3 right{viewInverse[0], viewInverse[4], viewInverse[8]};
        const RkVec3 up{viewInverse[1], viewInverse[5], viewInverse[9]};
        if (rkDot(right, right) > 0.0f && rkDot(up, up) > 0.0f) {
            mRight = right;
            mUp = up;
        }
    }
}

bool PrimBuilder::takeVertices()
{
    if (mTriedVertices)
        return mVertices != nullptr;
    mTriedVertices = true;
    // Three quarters of what the recorder has left, less one vertex of room to line the run up
    // on whole vertices of the buffer (every builder's run then shares one numbering).
    const u32 stride = sizeof(PrimVertex);
    // For example, 4000 free bytes give a 3000-byte budget; at least two vertices' worth is
    // needed, because one may be lost to alignment.
    const u32 budget = mTrans->freeVertexBytes() / 4 * 3;
    if (budget < 2 * stride)
        return false;
    const u32 count = budget / stride;
    cTrans::Stream stream;
    auto* at = static_cast<u8*>(mTrans->allocVertices(count, stride, &stream));
    if (!at)
        return false;
    // Bytes to the next whole vertex: with a 28-byte stride and offset 100, skip is 12, the run
    // starts at vertex 4 of the buffer, and it holds one vertex fewer than allocated.
    const u32 skip = (stride - stream.offset % stride) % stride;
    mVertices = reinterpret_cast<PrimVertex*>(at + skip);
    mBuffer = stream.buffer;
    mFirstVertex = (stream.offset + skip) / stride;
    mVertexCapacity = count - (skip ? 1 : 0);
    mVertexUsed = 0;
    return true;
}

bool PrimBuilder::setTextures(const PrimTextureSet& set)
{
    if (!mSystem || !mTrans)
        return false;
    mTextureSet = mSystem->textureSet(set, mTrans->frameBuffer());
    return mTextureSet != 0;
}

u32 PrimBuilder::depthOf(const RkVec3& point) const
{
    if (!mCamera)
        return mSortDepth;
    const f32 depth = mDepthRow.x * point.x + mDepthRow.y * point.y + mDepthRow.z * point.z + mDepthRow.w;
    // Written as !(depth > 0) so that points on or behind the camera plane, and NaN, all sort at
    // depth 0.
    if (!(depth > 0.0f))
        return 0;
    return depth >= f32(PRIM_KEY_DEPTH_MAX) ? PRIM_KEY_DEPTH_MAX : u32(depth);
}

PrimVertex* PrimBuilder::append(u32 state, u32 flags, u32 count, const PrimParamBlock* params, const RkVec3* at)
{
    // The check below fails when the recorder has moved to another frame, the entry slice is full,
    // the vertex run cannot be taken or lacks room, or the primitive alone exceeds one batch.
    const u32 type = primStateType(state);
    const u32 vertices = primVertexCount(type, count);
    const u32 indices = primIndexCount(type, count);
    // A primitive larger than a batch could never be drawn.
    if (!mTrans || !current() || vertices == 0 || vertices > sPrim::kBatchVertices ||
        indices > sPrim::kBatchIndices || mEntryCount >= mEntryCapacity || !takeVertices() ||
        vertices > mVertexCapacity - mVertexUsed)
        return nullptr;
    // The first primitive of a sub-scene records its camera; sPrim keeps only the first snapshot
    // per sub-scene in a frame.
    if (mSubScene < sPrim::kSubScenes)
        mSystem->snapshot(mSubScene, *mTrans);
    s32 block = -1;
    if (params) {
        // Only a block equal to the one just before is shared; an equal block seen earlier, with a
        // different one in between, is stored again.
        if (mParams.empty() || !(mParams.back() == *params))
            mParams.push_back(*params);
        block = s32(mParams.size() - 1);
    }
    const u32 recordIndex = u32(mRecords.size());
    // The builder's current texture set overwrites any set bits the caller put in the state.
    mRecords.push_back({(state & ~PRIM_STATE_TEXTURE_SET_MASK) | mTextureSet << PRIM_STATE_TEXTURE_SET_SHIFT, flags,
                        count, mFirstVertex + mVertexUsed, vertices, indices, mBuffer, block});
    const u32 depth = at ? depthOf(*at) : mSortDepth;
    // The reference packs the builder index into the top eight bits and the record index into the
    // low 24; sPrim::recordOf splits them again.
    mEntries[mEntryCount++] = {primKey(mSubScene, mKind, depth, type), mIndex << 24 | recordIndex};
    PrimVertex* out = mVertices + mVertexUsed;
    mVertexUsed += vertices;
    return out;
}

bool PrimBuilder::quad(const Quad& q, u32 state, u32 flags, const PrimParamBlock* params)
{
    // Corners 0 and 3 are diagonal, so their midpoint is the centre; screen quads sort by the
    // opened sort value instead.
    const RkVec3 centre = (q.corners[0] + q.corners[3]) * 0.5f;
    PrimVertex* v = append(primState(PRIM_QUAD) | (state & ~PRIM_STATE_TYPE_MASK), flags, 1, params,
                           state & PRIM_STATE_SCREEN ? nullptr : &centre);
    if (!v)
        return false;
    const f32 u[4] = {q.uv[0], q.uv[2], q.uv[0], q.uv[2]};
    const f32 t[4] = {q.uv[1], q.uv[1], q.uv[3], q.uv[3]};
    for (u32 i = 0; i < 4; ++i) {
        v[i] = {{q.corners[i].x, q.corners[i].y, q.corners[i].z}, q.color, {primUv(u[i]), primUv(t[i]), 0, 0}, {255, 255, 0, 0}};
    }
    return true;
}

bool PrimBuilder::sprite(f32 x, f32 y, f32 width, f32 height, u32 color, u32 state, u32 flags, const f32 (&uv)[4])
{
    Quad q;
    q.corners[0] = {x, y, 0};
    q.corners[1] = {x + width, y, 0};
    q.corners[2] = {x, y + height, 0};
    q.corners[3] = {x + width, y + height, 0};
    q.color = color;
    std::copy(std::begin(uv), std::end(uv), q.uv);
    return quad(q, state | PRIM_STATE_SCREEN, flags);
}

bool PrimBuilder::billboard(const RkVec3& centre, f32 radius, f32 angle, u32 color, u32 state, u32 flags,
                            const f32 (&uv)[4])
{
    // The camera axes are rotated by `angle` and scaled by `radius`, so at angle 0 each corner
    // sits radius along right and up from the centre.
    const f32 c = std::cos(angle) * radius, s = std::sin(angle) * radius;
    const RkVec3 right = mRight * c + mUp * s;
    const RkVec3 up = mUp * c - mRight * s;
    Quad q;
    q.corners[0] = centre - right + up;
    q.corners[1] = centre + right + up;
    q.corners[2] = centre - right - up;
    q.corners[3] = centre + right - up;
    q.color = color;
    std::copy(std::begin(uv), std::end(uv), q.uv);
    return quad(q, state & ~PRIM_STATE_SCREEN, flags);
}

bool PrimBuilder::line(const RkVec3& from, const RkVec3& to, u32 fromColor, u32 toColor, u32 state, u32 flags)
{
    const RkVec3 centre = (from + to) * 0.5f;
    PrimVertex* v = append(primState(PRIM_LINE_LIST) | (state & ~PRIM_STATE_TYPE_MASK), flags, 1, nullptr,
                           state & PRIM_STATE_SCREEN ? nullptr : &centre);
    if (!v)
        return false;
    v[0] = {{from.x, from.y, from.z}, fromColor, {0, 0, 0, 0}, {255, 255, 0, 0}};
    v[1] = {{to.x, to.y, to.z}, toColor, {0, 0, 0, 0}, {255, 255, 0, 0}};
    return true;
}
