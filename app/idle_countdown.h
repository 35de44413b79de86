#pragma once
// Whether a pass of the message loop runs a frame. A program in the background stops drawing
// after a few frames (so the last picture is complete) unless it was asked to keep running.
#include "foundation/types.h"

class RkIdleCountdown {
public:
    static constexpr u32 kFramesAfterDeactivation = 3;

    bool allowFrame(bool active, bool backgroundMove)
    {
        if (active) {
            mLeft = kFramesAfterDeactivation;
            return true;
        }
        if (backgroundMove)
            return true;
        if (mLeft == 0)
            return false;
        --mLeft;
        return true;
    }

private:
    u32 mLeft = kFramesAfterDeactivation;
};
