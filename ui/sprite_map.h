#pragma once
// The entries of a sprite layout: where a sprite of the layout's animation is drawn on the
// 1280 x 720 reference screen, in which colour, blend and priority, and how it turns.
#include "foundation/object.h"
#include "foundation/string.h"

// The head of a layout: its version, the sprite list it was made for and its entry count.
class sprMapHead : public RkObject {
    RK_CLASS(sprMapHead)

public:
    void addProperties(RkPropertyList& list) override;
    u16 version = 0;
    u8 sprListId = 0;
    u32 sprNum = 0;
};

// attrFlag bits.
enum : u32 {
    SPR_ATTR_PIVOT = 0x4,          // placed around the animation's pivot
    SPR_ATTR_REVERSE = 0x8,        // pieces drawn last to first
    SPR_ATTR_SUBPIXEL = 0x10,      // the position is in 1/16 pixels
    SPR_ATTR_FULL_TEXELS = 0x40,   // texel rectangles not inset by half a texel
    SPR_ATTR_ROTATING = 0x2000,    // set on every entry that turns
    SPR_ATTR_KEEP_ASPECT = 0x4000, // kept 16:9 inside the viewport (letterbox or pillarbox)
    SPR_ATTR_FIXED_POSITION = 0x8000, // the position is not scaled with the viewport, only the size
};

// One entry. Sizes are factors in 1/256 (256: the sprite as its animation gives it); angles turn
// 4096 to a full turn, clockwise on screen. The blend factors and operation are numbered as the
// device's (RdBlend, RdBlendOp in render/device/device_types.h); ui/sprite_blend.h says which
// pairs draw how.
class sprMap : public RkObject {
    RK_CLASS(sprMap)

public:
    static constexpr s32 kUnitSize = 256;
    static constexpr u32 kFullTurn = 4096;

    void addProperties(RkPropertyList& list) override;
    // The angle it is drawn at: its own plus what it has turned.
    u32 angle() const { return (u32(rot) + mRotation) % kFullTurn; }

    bool isDisp = true;
    RkString sprStr;  // the entry's name, used to find it
    u16 sprId = 0;    // sprite number in the animation
    u16 rot = 0;      // angle
    u16 rotA = 0;     // turned by this much each frame
    u32 attrFlag = 0;
    u32 prio = 0;     // 0 (under everything) to 63; larger draws over smaller, equal ones in order
    u16 srcAlpha = 5, dstAlpha = 6, opAlpha = 1; // source alpha, one minus source alpha, add
    u32 color = 0xFFFFFFFF; // ARGB, multiplies the texels
    s32 posNTSC[2] = {0, 0};   // the last screen rectangle drawn (pixels)
    s32 scaleNTSC[2] = {0, 0}; // and its size factors
    s32 posHDTV[2] = {0, 0};   // position on the reference screen
    s32 scaleHDTV[2] = {kUnitSize, kUnitSize};

    // Not published: what it has turned, and what the layout gave (for units that animate them).
    u16 mRotation = 0;
    u32 mWorkColor = 0xFFFFFFFF;
    s32 mWorkPos[2] = {0, 0};
    s32 mWorkScale[2] = {kUnitSize, kUnitSize};
};

// An entry of a unit's own copy of its layout.
class uSprMap : public sprMap {
    RK_CLASS(uSprMap)
    RK_ALLOCATE_FROM(RkCategory::Unit)

public:
    uSprMap() = default;
    // The copy of a layout entry, what it has turned included; its working values start from
    // the entry's colour, position and size.
    explicit uSprMap(const sprMap& entry);
};
