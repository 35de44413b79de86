#pragma once
// The way a measured luminance travels back to the CPU without either side waiting: a ring of
// four 8 x 1 float targets (pixel x = viewport) and two 8 x 1 system-memory textures.
//
// Frame F draws its measurements into ring target F mod 4 and, on the rendering thread after
// its draws, copies the target frame F - 1 drew into the system-memory texture F mod 2. The CPU
// reads that texture two frames later (frame F + 2), when frame F has surely been replayed and
// the rendering thread works on another texture: a value reaches the CPU three frames after the
// frame that measured it.
#include "render/commands/trans.h"

class FilterDraw;

class LuminanceReadback {
public:
    static constexpr u32 kRing = 4;
    static constexpr u32 kValues = 8;

    LuminanceReadback() = default;
    ~LuminanceReadback() { release(); }
    LuminanceReadback(const LuminanceReadback&) = delete;
    LuminanceReadback& operator=(const LuminanceReadback&) = delete;

    // The ring target frame `frame` draws into; null when the targets cannot be made. New
    // targets are cleared (0: nothing measured) in `draw`.
    cTrans::Texture* target(u32 frame, FilterDraw& draw);
    // Once per frame, after the frame's draws: the copy described above.
    void recordCopy(u32 frame, cTrans& trans);
    // The values measured three frames before `frame`; false (out unchanged) before there are
    // any. A value of 0 or below means nothing was measured for that viewport.
    bool read(u32 frame, f32 (&out)[kValues]) const;
    // The targets, for the tools.
    cTrans::Texture* ring(u32 index) const { return mRing[index % kRing]; }
    void release();

private:
    static void copy(RdDevice& device, void* source, void* dest);

    cTrans::Texture* mRing[kRing] = {};
    cTrans::Texture* mSystem[2] = {};
    u32 mCopiedFrame[2] = {~0u, ~0u}; // the frame whose replay fills each system texture
    class sRender* mRender = nullptr;
};
