#pragma once
// Virtual-key codes: the numbers the keyboard system's key words are indexed by.
#include "foundation/types.h"

enum RkVirtualKey : u8 {
    RK_VK_BACK = 8,
    RK_VK_TAB = 9,
    RK_VK_RETURN = 13,
    RK_VK_SHIFT = 16,
    RK_VK_CONTROL = 17,
    RK_VK_MENU = 18, // either Alt key
    RK_VK_PAUSE = 19,
    RK_VK_ESCAPE = 27,
    RK_VK_SPACE = 32,
    RK_VK_LEFT = 37,
    RK_VK_UP = 38,
    RK_VK_RIGHT = 39,
    RK_VK_DOWN = 40,
    RK_VK_LSHIFT = 160,
    RK_VK_RSHIFT = 161,
    RK_VK_LCONTROL = 162,
    RK_VK_RCONTROL = 163,
    RK_VK_LMENU = 164,
    RK_VK_RMENU = 165,
};
