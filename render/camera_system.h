#pragma once
// The camera system: the viewports the render system draws, each a scene of the frame. Until
// cameras exist no viewport is active and the frame shows the blank colour.
#include "foundation/system.h"

class cTrans;

class sCamera : public cSystem {
    QT_SYSTEM_BODY(sCamera)
    static constexpr u32 kViewports = 8;
    // Whether viewport `index` is drawn this frame, and into which scene (0-7).
    bool viewportActive(u32) const { return false; }
    u32 viewportScene(u32 index) const { return index; }
    // Sets the viewport's camera, region and clears into a recorder that begins its scene.
    void setupViewport(u32, cTrans&) {}

    void addProperties(RkPropertyList& list) override;

    u32 mBlankColor = 0xFF000000; // the screen no viewport covers
};
