#pragma once
// The device state and draw order a material's settings stand for: its draw-state and blend words
// (the recorder's words, Direct3D 9 numbering) and the pass and priority of its command key.
#include "foundation/types.h"
#include "render/commands/trans_words.h"

// Material types (the "Type" property).
enum : u8 {
    MATERIAL_OPAQUE = 1,
    MATERIAL_CUTOUT = 2,  // alpha-clipped in the shader
    MATERIAL_OVERLAY = 4, // decals over opaque geometry: depth test, no depth writes
    MATERIAL_BLENDED = 8,
    MATERIAL_HIDDEN = 16, // left out of a model's drawing
};

// "Blend" for overlay and blended types.
enum : u8 { MATERIAL_BLEND_ALPHA = 0, MATERIAL_BLEND_ADD = 1, MATERIAL_BLEND_REVERSE_SUBTRACT = 2 };

// Render passes materials draw in (the pass field of the command key).
enum : u32 {
    MATERIAL_PASS_SOLID = PASS_SOLID,
    MATERIAL_PASS_NUKI = PASS_NUKI, // alpha-clipped opaque geometry
    MATERIAL_PASS_OVERLAP = PASS_OVERLAP,
    MATERIAL_PASS_TRANSPARENT = PASS_TRANSPARENT,
    MATERIAL_PASS_TRANSPARENT_NZ = PASS_TRANSPARENT_NZ,
};

constexpr u32 kMaterialPriorityMask = 0xFFFFF; // the key's 20 priority bits
constexpr u32 kMaterialNzPriorityBit = 1u << 19;

constexpr u32 kDrawStateDepthWrite = 0x2;
constexpr u32 kDrawStateOpaque = 0x27D042A1;  // depth test less-or-equal, cull clockwise, no depth write
constexpr u32 kDrawStateCutout = 0x27D002A1;  // the same with the alpha reference (bits 11-18) cleared
constexpr u32 kBlendOpaque = 0x01220122;      // blending off
constexpr u32 kBlendAlpha = 0x01210625;       // source alpha, inverse source alpha; alpha written as 0
constexpr u32 kBlendAdd = 0x02220222;         // one, add, one
constexpr u32 kBlendReverseSubtract = 0x02620262;

struct MaterialStateWords {
    u32 drawState;
    u32 blend;
};
MaterialStateWords materialStateWords(u8 type, u8 blend, bool zWrite, u8 alphaRef);

struct MaterialSortKey {
    u32 pass;
    u32 priority; // always within the key's 20 priority bits
};

struct MaterialSortInputs {
    u8 type;
    bool faded;    // Transparency below 1
    bool zThrough;
    u8 skin;       // the first switch's value, 0..6 (larger values sort as 7)
    u8 solidPriority;
    u32 pipeline;  // the variation
};
// `depthPriority` is the caller's: larger draws later within TRANSPARENT and OVERLAP.
MaterialSortKey materialSortKey(const MaterialSortInputs& in, u32 depthPriority);
// Standard materials whose fifth switch selects 6 draw in TRANSPARENT_NZ instead.
MaterialSortKey materialNzSortKey(u32 depthPriority);
