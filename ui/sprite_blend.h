#pragma once
// The blend of a layout entry: its source factor, destination factor and operation (numbered as
// the device's RdBlend and RdBlendOp) as one of the primitive batcher's blend modes.
//
//   source        destination     operation        mode
//   SrcAlpha      InvSrcAlpha     Add              PRIM_BLEND_ALPHA (the default)
//   SrcAlpha/One  One             Add              PRIM_BLEND_ADD
//   SrcAlpha/One  One             RevSubtract      PRIM_BLEND_SUBTRACT
//   Zero          SrcColor        Add              PRIM_BLEND_MULTIPLY (also DestColor, Zero)
//   One           Zero            Add              PRIM_BLEND_OPAQUE
//   One           InvSrcAlpha     Add              PRIM_BLEND_PREMULTIPLIED
// Any other combination draws as PRIM_BLEND_ALPHA.
#include "foundation/types.h"

u32 sprBlendMode(u16 source, u16 destination, u16 operation);
