/*
 * Draws a model's outline after its materials. A second draw of each shown primitive uses
 * tLwMaterialEdge with front-face culling swapped to back faces, the outline parameters and a
 * blend word built from the unit's numbers. A blended outline drops depth writes and goes to the
 * transparent pass, an opaque one stays in the solid pass. Every field is exposed as an editable
 * property, with events that switch all parts on or off.
 */
#include "model/model_edge.h"

#include <cmath>

#include "foundation/property.h"
#include "model/model_material_pass.h"
#include "render/commands/trans_technique.h"
#include "render/commands/trans_words.h"
#include "render/materials/material_standard.h"
#include "render/render_system.h"
#include "render/shader_system.h"

RK_REGISTER_CLASS(uModelEdge, uModel)

namespace {

// Replaces only the cull bits of the default draw state, keeping its depth test and writes.
constexpr u32 kCullMask = 7u << DS_CULL_SHIFT;
// Depth test and writes, only the back faces (the front faces are the model's own).
constexpr u32 kEdgeState = (DS_DEFAULT & ~kCullMask) | u32(RdCull::CounterClockwise) << DS_CULL_SHIFT;

// An inclusive range test; for example, 99 against the range 1 to 3 gives the fallback.
u32 clampedTo(u32 value, u32 first, u32 last, u32 otherwise)
{
    return value >= first && value <= last ? value : otherwise;
}

} // namespace

u32 uModelEdge::edgeBlendWord() const
{
    // Numbers outside the device's ranges fall back to no blending for that factor.
    const auto src = RdBlend(clampedTo(mSrcBlend, u32(RdBlend::Zero), u32(RdBlend::InvBlendFactor), u32(RdBlend::One)));
    const auto dst = RdBlend(clampedTo(mDstBlend, u32(RdBlend::Zero), u32(RdBlend::InvBlendFactor), u32(RdBlend::Zero)));
    const auto op = RdBlendOp(clampedTo(mBlendOp, u32(RdBlendOp::Add), u32(RdBlendOp::Max), u32(RdBlendOp::Add)));
    return transBlendWord(src, op, dst, src, op, dst);
}

void uModelEdge::drawMaterials(ModelMaterialPass& pass)
{
    // The ordinary materials are always drawn, even when no outline follows.
    pass.drawMaterials();
    // A NaN width fails the greater-than test, so a width that is not positive and finite draws
    // nothing.
    if ((mEdgeType != EDGE_WORLD && mEdgeType != EDGE_SCREEN) || !(mEdgeWidth > 0) || !std::isfinite(mEdgeWidth))
        return;
    sShader& shaders = pass.shaders();
    cTrans::Technique* technique = sRender::sInstance->technique(shaders.findTechnique("tLwMaterialEdge"));
    if (!technique)
        return;
    cTrans& trans = pass.trans();
    const s32 paramSlot = shaders.findParameter("gLwEdgeParam", ShaderParamType::Float4, 1);
    const s32 colorSlot = shaders.findParameter("gLwEdgeColor", ShaderParamType::Float4, 1);
    // The second component tells the shader whether the width is in screen terms; the scale factor
    // brightens only the colour, not alpha.
    const f32 param[4] = {mEdgeWidth, mEdgeType == EDGE_SCREEN ? 1.0f : 0.0f, 0, 0};
    const f32 color[4] = {mEdgeColor.x * mEdgeFactor, mEdgeColor.y * mEdgeFactor, mEdgeColor.z * mEdgeFactor,
                          mEdgeColor.w};
    if (paramSlot >= 0)
        trans.setFloats(u32(paramSlot), param, 1);
    if (colorSlot >= 0)
        trans.setFloats(u32(colorSlot), color, 1);
    const u32 blend = edgeBlendWord();
    // Any blend word other than the default counts as blended, which picks the depth-write-free
    // state and the transparent pass.
    const bool blended = blend != BLEND_DEFAULT;
    const auto& prims = model()->primitives();
    pass.drawPrimitives([&](u32 i, const cMaterialStandard& m) {
        // Returning false skips the primitive; parts groups of 32 and above always get an outline.
        if (!edgeShown(prims[i].group))
            return false;
        trans.setTechnique(technique, 0, m.skin());
        trans.setDrawState(blended ? kEdgeState & ~DS_DEPTH_WRITE : kEdgeState);
        trans.setBlend(blend);
        trans.setPass(blended ? PASS_TRANSPARENT : PASS_SOLID);
        trans.setPriority(pass.priority(i));
        return true;
    });
}

void uModelEdge::addProperties(RkPropertyList& list)
{
    uModel::addProperties(list);
    list.addGroup("EdgeInfo");
    list.add("mEdgeType", RK_PT_U32, &mEdgeType, this);
    list.add("SrcBlend", RK_PT_U32, &mSrcBlend, this);
    list.add("DstBlend", RK_PT_U32, &mDstBlend, this);
    list.add("BlendOp", RK_PT_U32, &mBlendOp, this);
    list.add("mEdgeWidth", RK_PT_F32, &mEdgeWidth, this);
    list.add("mEdgeFactor", RK_PT_F32, &mEdgeFactor, this);
    list.add("mEdgeColor", RK_PT_FLOAT4, &mEdgeColor, this);
    // All 32 bits on, so every parts group below 32 shows an outline.
    list.addEvent("AllOn", this, [](RkObject* o) { static_cast<uModelEdge*>(o)->mEdgeParts = ~0u; });
    list.addEvent("AllOff", this, [](RkObject* o) { static_cast<uModelEdge*>(o)->mEdgeParts = 0; });
    list.add("EdgeParts", RK_PT_U32, &mEdgeParts, this);
    list.addGroupEnd();
}
