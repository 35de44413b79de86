/*
 * Turns the three published blend numbers into a transfer blend word and replaces out-of-range
 * values.
 */
#include "filter/filter_blend.h"

#include "foundation/property.h"
#include "render/commands/trans_words.h"

u32 FilterBlend::word() const
{
    auto factor = [](u32 value, RdBlend fallback) {
        // Outside Zero..InvBlendFactor the source falls back to One and the destination to Zero,
        // so a bad pair replaces the frame with the filter's output.
        return value >= u32(RdBlend::Zero) && value <= u32(RdBlend::InvBlendFactor) ? RdBlend(value) : fallback;
    };
    const RdBlend src = factor(mSrcBlend, RdBlend::One), dst = factor(mDstBlend, RdBlend::Zero);
    const RdBlendOp op = mBlendOp >= u32(RdBlendOp::Add) && mBlendOp <= u32(RdBlendOp::Max) ? RdBlendOp(mBlendOp)
                                                                                           : RdBlendOp::Add;
    // Alpha keeps what the frame holds.
    return transBlendWord(src, op, dst, RdBlend::Zero, RdBlendOp::Add, RdBlend::One);
}

void FilterBlend::addProperties(RkPropertyList& list, RkObject* owner)
{
    list.addGroup("Blend");
    list.add("mSrcBlend", RK_PT_U32, &mSrcBlend, owner);
    list.add("mDstBlend", RK_PT_U32, &mDstBlend, owner);
    list.add("mBlendOp", RK_PT_U32, &mBlendOp, owner);
    list.addGroupEnd();
}
