/*
 * Drives sKeyboard through a real RkInputState with fabricated key events. The fixture declares
 * the state before the keyboard, activates it, and advances a 16 ms clock on each frame(). The
 * tests cover the code-to-virtual-key mapping, generic modifier keys, once-per-frame sampling, and
 * the inactive and switched-off cases. They also check the published properties.
 */
#include "input/keyboard.h"

#include <gtest/gtest.h>

#include "foundation/property.h"
#include "input/input_state.h"
#include "input/virtual_keys.h"

namespace {

using platform::WindowEvent;
using platform::WindowEventType;

WindowEvent key(WindowEventType type, u8 code)
{
    WindowEvent e;
    e.type = type;
    e.code = code;
    return e;
}

// The state is made before the keyboard, so it is current for every update.
struct Keyboard : ::testing::Test {
    RkInputState state;
    sKeyboard keyboard;
    u64 now = 5000;
    Keyboard() { state.setActive(true); }
    void down(u8 code) { state.apply(key(WindowEventType::KeyDown, code)); }
    void up(u8 code) { state.apply(key(WindowEventType::KeyUp, code)); }
    void frame(u64 ms = 16) { keyboard.update(now += ms); }
};

TEST_F(Keyboard, KeyboardCodesBecomeVirtualKeys)
{
    struct Case {
        u8 code;
        u8 virtualKey;
    } cases[] = {
        {0x01, RK_VK_ESCAPE}, {0x1C, RK_VK_RETURN}, {0x9C, RK_VK_RETURN}, {0x0E, RK_VK_BACK},
        {0xCB, RK_VK_LEFT},   {0xC8, RK_VK_UP},     {0xCD, RK_VK_RIGHT},  {0xD0, RK_VK_DOWN},
        {0x1E, 'A'},          {0x0B, '0'},          {0x39, RK_VK_SPACE},  {0x3B, 112 /* F1 */},
    };
    // Each key is pressed and then released, so the next case starts with nothing held.
    for (const Case& c : cases) {
        down(c.code);
        frame();
        EXPECT_TRUE(keyboard.isTriggered(c.virtualKey)) << int(c.code);
        up(c.code);
        frame();
        EXPECT_TRUE(keyboard.isReleased(c.virtualKey)) << int(c.code);
    }
}

TEST_F(Keyboard, SidedModifiersAlsoSetTheGenericKey)
{
    struct Case {
        u8 code, sided, generic;
    } cases[] = {
        {0x2A, RK_VK_LSHIFT, RK_VK_SHIFT},     {0x36, RK_VK_RSHIFT, RK_VK_SHIFT},
        {0x1D, RK_VK_LCONTROL, RK_VK_CONTROL}, {0x9D, RK_VK_RCONTROL, RK_VK_CONTROL},
        {0x38, RK_VK_LMENU, RK_VK_MENU},       {0xB8, RK_VK_RMENU, RK_VK_MENU},
    };
    for (const Case& c : cases) {
        down(c.code);
        frame();
        EXPECT_TRUE(keyboard.isHeld(c.sided)) << int(c.code);
        EXPECT_TRUE(keyboard.isHeld(c.generic)) << int(c.code);
        up(c.code);
        frame();
        // On release the generic key clears too, because it is derived anew from the sided bits
        // each frame.
        EXPECT_FALSE(keyboard.isHeld(c.generic)) << int(c.code);
    }
}

TEST_F(Keyboard, StateIsSampledOncePerFrame)
{
    // Only keyHeld() at update time is read, so a press cancelled before the frame leaves no
    // trace.
    down(0x1C);
    up(0x1C); // pressed and let go between two frames: never seen
    frame();
    EXPECT_FALSE(keyboard.isTriggered(RK_VK_RETURN));

    down(0x1C);
    frame();
    EXPECT_TRUE(keyboard.isTriggered(RK_VK_RETURN));
    // A new press counts as a repeat in the frame it starts.
    EXPECT_TRUE(keyboard.isRepeated(RK_VK_RETURN));
    frame();
    EXPECT_FALSE(keyboard.isTriggered(RK_VK_RETURN));
    EXPECT_TRUE(keyboard.isHeld(RK_VK_RETURN));
    EXPECT_EQ(keyboard.mKeys.held[0], 1u << 13); // VK_RETURN: word 0 bit 13
}

TEST_F(Keyboard, NothingIsHeldWhileInactiveOrSwitchedOff)
{
    down(0xCB);
    frame();
    ASSERT_TRUE(keyboard.isHeld(RK_VK_LEFT));

    // Going inactive empties the state's keys, so the next frame reports the release and no
    // repeat.
    state.setActive(false); // the key's release went to another program
    frame();
    EXPECT_TRUE(keyboard.isReleased(RK_VK_LEFT));
    EXPECT_FALSE(keyboard.isRepeated(RK_VK_LEFT));

    state.setActive(true);
    down(0xCB);
    // Switching the system off ignores a key the state still holds.
    keyboard.mActive = false;
    frame();
    EXPECT_FALSE(keyboard.isHeld(RK_VK_LEFT));
    keyboard.mActive = true;
    // Switched back on, the still-held key appears as a new press, because the frame before had it
    // clear.
    frame();
    EXPECT_TRUE(keyboard.isTriggered(RK_VK_LEFT));
}

TEST_F(Keyboard, PublishesItsRepeatTimesAndSwitch)
{
    RkPropertyList list;
    keyboard.addProperties(list);
    for (const char* name : {"mRepeatStartTime", "mRepeatTime", "mActive"}) {
        RkProperty* entry = list.findEntry(name);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_TRUE(entry->attr & RK_PA_NOSAVE) << name;
    }
    // The list starts with the "Repeat" group entry rather than a value.
    EXPECT_EQ(list.first()->type, RK_PT_GROUP);
    EXPECT_STREQ(list.first()->name, "Repeat");
}

} // namespace
