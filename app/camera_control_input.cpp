/*
 * Turns the current keyboard and mouse state into one CameraControlInput. Pairs of opposite keys
 * give movement axes of -1, 0 or +1, Shift and Control scale the speed, and the mouse supplies its
 * motion, wheel and three held buttons.
 */
#include "app/camera_control_input.h"

#include "input/keyboard.h"
#include "input/mouse.h"
#include "input/virtual_keys.h"

namespace {

constexpr u8 kPageUp = 33, kPageDown = 34;

// +1, -1 or 0 for a pair of opposite keys (either of two keys each way).
f32 axis(const sKeyboard& keys, u8 plus, u8 plusToo, u8 minus, u8 minusToo)
{
    // Each side counts once even when both of its keys are held, so W with Up still gives 1, and
    // holding both directions gives 0.
    return f32(keys.isHeld(plus) || keys.isHeld(plusToo)) - f32(keys.isHeld(minus) || keys.isHeld(minusToo));
}

} // namespace

bool appReadCameraControl(CameraControlInput& out)
{
    const sKeyboard* keys = sKeyboard::sInstance;
    const sMouse* mouse = sMouse::sInstance;
    if (!keys && !mouse)
        return false;
    CameraControlInput input;
    if (keys) {
        input.moveForward = axis(*keys, 'W', RK_VK_UP, 'S', RK_VK_DOWN);
        input.moveRight = axis(*keys, 'D', RK_VK_RIGHT, 'A', RK_VK_LEFT);
        input.moveUp = axis(*keys, 'E', kPageUp, 'Q', kPageDown);
        // With Shift and Control both held the factors multiply to 4 × 0.25 = 1, so speedScale
        // keeps its starting value.
        if (keys->isHeld(RK_VK_SHIFT))
            input.speedScale *= 4.0f;
        if (keys->isHeld(RK_VK_CONTROL))
            input.speedScale *= 0.25f;
    }
    if (mouse) {
        input.mouseX = mouse->mMoveX;
        input.mouseY = mouse->mMoveY;
        input.wheel = mouse->mWheel;
        input.orbit = mouse->mButtons.isHeld(0);
        input.look = mouse->mButtons.isHeld(1);
        input.pan = mouse->mButtons.isHeld(2);
    }
    // The result is assembled in a local and copied out only here, so `out` is left as it was when
    // false is returned.
    out = input;
    return true;
}
