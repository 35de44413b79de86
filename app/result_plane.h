#pragma once
// The result image behind the score screen: one texture stretched over the whole viewport,
// under every other screen element. It stands in for the image-plane filter unit until the
// filters are part of the program.
#include "scene/unit.h"

class rTexture;

class uResultPlane : public cUnit {
    RK_CLASS(uResultPlane)

public:
    uResultPlane();
    // Shows `texture` (not held: its owner keeps it while the unit lives).
    void setTexture(rTexture* texture) { mpTexture = texture; }
    void draw(cDrawContext& context) override;

    u32 mOtz = 6; // among the screen's back elements

private:
    rTexture* mpTexture = nullptr;
};
