#pragma once
// A full-screen colour over everything a viewport draws: a fixed colour, or a fade in from or out
// to black or white over a duration in 1/60 s.
#include "scene/unit.h"

class uFade : public cUnit {
    RK_CLASS(uFade)

public:
    enum Type : u32 {
        TYPE_FIXED = 0,
        TYPE_IN_FROM_BLACK = 1,
        TYPE_OUT_TO_BLACK = 2,
        TYPE_IN_FROM_WHITE = 3,
        TYPE_OUT_TO_WHITE = 4,
    };

    uFade();
    // Starts a fade of `duration` (1/60 s); `color` is used by TYPE_FIXED only.
    void set(u32 type, f32 duration, u32 color = 0);
    bool isDone() const { return mDone; }
    void setDeleteWhenDone(bool on) { mDeleteWhenDone = on; }

    void move() override;
    void draw(cDrawContext& context) override;
    void addProperties(RkPropertyList& list) override;

    u32 mColor = 0;  // 0xAARRGGBB; the alpha follows the fade
    u32 mOtz = 16;   // drawing order among the last pass's primitives
    f32 mDuration = 0.0f;
    f32 mTimer = 0.0f;
    u32 mType = TYPE_FIXED;
    s32 mSize[2] = {0, 0}; // the render size when the fade was set

private:
    bool mDone = false;
    bool mDeleteWhenDone = false;
};
