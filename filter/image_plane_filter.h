#pragma once
// uImagePlaneFilter: a picture laid over the viewport: mpTexture (or, with mRestoreFrame, the
// frame the render system keeps on "Store Frame") tinted by mColor, its centre at mPos (x, y
// from -1 to 1, y up), scaled by mScale (1: the viewport's height) and turned by mAngle degrees,
// through mSrcBlend, mDstBlend and mBlendOp. mRegionAdjust keeps the picture's own shape instead
// of stretching it over the viewport's shape. In a tone-mapped scene the picture is scaled down
// by the tone-map range, so it shows at its own brightness once the frame is mapped.
#include "filter/filter.h"
#include "foundation/math_vector.h"

class rTexture;

class uImagePlaneFilter : public uFilter {
    RK_CLASS(uImagePlaneFilter)

public:
    ~uImagePlaneFilter() override;
    void addProperties(RkPropertyList& list) override;

    FilterBlend mBlend;
    RkVec4 mColor{1, 1, 1, 1};
    bool mRegionAdjust = true;
    bool mRestoreFrame = false;
    rTexture* mpTexture = nullptr;
    f32 mPos[2] = {0.0f, 0.0f};
    f32 mScale[2] = {1.0f, 1.0f};
    f32 mAngle = 0.0f;

protected:
    void render(FilterDraw& draw) override;
};
