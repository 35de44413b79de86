#pragma once
// The "Blend" group of filters that lay their result over the frame: source factor,
// destination factor and operation as Direct3D 9 numbers (RdBlend, RdBlendOp).
#include "foundation/types.h"

class RkObject;
class RkPropertyList;

struct FilterBlend {
    u32 mSrcBlend = 5;  // SrcAlpha
    u32 mDstBlend = 6;  // InvSrcAlpha
    u32 mBlendOp = 1;   // Add

    // The blend word (render/commands/trans_words.h); a factor or operation out of range counts
    // as one, zero or add, so a bad value never reaches the device.
    u32 word() const;
    // Publishes the three members under the caption "Blend".
    void addProperties(RkPropertyList& list, RkObject* owner);
};
