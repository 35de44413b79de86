#pragma once
// Buttons or keys as bit words, with the per-frame edges every reader uses: held, pressed and
// released this frame, changed, and auto-repeat (at the press, after a first delay, then at a
// steady interval while held).
#include "foundation/types.h"

template <u32 Words> class RkInputBank {
public:
    static constexpr u32 kCount = Words * 32;

    u32 held[Words] = {};
    u32 previous[Words] = {};
    u32 trigger[Words] = {};
    u32 release[Words] = {};
    u32 change[Words] = {};
    u32 repeat[Words] = {};

    // Keeps this frame's state as the previous one and starts the new one empty.
    void beginFrame()
    {
        for (u32 w = 0; w < Words; ++w) {
            previous[w] = held[w];
            held[w] = 0;
        }
    }
    void press(u32 index)
    {
        if (index < kCount)
            held[index / 32] |= bit(index);
    }

    // The edges and repeats of the frame at `nowMs`. A clock that went back (a timer reset)
    // restarts the wait of the keys held instead of firing them.
    void update(u64 nowMs, u32 firstDelayMs, u32 intervalMs)
    {
        for (u32 w = 0; w < Words; ++w) {
            trigger[w] = held[w] & ~previous[w];
            release[w] = previous[w] & ~held[w];
            change[w] = held[w] ^ previous[w];
            repeat[w] = 0;
            for (u32 i = w * 32; held[w] != 0 && i < w * 32 + 32; ++i) {
                if (!(held[w] & bit(i)))
                    continue;
                if (trigger[w] & bit(i)) { // a new press counts as a repeat
                    mRepeatBase[i] = nowMs;
                    mPastFirstDelay[w] &= ~bit(i);
                    repeat[w] |= bit(i);
                    continue;
                }
                if (nowMs < mRepeatBase[i]) {
                    mRepeatBase[i] = nowMs;
                    continue;
                }
                u32 wait = (mPastFirstDelay[w] & bit(i)) ? intervalMs : firstDelayMs;
                if (nowMs - mRepeatBase[i] >= wait) {
                    mRepeatBase[i] = nowMs;
                    mPastFirstDelay[w] |= bit(i);
                    repeat[w] |= bit(i);
                }
            }
        }
    }

    bool isHeld(u32 index) const { return test(held, index); }
    bool isTriggered(u32 index) const { return test(trigger, index); }
    bool isReleased(u32 index) const { return test(release, index); }
    bool isChanged(u32 index) const { return test(change, index); }
    bool isRepeated(u32 index) const { return test(repeat, index); }

private:
    static constexpr u32 bit(u32 index) { return 1u << (index % 32); }
    static bool test(const u32 (&words)[Words], u32 index) { return index < kCount && (words[index / 32] & bit(index)); }

    u64 mRepeatBase[kCount] = {}; // when the key was pressed or last repeated, in milliseconds
    u32 mPastFirstDelay[Words] = {};
};
