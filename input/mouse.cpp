/*
 * The mouse system reads cursor, movement, wheel and buttons from the current input state once per
 * frame. It also keeps the platform cursor's visibility and confinement in step with its own
 * flags. Each update drains the summed movement, scales it by MouseBaseSpeed, maps the cursor into
 * picture pixels, and feeds the buttons into a one-word input bank. The destructor undoes whatever
 * cursor changes are still in effect.
 */
#include "input/mouse.h"

#include <algorithm>
#include <cmath>

#include "foundation/settings_catalogue.h"
#include "foundation/main_system.h"
#include "foundation/property.h"
#include "input/cursor_mapping.h"
#include "input/input_state.h"

RK_REGISTER_CLASS(sMouse, cSystem)

namespace {

// Computed in f64 and truncated towards zero: 3 x 0.5 = 1.5 becomes 1, and -5 x 0.5 = -2.5 becomes
// -2. The clamp makes extreme speeds saturate.
s32 scaled(s32 movement, f32 speed)
{
    return s32(std::clamp(std::trunc(f64(movement) * f64(speed)), f64(INT32_MIN), f64(INT32_MAX)));
}

} // namespace

sMouse::sMouse()
{
    // The speed becomes a game setting limited to the range 0.1 to 8.
    if (RkSettingsItem* item = RkSettingsCatalogue::registerItem(RkSettingsItem::member("MouseBaseSpeed", RK_PT_F32, this, &MouseBaseSpeed),
                                              RkSettingsItem::KIND_REAL, RkSettingsItem::GROUP_GAME))
        item->setRange(0.1f, 8.0f);
}

sMouse::~sMouse()
{
    // Give the user the cursor back as it was.
    RkInputState* state = RkInputState::current();
    RkCursorControl* control = state ? state->cursorControl() : nullptr;
    if (!control)
        return;
    // Only what differs from the platform default is restored, so the cursor is shown and not
    // confined.
    if (!mCursorShown)
        control->showCursor(true);
    if (mCursorConfined)
        control->confineCursor(false);
}

void sMouse::move() { update(sMain::sInstance ? sMain::sInstance->mTimer : 0); }

void sMouse::update(u64 nowMs)
{
    mButtons.beginFrame();
    // Clearing at the start keeps the movement to a single frame even when nothing is read.
    mMoveX = mMoveY = mWheel = 0;

    RkInputState* state = RkInputState::current();
    RkCursorControl* control = state ? state->cursorControl() : nullptr;
    bool reading = state && state->active() && mActive;
    // Visibility follows mShowCursor whether or not input is read, and the platform is called only
    // on a change.
    if (control && mShowCursor != mCursorShown) {
        control->showCursor(mShowCursor);
        mCursorShown = mShowCursor;
    }
    // Confinement is held only while reading, so losing focus or switching the system off frees
    // the cursor.
    bool confine = reading && mClipCursor;
    if (control && confine != mCursorConfined) {
        control->confineCursor(confine);
        mCursorConfined = confine;
    }

    // The sums are drained even when not reading, so motion made while away is never delivered
    // later.
    s32 moveX = 0, moveY = 0, wheel = 0;
    if (state)
        state->takeMovement(moveX, moveY, wheel); // what moved while not reading is dropped
    if (reading) {
        rkCursorToRender(state->cursorX(), state->cursorY(), state->presentArea(), mCursorX, mCursorY);
        mMoveX = scaled(moveX, MouseBaseSpeed);
        mMoveY = scaled(moveY, MouseBaseSpeed);
        mWheel = scaled(wheel, MouseBaseSpeed);
        for (u32 button = 0; button < RkInputState::kButtons; ++button)
            if (state->buttons() & (1u << button))
                mButtons.press(button);
    }
    // Run every frame so that released buttons still show their edge.
    mButtons.update(nowMs, mRepeatStartTime, mRepeatTime);
}

void sMouse::addProperties(RkPropertyList& list)
{
    list.addGroup("Repeat");
    list.add("mRepeatStartTime", RK_PT_U32, &mRepeatStartTime, this, RK_PA_NOSAVE);
    list.add("mRepeatTime", RK_PT_U32, &mRepeatTime, this, RK_PA_NOSAVE);
    list.addGroupEnd();
    list.add("mActive", RK_PT_BOOL, &mActive, this, RK_PA_NOSAVE);
}
