#pragma once
// The words every recorded command carries: the 32-bit sort key, the draw-state word and the
// blend word, with the device states they stand for.
#include "foundation/types.h"
#include "render/device/device_types.h"

// A field of a packed word, given by its lowest bit and its width.
struct TransBitField {
    u32 shift, bits;
    constexpr u32 mask() const { return (bits >= 32 ? ~0u : (1u << bits) - 1) << shift; }
    constexpr u32 end() const { return shift + bits; }
};
// True when no two fields share a bit and every field fits in 32 bits.
template <size_t N> constexpr bool transFieldsDisjoint(const TransBitField (&fields)[N])
{
    u32 used = 0;
    for (const TransBitField& f : fields) {
        if (f.bits == 0 || f.end() > 32 || (used & f.mask()))
            return false;
        used |= f.mask();
    }
    return true;
}

// ---- command key, compared as an unsigned number, smallest first:
//   31    29 28       24 23    20 19                           0
//  | scene  | sub-scene | pass   |          priority            |
inline constexpr TransBitField kTransKeyPriority{0, 20};
inline constexpr TransBitField kTransKeyPass{kTransKeyPriority.end(), 4};
inline constexpr TransBitField kTransKeySubScene{kTransKeyPass.end(), 5};
inline constexpr TransBitField kTransKeyScene{kTransKeySubScene.end(), 3};
static_assert(transFieldsDisjoint({kTransKeyPriority, kTransKeyPass, kTransKeySubScene, kTransKeyScene}) &&
              kTransKeyScene.end() == 32);

enum : u32 {
    TRANS_SCENE_SHIFT = kTransKeyScene.shift,
    TRANS_SUBSCENE_SHIFT = kTransKeySubScene.shift,
    TRANS_PASS_SHIFT = kTransKeyPass.shift,
    TRANS_PRIORITY_MASK = kTransKeyPriority.mask(),
    TRANS_SCENES = 1u << kTransKeyScene.bits,
    TRANS_SCREEN_SCENE = 7,  // 2D drawing over the finished frame
    TRANS_MAIN_SUBSCENE = 31, // a scene's own drawing; off-screen sub-scenes take 0-30 and come first
};

// Pass numbers, in replay order within a scene and sub-scene.
enum TransPass : u32 {
    PASS_BEGIN,
    PASS_ZTEXTURE,
    PASS_ZPASS,
    PASS_LIGHT_MASK,
    PASS_SOLID,
    PASS_NUKI,
    PASS_OCCLUSION,
    PASS_OVERLAP,
    PASS_TRANSPARENT,
    PASS_EFFECT,
    PASS_TRANSPARENT_NZ,
    PASS_PREFILTER,
    PASS_FILTER,
    PASS_SCREEN,
    PASS_END,
    PASS_COUNT
};
// "BEGIN" ... "END"; null past the table.
const char* transPassName(u32 pass);

constexpr u32 transKey(u32 scene, u32 subScene, u32 pass, u32 priority)
{
    return (scene << kTransKeyScene.shift & kTransKeyScene.mask()) |
           (subScene << kTransKeySubScene.shift & kTransKeySubScene.mask()) |
           (pass << kTransKeyPass.shift & kTransKeyPass.mask()) | (priority & kTransKeyPriority.mask());
}
constexpr u32 transKeyScene(u32 key) { return (key & kTransKeyScene.mask()) >> kTransKeyScene.shift; }
constexpr u32 transKeySubScene(u32 key) { return (key & kTransKeySubScene.mask()) >> kTransKeySubScene.shift; }
constexpr u32 transKeyPass(u32 key) { return (key & kTransKeyPass.mask()) >> kTransKeyPass.shift; }

// ---- draw-state word
//   31-30     29   28     27     26      25-22       21-19  18-11      10-7       6-3    2     1     0
//  | wire  | MSAA | mirr | psprt | sciss | col write | cull | alpha ref | alpha fn | z fn | atst | zwr | ztst |
enum : u32 {
    DS_DEPTH_TEST = 1u << 0,
    DS_DEPTH_WRITE = 1u << 1,
    DS_ALPHA_TEST = 1u << 2,
    DS_DEPTH_FUNC_SHIFT = 3,   // 4 bits, RdCompare
    DS_ALPHA_FUNC_SHIFT = 7,   // 4 bits, RdCompare
    DS_ALPHA_REF_SHIFT = 11,   // 8 bits
    DS_CULL_SHIFT = 19,        // 3 bits, RdCull
    DS_COLOR_WRITE_SHIFT = 22, // 4 bits
    DS_COLOR_WRITE_MASK = 0xFu << DS_COLOR_WRITE_SHIFT,
    DS_SCISSOR = 1u << 26,
    DS_POINT_SPRITE = 1u << 27,
    DS_MIRROR = 1u << 28,      // swaps clockwise and counter-clockwise culling
    DS_MULTISAMPLE = 1u << 29,
    DS_WIREFRAME_SHIFT = 30,   // 0 solid, anything else wireframe
    // Depth test less-or-equal with writes, alpha test off (greater than 8 ready), clockwise
    // culling, every colour channel, scissor and multisampling on, solid.
    DS_DEFAULT = 0x27D042A3,
};
static_assert(transFieldsDisjoint({TransBitField{0, 1}, TransBitField{1, 1}, TransBitField{2, 1},
                                   TransBitField{DS_DEPTH_FUNC_SHIFT, 4}, TransBitField{DS_ALPHA_FUNC_SHIFT, 4},
                                   TransBitField{DS_ALPHA_REF_SHIFT, 8}, TransBitField{DS_CULL_SHIFT, 3},
                                   TransBitField{DS_COLOR_WRITE_SHIFT, 4}, TransBitField{26, 1}, TransBitField{27, 1},
                                   TransBitField{28, 1}, TransBitField{29, 1}, TransBitField{DS_WIREFRAME_SHIFT, 2}}));

// ---- blend word: bits 0-4 source factor, 5-7 operation, 8-15 destination factor for colour;
// 16-20, 21-23, 24-31 the same for alpha (RdBlend and RdBlendOp numbers). The default (one,
// add, zero) means blending off; any other value turns blending and separate alpha on.
enum : u32 { BLEND_DEFAULT = 0x01220122 };

static_assert(transFieldsDisjoint({TransBitField{0, 5}, TransBitField{5, 3}, TransBitField{8, 8},
                                   TransBitField{16, 5}, TransBitField{21, 3}, TransBitField{24, 8}}));

constexpr u32 transBlendWord(RdBlend source, RdBlendOp op, RdBlend dest, RdBlend alphaSource, RdBlendOp alphaOp,
                             RdBlend alphaDest)
{
    return u32(source) | u32(op) << 5 | u32(dest) << 8 | u32(alphaSource) << 16 | u32(alphaOp) << 21 |
           u32(alphaDest) << 24;
}

// A draw-state word with the depth-only switch applied: no colour writes, no alpha test.
constexpr u32 transDepthOnly(u32 drawState) { return drawState & ~(DS_COLOR_WRITE_MASK | DS_ALPHA_TEST); }

// The device render states a word stands for, in a fixed order.
struct TransStateValue {
    RdRenderState state;
    u32 value;
};
constexpr u32 kTransDrawStates = 12;
constexpr u32 kTransBlendStates = 8;
// Values outside the device's ranges (a compare function of 0, say) come out as the device
// default for that state, so a bad word never reaches the device as an invalid call.
void transDrawStates(u32 drawState, TransStateValue (&out)[kTransDrawStates]);
void transBlendStates(u32 blend, TransStateValue (&out)[kTransBlendStates]);
