#pragma once
// The profile view of one pass ("sRender::Pass" in the class registry): its name, whether its
// draws are replayed, and what the last replayed frame sent in it. The order of drawing comes
// from the pass number in each command key, not from these records.
#include "foundation/object.h"
#include "render/commands/trans_replay.h"

class RenderPass : public RkObject {
    RK_CLASS(RenderPass)

public:
    bool mEnable = true;
    const char* mName = "";
    // "Counter"
    u32 mCommand = 0, mMesh = 0, mPolygon = 0, mClear = 0, mResolve = 0;
    u32 mVShader = 0, mPShader = 0, mVSConstant = 0, mPSConstant = 0;
    u32 mDrawState = 0, mBlendState = 0, mSamplerState = 0;

    void setCounters(const TransPassCounters& counters);
    void addProperties(RkPropertyList& list) override;
};
