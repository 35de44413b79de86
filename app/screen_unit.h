#pragma once
// The base of the flow's 2D screens: a sprite layout unit drawn in viewport 0 whose own texts
// and images are drawn even when its layout is missing.
#include "ui/sprite_layout_unit.h"

class uScreen : public uSprLayout {
    RK_ABSTRACT_CLASS(uScreen)

public:
    uScreen();
    void draw(cDrawContext& context) override;
    // False leaves the layout's sprites out this time (the unit's own elements still draw).
    virtual bool drawsLayout() const { return true; }
};
