/*
 * Maps a layout entry's source factor, destination factor and blend operation to a primitive blend
 * mode, testing the combinations in a fixed order and falling back to alpha blending.
 */
#include "ui/sprite_blend.h"

#include "render/device/device_types.h"
#include "render/prim_types.h"

u32 sprBlendMode(u16 source, u16 destination, u16 operation)
{
    using B = RdBlend;
    using O = RdBlendOp;
    const auto is = [](u16 value, auto expected) { return value == u16(expected); };
    const bool add = is(operation, O::Add);
    const bool sourceAlphaOrOne = is(source, B::SrcAlpha) || is(source, B::One);
    if (add && is(source, B::SrcAlpha) && is(destination, B::InvSrcAlpha))
        return PRIM_BLEND_ALPHA;
    // With destination One, Add gives ADD, RevSubtract gives SUBTRACT, and any other operation
    // gives ALPHA; for example One, One, RevSubtract gives SUBTRACT.
    if (sourceAlphaOrOne && is(destination, B::One))
        return add ? PRIM_BLEND_ADD : is(operation, O::RevSubtract) ? PRIM_BLEND_SUBTRACT : PRIM_BLEND_ALPHA;
    const bool timesSource = is(source, B::Zero) && is(destination, B::SrcColor);
    const bool timesDestination = is(source, B::DestColor) && is(destination, B::Zero);
    if (add && (timesSource || timesDestination))
        return PRIM_BLEND_MULTIPLY;
    if (add && is(source, B::One) && is(destination, B::Zero))
        return PRIM_BLEND_OPAQUE;
    if (add && is(source, B::One) && is(destination, B::InvSrcAlpha))
        return PRIM_BLEND_PREMULTIPLIED;
    return PRIM_BLEND_ALPHA;
}
