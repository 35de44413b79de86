#pragma once
// A model drawn with an outline: after its material drawing, its back faces are drawn again with
// tLwMaterialEdge, pushed out along their normals by mEdgeWidth, in mEdgeColor x mEdgeFactor
// (alpha as given), blended by SrcBlend, DstBlend and BlendOp (Direct3D numbering: RdBlend,
// RdBlendOp; one, zero, add is no blending). An opaque outline draws in the solid pass with
// depth writes, a blended one in the transparent pass without. mEdgeType 0 draws none, 1 keeps
// the width in world units, 2 on screen (the width at one unit from the eye, growing with the
// distance). One bit per parts group says which parts have an outline ("AllOn", "AllOff").
#include "model/model_unit.h"

class uModelEdge : public uModel {
    RK_CLASS(uModelEdge)

public:
    enum : u32 { EDGE_NONE = 0, EDGE_WORLD = 1, EDGE_SCREEN = 2 };

    void addProperties(RkPropertyList& list) override;
    // The blend word of the outline (colour and alpha alike).
    u32 edgeBlendWord() const;
    bool edgeShown(u32 group) const { return group >= 32 || (mEdgeParts >> group & 1); }

    u32 mEdgeType = EDGE_WORLD;
    u32 mSrcBlend = u32(RdBlend::One);
    u32 mDstBlend = u32(RdBlend::Zero);
    u32 mBlendOp = u32(RdBlendOp::Add);
    f32 mEdgeWidth = 0.01f;
    f32 mEdgeFactor = 1;
    RkVec4 mEdgeColor{0, 0, 0, 1};
    u32 mEdgeParts = ~0u;

protected:
    void drawMaterials(ModelMaterialPass& pass) override;
};
