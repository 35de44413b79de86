/*
 * Folds window events into the latest key, button, cursor and movement state, and keeps the newest
 * instance reachable through current(). The cursor position is replaced on each motion event,
 * while movement and wheel deltas add up until takeMovement() drains them. Losing focus clears
 * everything held or summed.
 */
#include "input/input_state.h"

#include <algorithm>
#include <iterator>

namespace {

// Sums of movement saturate instead of wrapping over a long stall.
s32 addSaturating(s32 sum, s32 delta) { return s32(std::clamp<s64>(s64(sum) + delta, INT32_MIN, INT32_MAX)); }

} // namespace

// Each new state replaces the previous one as current, so the last one built is the one the
// systems read.
RkInputState::RkInputState() { sCurrent = this; }

RkInputState::~RkInputState()
{
    // Destroying an older state leaves a newer current one in place.
    if (sCurrent == this)
        sCurrent = nullptr;
}

void RkInputState::apply(const platform::WindowEvent& event)
{
    using platform::WindowEventType;
    switch (event.type) {
    case WindowEventType::KeyDown: mKeys[event.code] = 1; break;
    case WindowEventType::KeyUp: mKeys[event.code] = 0; break;
    case WindowEventType::ButtonDown:
        // Codes of 8 and above would shift past the button bits, so they are dropped.
        if (event.code < kButtons)
            mButtons |= 1u << event.code;
        break;
    case WindowEventType::ButtonUp:
        if (event.code < kButtons)
            mButtons &= ~(1u << event.code);
        break;
    // a and b are the absolute client position; c and d are relative steps that add up over the
    // frame.
    case WindowEventType::Motion:
        mCursorX = event.a;
        mCursorY = event.b;
        mMoveX = addSaturating(mMoveX, event.c);
        mMoveY = addSaturating(mMoveY, event.d);
        break;
    case WindowEventType::Wheel: mWheel = addSaturating(mWheel, event.a); break;
    default: break;
    }
}

void RkInputState::setActive(bool active)
{
    mActive = active;
    if (!active)
        releaseAll();
}

void RkInputState::releaseAll()
{
    std::fill(std::begin(mKeys), std::end(mKeys), u8(0));
    mButtons = 0;
    // Pending movement is cleared too, so motion from before the focus left is not reported
    // afterwards.
    mMoveX = mMoveY = mWheel = 0;
}

// Left and top 0 with render size equal to the area size make the cursor mapping the identity.
void RkInputState::setClientArea(s32 width, s32 height) { mPresent = {0, 0, width, height, width, height}; }

void RkInputState::takeMovement(s32& x, s32& y, s32& wheel)
{
    x = mMoveX;
    y = mMoveY;
    wheel = mWheel;
    mMoveX = mMoveY = mWheel = 0;
}
