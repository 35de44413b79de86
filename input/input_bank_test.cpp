#include "input/input_bank.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs frames every `stepMs` from `startMs` to `endMs`, holding key 5 while `held(now)` says so;
// returns the times its repeat bit showed.
template <class Held>
std::vector<u64> repeatTimes(RkInputBank<1>& bank, u64 startMs, u64 endMs, u64 stepMs, u32 first, u32 interval,
                             Held held)
{
    std::vector<u64> times;
    for (u64 now = startMs; now <= endMs; now += stepMs) {
        bank.beginFrame();
        if (held(now))
            bank.press(5);
        bank.update(now, first, interval);
        if (bank.isRepeated(5))
            times.push_back(now);
    }
    return times;
}

TEST(InputBank, RepeatsAtThePressAfterTheFirstDelayThenAtTheInterval)
{
    RkInputBank<1> bank;
    // Held for 1250 ms with a frame every millisecond.
    std::vector<u64> times = repeatTimes(bank, 1000, 3000, 1, 500, 100, [](u64 now) { return now < 2250; });
    EXPECT_EQ(times, (std::vector<u64>{1000, 1500, 1600, 1700, 1800, 1900, 2000, 2100, 2200}));
}

TEST(InputBank, RepeatWaitsAtLeastTheIntervalAfterTheFrameThatFired)
{
    RkInputBank<1> bank;
    // 70 ms frames: the first frame at least 500 ms after the press, then at least 100 ms on.
    std::vector<u64> times = repeatTimes(bank, 0, 1000, 70, 500, 100, [](u64) { return true; });
    EXPECT_EQ(times, (std::vector<u64>{0, 560, 700, 840, 980}));
}

TEST(InputBank, EdgesShowForOneFrame)
{
    RkInputBank<1> bank;
    struct Frame {
        bool held;
        bool trigger, release, change;
    } frames[] = {
        {false, false, false, false}, {true, true, false, true},   {true, false, false, false},
        {false, false, true, true},   {false, false, false, false}, {true, true, false, true},
    };
    u64 now = 0;
    for (const Frame& f : frames) {
        bank.beginFrame();
        if (f.held)
            bank.press(3);
        bank.update(now += 16, 500, 100);
        EXPECT_EQ(bank.isHeld(3), f.held) << now;
        EXPECT_EQ(bank.isTriggered(3), f.trigger) << now;
        EXPECT_EQ(bank.isReleased(3), f.release) << now;
        EXPECT_EQ(bank.isChanged(3), f.change) << now;
        EXPECT_EQ(bank.previous[0] & ~(1u << 3), 0u);
    }
}

TEST(InputBank, RepeatNeverFiresFromAClockThatWentBackOrALongInterval)
{
    struct Case {
        const char* what;
        u32 first, interval;
        u64 resetAt; // the clock jumps back to 0 at this frame time; 0 for never
        std::vector<u64> expected;
    } cases[] = {
        // An interval longer than the first delay once put the next repeat in the future, and
        // "now - then" wrapped round to a huge number on every frame.
        {"interval above first delay", 100, 500, 0, {1000, 1100, 1600}},
        // The timer reset while a key is held.
        {"clock reset", 500, 100, 1300, {1000, 1800, 1900}},
        {"zero waits repeat every frame", 0, 0, 0, {1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900}},
    };
    for (const Case& c : cases) {
        RkInputBank<1> bank;
        std::vector<u64> times;
        u64 offset = 0;
        for (u64 t = 1000; t <= 1900; t += 100) {
            if (c.resetAt && t == c.resetAt)
                offset = t; // from here on the clock reads t - offset, starting at 0
            bank.beginFrame();
            bank.press(5);
            bank.update(t - offset, c.first, c.interval);
            if (bank.isRepeated(5))
                times.push_back(t);
        }
        EXPECT_EQ(times, c.expected) << c.what;
    }
}

TEST(InputBank, KeysInEveryWordAreTracked)
{
    RkInputBank<8> bank;
    for (u32 key : {0u, 31u, 32u, 200u, 255u}) {
        bank.beginFrame();
        bank.press(key);
        bank.press(256); // out of range: ignored
        bank.update(10, 500, 100);
        EXPECT_TRUE(bank.isTriggered(key)) << key;
        EXPECT_TRUE(bank.isRepeated(key)) << key;
        EXPECT_EQ(bank.held[key / 32], 1u << (key % 32)) << key;
    }
    EXPECT_FALSE(bank.isHeld(256));
}

} // namespace
