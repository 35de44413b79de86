/*
 * Turns the packed draw-state and blend words into fixed-order lists of device render states, and
 * names the passes. Each field is cut out with field, and enum-valued fields go through inRange so
 * that a value outside the device's range becomes that state's device default. transDrawStates
 * fills twelve entries and transBlendStates eight, in the same state order for every word.
 */
#include "render/commands/trans_words.h"

namespace {

// Indexed by TransPass, so the order must follow that enum.
const char* const kPassNames[PASS_COUNT] = {
    "BEGIN", "ZTEXTURE", "ZPASS",       "LIGHT_MASK", "SOLID",  "NUKI",   "OCCLUSION", "OVERLAP",
    "TRANSPARENT", "EFFECT", "TRANSPARENT_NZ", "PREFILTER", "FILTER", "SCREEN", "END",
};

// Example: DS_DEFAULT's low byte 0xA3 shifted by DS_DEPTH_FUNC_SHIFT is 0x14, and the 4-bit mask
// leaves 4.
u32 field(u32 word, u32 shift, u32 bits) { return word >> shift & ((1u << bits) - 1); }

// Assumes the valid values of an enum run without gaps from first to last.
u32 inRange(u32 value, u32 first, u32 last, RdRenderState fallback)
{
    return value >= first && value <= last ? value : rdDefaultRenderState(fallback);
}

u32 compare(u32 value, RdRenderState state)
{
    return inRange(value, u32(RdCompare::Never), u32(RdCompare::Always), state);
}

} // namespace

const char* transPassName(u32 pass) { return pass < PASS_COUNT ? kPassNames[pass] : nullptr; }

void transDrawStates(u32 word, TransStateValue (&out)[kTransDrawStates])
{
    bool depthTest = word & DS_DEPTH_TEST;
    bool alphaTest = word & DS_ALPHA_TEST;
    u32 cull = field(word, DS_CULL_SHIFT, 3);
    // Mirroring swaps only the two winding modes; no culling and out-of-range values pass
    // unchanged to the range check below.
    if (word & DS_MIRROR) {
        if (cull == u32(RdCull::Clockwise))
            cull = u32(RdCull::CounterClockwise);
        else if (cull == u32(RdCull::CounterClockwise))
            cull = u32(RdCull::Clockwise);
    }
    // A function only matters while its test is on; off, the state keeps its default value so
    // that a word that leaves the field empty changes nothing on the device.
    u32 depthFunc = depthTest ? compare(field(word, DS_DEPTH_FUNC_SHIFT, 4), RdRenderState::ZFunc)
                              : rdDefaultRenderState(RdRenderState::ZFunc);
    u32 alphaFunc = alphaTest ? compare(field(word, DS_ALPHA_FUNC_SHIFT, 4), RdRenderState::AlphaFunc)
                              : rdDefaultRenderState(RdRenderState::AlphaFunc);
    // The reference is taken as the raw 8 bits, 0 to 255, with no range check.
    u32 alphaRef = alphaTest ? field(word, DS_ALPHA_REF_SHIFT, 8) : rdDefaultRenderState(RdRenderState::AlphaRef);
    out[0] = {RdRenderState::ZEnable, depthTest};
    out[1] = {RdRenderState::ZFunc, depthFunc};
    out[2] = {RdRenderState::ZWriteEnable, (word & DS_DEPTH_WRITE) != 0};
    out[3] = {RdRenderState::AlphaTestEnable, alphaTest};
    out[4] = {RdRenderState::AlphaFunc, alphaFunc};
    out[5] = {RdRenderState::AlphaRef, alphaRef};
    out[6] = {RdRenderState::CullMode, inRange(cull, u32(RdCull::None), u32(RdCull::CounterClockwise),
                                               RdRenderState::CullMode)};
    // The 4 colour-write bits go through unchanged as the device mask; 15 writes every channel.
    out[7] = {RdRenderState::ColorWriteEnable, field(word, DS_COLOR_WRITE_SHIFT, 4)};
    out[8] = {RdRenderState::ScissorTestEnable, (word & DS_SCISSOR) != 0};
    out[9] = {RdRenderState::PointSpriteEnable, (word & DS_POINT_SPRITE) != 0};
    // Any nonzero value of the 2-bit field means wireframe.
    out[10] = {RdRenderState::FillMode, field(word, DS_WIREFRAME_SHIFT, 2) ? u32(RdFill::Wireframe) : u32(RdFill::Solid)};
    out[11] = {RdRenderState::MultisampleAntialias, (word & DS_MULTISAMPLE) != 0};
}

void transBlendStates(u32 word, TransStateValue (&out)[kTransBlendStates])
{
    // Only the exact default word turns blending off; any other word turns on both blending and
    // separate alpha.
    bool on = word != BLEND_DEFAULT;
    auto blend = [](u32 value, RdRenderState state) {
        return inRange(value, u32(RdBlend::Zero), u32(RdBlend::InvBlendFactor), state);
    };
    auto op = [](u32 value, RdRenderState state) {
        return inRange(value, u32(RdBlendOp::Add), u32(RdBlendOp::Max), state);
    };
    out[0] = {RdRenderState::AlphaBlendEnable, on};
    out[1] = {RdRenderState::SeparateAlphaBlendEnable, on};
    if (!on) {
        // Off: the factors go back to their defaults so the next word compares cleanly.
        for (u32 i = 2; i < kTransBlendStates; ++i) {
            // Same order as the entries written when blending is on, so each index names the same
            // state either way.
            static const RdRenderState kStates[] = {RdRenderState::SrcBlend,      RdRenderState::BlendOp,
                                                    RdRenderState::DestBlend,     RdRenderState::SrcBlendAlpha,
                                                    RdRenderState::BlendOpAlpha, RdRenderState::DestBlendAlpha};
            out[i] = {kStates[i - 2], rdDefaultRenderState(kStates[i - 2])};
        }
        return;
    }
    out[2] = {RdRenderState::SrcBlend, blend(field(word, 0, 5), RdRenderState::SrcBlend)};
    out[3] = {RdRenderState::BlendOp, op(field(word, 5, 3), RdRenderState::BlendOp)};
    // Destination fields are 8 bits wide against 5 for sources, so a large value there falls back
    // to the default through the range check.
    out[4] = {RdRenderState::DestBlend, blend(field(word, 8, 8), RdRenderState::DestBlend)};
    out[5] = {RdRenderState::SrcBlendAlpha, blend(field(word, 16, 5), RdRenderState::SrcBlendAlpha)};
    out[6] = {RdRenderState::BlendOpAlpha, op(field(word, 21, 3), RdRenderState::BlendOpAlpha)};
    out[7] = {RdRenderState::DestBlendAlpha, blend(field(word, 24, 8), RdRenderState::DestBlendAlpha)};
}
