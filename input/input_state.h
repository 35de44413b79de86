#pragma once
// The keyboard and mouse as the window system last reported them, folded from its events. The
// application shell feeds it; the input systems sample it once per frame.
#include "foundation/types.h"
#include "platform/window_event.h"

// What the mouse system asks of the platform cursor.
class RkCursorControl {
public:
    virtual ~RkCursorControl() = default;
    virtual void showCursor(bool show) = 0;
    virtual void confineCursor(bool confine) = 0;
};

struct RkPresentArea {
    s32 left = 0, top = 0, right = 0, bottom = 0; // where the picture lies in the client area
    s32 renderWidth = 0, renderHeight = 0;        // the picture's own size in pixels
};

class RkInputState {
public:
    static constexpr u32 kButtons = 8;

    // The newest state made is the one the input systems read; none once it goes.
    RkInputState();
    ~RkInputState();
    RkInputState(const RkInputState&) = delete;
    RkInputState& operator=(const RkInputState&) = delete;
    static RkInputState* current() { return sCurrent; }

    // Key, button, motion and wheel events; every other kind is ignored.
    void apply(const platform::WindowEvent& event);

    // The application is in front: input counts only then. Leaving lets go of every key and
    // button, since their releases go to whoever is in front now.
    void setActive(bool active);
    bool active() const { return mActive; }

    // The whole client area shows the picture at its own size, until the render system says
    // otherwise through setPresentArea().
    void setClientArea(s32 width, s32 height);
    void setPresentArea(const RkPresentArea& area) { mPresent = area; }
    const RkPresentArea& presentArea() const { return mPresent; }

    bool keyHeld(u8 code) const { return mKeys[code] != 0; }
    u32 buttons() const { return mButtons; }
    s32 cursorX() const { return mCursorX; }
    s32 cursorY() const { return mCursorY; }
    // The movement since the last call (wheel in 120ths of a detent); the sums start again.
    void takeMovement(s32& x, s32& y, s32& wheel);

    void setCursorControl(RkCursorControl* control) { mpCursorControl = control; }
    RkCursorControl* cursorControl() const { return mpCursorControl; }

private:
    void releaseAll();

    static inline RkInputState* sCurrent = nullptr;
    u8 mKeys[256] = {};
    u32 mButtons = 0;
    s32 mCursorX = 0, mCursorY = 0;
    s32 mMoveX = 0, mMoveY = 0, mWheel = 0;
    bool mActive = false;
    RkPresentArea mPresent;
    RkCursorControl* mpCursorControl = nullptr;
};
