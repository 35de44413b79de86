#pragma once
// The primitive builder of one recorder: what a unit appends loose primitives to while it
// draws (sPrim::begin hands it out). Only the thread that owns the recorder touches it.
//
// Vertices go straight into the recorder's dynamic vertex memory, into one run the builder takes
// at its first use in a frame (three quarters of what the recorder has left); every primitive
// also gets a record and a sort entry, which the flush of the viewport sorts, merges with the
// other threads' and turns into batched draws.
#include <vector>

#include "foundation/math_vector.h"
#include "render/commands/trans.h"
#include "render/commands/trans_records.h"
#include "render/prim_texture_sets.h"
#include "render/prim_types.h"

class sPrim;

// What the flush needs of an appended primitive.
struct PrimRecord {
    u32 state, flags, count;
    u32 firstVertex;  // in the vertex buffer, counted in vertices from its start
    u32 vertexCount, indexCount;
    const cTrans::VertexBuffer* buffer;
    s32 params;       // index into the builder's parameter blocks, -1 for none
};

class PrimBuilder {
public:
    // ---- appending
    // The textures of the primitives appended next; false (they then draw untextured) when
    // the frame's sets are used up.
    bool setTextures(const PrimTextureSet& set);
    // Room for one primitive of `count` parts of the type in `state` (prim_types.h), whose
    // vertices the caller fills; null when the type is unknown or the frame's vertices or
    // entries for this builder are used up. Its depth comes from `at` (a world point) when given,
    // else from the sort value the builder was opened with.
    PrimVertex* append(u32 state, u32 flags, u32 count, const PrimParamBlock* params = nullptr,
                       const RkVec3* at = nullptr);

    // Helpers that fill the vertices. Screen quads take virtual-screen pixels (edges, the top
    // left at (x, y)), with the state's screen bit set for them.
    struct Quad {
        RkVec3 corners[4]; // top-left, top-right, bottom-left, bottom-right
        u32 color = 0xFFFFFFFF;
        f32 uv[4] = {0, 0, 1, 1}; // left, top, right, bottom
    };
    bool quad(const Quad& quad, u32 state, u32 flags, const PrimParamBlock* params = nullptr);
    bool sprite(f32 x, f32 y, f32 width, f32 height, u32 color, u32 state, u32 flags,
                const f32 (&uv)[4] = kWholeTexture);
    // A camera-facing square of half-size `radius` turned by `angle` (radians) about its centre.
    bool billboard(const RkVec3& centre, f32 radius, f32 angle, u32 color, u32 state, u32 flags,
                   const f32 (&uv)[4] = kWholeTexture);
    bool line(const RkVec3& from, const RkVec3& to, u32 fromColor, u32 toColor, u32 state, u32 flags);

    static constexpr f32 kWholeTexture[4] = {0, 0, 1, 1};

    // ---- what the system reads
    cTrans* trans() const { return mTrans; }
    u32 kind() const { return mKind; }
    u32 entryCount() const { return mEntryCount; }
    const TransKeyEntry* entries() const { return mEntries; }
    TransKeyEntry* entries() { return mEntries; }
    const PrimRecord& record(u32 index) const { return mRecords[index]; }
    const PrimParamBlock& params(s32 index) const { return mParams[u32(index)]; }
    // Whether the recorder still runs the frame the builder's vertices were taken in.
    bool current() const { return mTrans && mTrans->frameSerial() == mSerial; }

private:
    friend class sPrim;
    // Opened by sPrim::begin for a recorder, with the recorder's gLwView and gLwViewI registers
    // (16 floats each) when it has them.
    void open(sPrim& system, cTrans& trans, u32 index, u32 kind, u32 sortValue, const f32* view,
              const f32* viewInverse);
    // The frame start: nothing appended, the entry share of this frame.
    void reset(TransKeyEntry* entries, u32 capacity);
    // The flush took everything appended so far.
    void consumed();
    bool takeVertices();
    u32 depthOf(const RkVec3& point) const;

    sPrim* mSystem = nullptr;
    cTrans* mTrans = nullptr;
    u32 mIndex = 0;
    u32 mSerial = 0;
    u32 mKind = 0;
    u32 mSubScene = 0;
    u32 mSortDepth = 0;
    u32 mTextureSet = 0;
    RkVec4 mDepthRow{0, 0, 0, 0};
    RkVec3 mRight{1, 0, 0}, mUp{0, 1, 0};
    bool mCamera = false; // the recorder had a view matrix when opened

    PrimVertex* mVertices = nullptr; // the run in the recorder's dynamic memory
    const cTrans::VertexBuffer* mBuffer = nullptr;
    u32 mFirstVertex = 0, mVertexCapacity = 0, mVertexUsed = 0;
    bool mTriedVertices = false;

    TransKeyEntry* mEntries = nullptr;
    u32 mEntryCapacity = 0, mEntryCount = 0;
    std::vector<PrimRecord> mRecords;
    std::vector<PrimParamBlock> mParams;
};
