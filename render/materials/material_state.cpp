/*
 * Turns a material's type, blend mode, depth-write flag and alpha reference into draw-state and
 * blend words. It also turns type, fading, z-through, skin, solid priority, variation and depth
 * priority into a command-key pass and a priority. Every priority stays within the key's 20 bits.
 * Depth-driven priorities saturate in TRANSPARENT, while TRANSPARENT_NZ keys set bit 19 and wrap
 * their low 19 bits.
 */
#include "render/materials/material_state.h"

#include <algorithm>

namespace {

// Priorities that grow with the depth priority stop at the top of their field instead of carrying
// into the pass bits.
u32 saturated(u64 priority, u32 mask) { return u32(std::min<u64>(priority, mask)); }

// Keeps the low 19 bits, so it wraps rather than saturates. 0xFFF00 + 2 becomes 0x7FF02, and
// 0xFFFFFFFF + 2 becomes 1.
MaterialSortKey nz(u64 low) { return {MATERIAL_PASS_TRANSPARENT_NZ, kMaterialNzPriorityBit | u32(low & 0x7FFFF)}; }

} // namespace

MaterialStateWords materialStateWords(u8 type, u8 blend, bool zWrite, u8 alphaRef)
{
    const u32 depthWrite = zWrite ? kDrawStateDepthWrite : 0;
    // The alpha reference fills bits 11 to 18. This word serves both cut-out and blended types.
    const u32 cutout = kDrawStateCutout | depthWrite | u32(alphaRef) << 11;
    // Any blend value other than add or reverse subtract means alpha blending, for example 7.
    const u32 byBlend = blend == MATERIAL_BLEND_ADD                ? kBlendAdd
                        : blend == MATERIAL_BLEND_REVERSE_SUBTRACT ? kBlendReverseSubtract
                                                                   : kBlendAlpha;
    switch (type) {
    case MATERIAL_OPAQUE: return {kDrawStateOpaque | depthWrite, kBlendOpaque};
    case MATERIAL_CUTOUT: return {cutout, kBlendOpaque};
    case MATERIAL_BLENDED: return {cutout, byBlend};
    // Hidden types and any unlisted type value land here as well, and never write depth, whatever
    // zWrite says.
    default: return {kDrawStateOpaque, byBlend}; // overlays, and types that draw like them
    }
}

MaterialSortKey materialSortKey(const MaterialSortInputs& in, u32 d)
{
    const bool opaque = in.type == MATERIAL_OPAQUE;
    // Fading is checked before the type, so a faded opaque or cut-out material leaves its solid
    // pass.
    if (in.faded) {
        if (in.zThrough)
            return nz(u64(d) + 2 - (opaque ? 1 : 0));
        return {MATERIAL_PASS_TRANSPARENT, saturated(u64(d) + 1 + (opaque ? 0 : 1), kMaterialPriorityMask)};
    }
    switch (in.type) {
    case MATERIAL_OPAQUE:
    case MATERIAL_CUTOUT: {
        // Inverts the skin into bits 15 to 17, so 0 sorts as 7, 6 as 1 and anything from 7 up as
        // 0. Solid priority fills bits 18 and 19, and the variation's low 15 bits fill the rest.
        // Skin 2, priority 1 and variation 0x1231 give 5 << 15 | 1 << 18 | 0x1231.
        const u32 skin = 7 - std::min<u32>(in.skin, 7);
        return {opaque ? MATERIAL_PASS_SOLID : MATERIAL_PASS_NUKI,
                skin << 15 | u32(in.solidPriority & 3) << 18 | (in.pipeline & 0x7FFF)};
    }
    case MATERIAL_BLENDED: return {MATERIAL_PASS_TRANSPARENT, saturated(d, kMaterialPriorityMask)};
    // Only the low 8 bits of d survive, in bits 10 to 17, wrapping rather than saturating. The
    // variation keeps its low 10 bits.
    default: return {MATERIAL_PASS_OVERLAP, (u32(d) << 10 & 0x3FFFF) | (in.pipeline & 0x3FF)};
    }
}

// Screen-space blend sorts like a faded non-opaque z-through material: d + 2, wrapped into 19
// bits.
MaterialSortKey materialNzSortKey(u32 d) { return nz(u64(d) + 2); }
