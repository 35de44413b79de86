/*
 * The keyboard system turns the shared input state into virtual-key bits once per frame. The
 * constructor builds a code-to-virtual-key lookup from a fixed table. Each update empties the
 * bank, copies the held keys through that lookup only while both the application and the system
 * are active, adds the generic modifier keys, and then derives edges and repeats.
 */
#include "input/keyboard.h"

#include "foundation/main_system.h"
#include "foundation/property.h"
#include "input/input_state.h"
#include "input/virtual_keys.h"

RK_REGISTER_CLASS(sKeyboard, cSystem)

namespace {

struct CodeKey {
    u8 code, key;
};

// Keyboard code to virtual key, for the Japanese layout the key words were defined on.
constexpr CodeKey kScanTable[] = {
    {1, 27},    {2, 49},    {3, 50},    {4, 51},    {5, 52},    {6, 53},    {7, 54},    {8, 55},    {9, 56},
    {10, 57},   {11, 48},   {12, 189},  {14, 8},    {15, 9},    {16, 81},   {17, 87},   {18, 69},   {19, 82},
    {20, 84},   {21, 89},   {22, 85},   {23, 73},   {24, 79},   {25, 80},   {26, 219},  {27, 221},  {28, 13},
    {29, 162},  {30, 65},   {31, 83},   {32, 68},   {33, 70},   {34, 71},   {35, 72},   {36, 74},   {37, 75},
    {38, 76},   {39, 187},  {42, 160},  {43, 226},  {44, 90},   {45, 88},   {46, 67},   {47, 86},   {48, 66},
    {49, 78},   {50, 77},   {51, 188},  {52, 190},  {53, 191},  {54, 161},  {55, 106},  {56, 164},  {57, 32},
    {58, 20},   {59, 112},  {60, 113},  {61, 114},  {62, 115},  {63, 116},  {64, 117},  {65, 118},  {66, 119},
    {67, 120},  {68, 121},  {69, 144},  {70, 145},  {71, 103},  {72, 104},  {73, 105},  {74, 109},  {75, 100},
    {76, 101},  {77, 102},  {78, 107},  {79, 97},   {80, 98},   {81, 99},   {82, 96},   {83, 110},  {86, 226},
    {87, 122},  {88, 123},  {100, 124}, {101, 125}, {102, 126}, {112, 21},  {121, 28},  {123, 29},  {125, 220},
    {144, 222}, {145, 192}, {146, 186}, {156, 13},  {157, 163}, {179, 188}, {181, 111}, {184, 165}, {197, 19},
    {199, 36},  {200, 38},  {201, 33},  {203, 37},  {205, 39},  {207, 35},  {208, 40},  {209, 34},  {210, 45},
    {211, 46},  {219, 91},  {220, 92},  {221, 93},  {223, 95},
};
// The count check makes a missing or added table entry fail the build.
static_assert(sizeof kScanTable / sizeof kScanTable[0] == 113);

} // namespace

sKeyboard::sKeyboard()
{
    // Codes absent from the table keep virtual key 0.
    for (const CodeKey& entry : kScanTable)
        mScanTable[entry.code] = entry.key;
}

// Without a main system the clock reads 0.
void sKeyboard::move() { update(sMain::sInstance ? sMain::sInstance->mTimer : 0); }

void sKeyboard::update(u64 nowMs)
{
    // Emptying the bank first means a frame that reads nothing leaves no key held, so keys held
    // before show as released.
    mKeys.beginFrame();
    const RkInputState* state = RkInputState::current();
    if (state && state->active() && mActive) {
        for (u32 code = 0; code < 256; ++code)
            if (state->keyHeld(u8(code)))
                mKeys.press(mScanTable[code]);
        // These run after sampling because they test bits set in this same frame; they also reach
        // update(), so the generic key gets its own edges and repeats.
        if (mKeys.isHeld(RK_VK_LSHIFT) || mKeys.isHeld(RK_VK_RSHIFT))
            mKeys.press(RK_VK_SHIFT);
        if (mKeys.isHeld(RK_VK_LCONTROL) || mKeys.isHeld(RK_VK_RCONTROL))
            mKeys.press(RK_VK_CONTROL);
        if (mKeys.isHeld(RK_VK_LMENU) || mKeys.isHeld(RK_VK_RMENU))
            mKeys.press(RK_VK_MENU);
    }
    // This runs even when nothing was read, so releases and cleared repeats still show for the
    // frame.
    mKeys.update(nowMs, mRepeatStartTime, mRepeatTime);
}

void sKeyboard::addProperties(RkPropertyList& list)
{
    // The two repeat times go under a "Repeat" group, while the switch stays outside it.
    list.addGroup("Repeat");
    list.add("mRepeatStartTime", RK_PT_U32, &mRepeatStartTime, this, RK_PA_NOSAVE);
    list.add("mRepeatTime", RK_PT_U32, &mRepeatTime, this, RK_PA_NOSAVE);
    list.addGroupEnd();
    list.add("mActive", RK_PT_BOOL, &mActive, this, RK_PA_NOSAVE);
}
