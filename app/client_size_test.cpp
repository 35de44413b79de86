/*
 * Table-driven tests that pin down the client-size helpers: which resolution texts parse and which
 * fall back to the full default, how an oversized client shrinks to 16:9 in multiples of 8, the
 * rounding rule itself, and where the start window is placed.
 */
#include "app/client_size.h"

#include <gtest/gtest.h>

namespace {

TEST(ClientSize, ResolutionTextGivesTheClientSize)
{
    struct Case {
        const char* text;
        RkClientSize size;
    } cases[] = {
        {"1920x1080", {1920, 1080}},
        {"800x600", {800, 600}},
        {"800X600", {800, 600}},
        {"800", {800, 720}},  // a width alone keeps the default height
        {"x600", {1280, 600}}, // and a height alone the default width
        {"640x360", {640, 360}},
        {"4096x4096", {4096, 4096}},
        {nullptr, {1280, 720}},
        {"", {1280, 720}},
        {"Unknown", {1280, 720}},
        {"unknown", {1280, 720}},
        // Outside the limits or not a size at all: the default, never a part of it.
        {"639x480", {1280, 720}},
        {"1920x359", {1280, 720}},
        {"4097x2160", {1280, 720}},
        {"0x0", {1280, 720}},
        {"-800x600", {1280, 720}},
        {"800x-600", {1280, 720}},
        {"1920x1080x32", {1280, 720}},
        {"1920 x 1080", {1280, 720}},
        {"1920x1080p", {1280, 720}},
        {"abcx600", {1280, 720}},
        {"x", {1280, 720}},
        {"99999999999x1080", {1280, 720}},
        {"4294968576x720", {1280, 720}}, // 2^32 + 1280 must not wrap round to 1280
    };
    // The streamed text names the failing case; a null text is printed as "(null)" because
    // streaming a null char pointer is undefined.
    for (const Case& c : cases)
        EXPECT_EQ(rkClientSizeOfResolution(c.text), c.size) << (c.text ? c.text : "(null)");
}

TEST(ClientSize, TooLargeForTheDesktopShrinksTo16By9InMultiplesOf8)
{
    // In the last case the width 1021 rounds up to 1024 and 1024 / 16 × 9 = 576, which the
    // desktop's 768 holds, so the result stays 3 pixels wider than the desktop.
    struct Case {
        RkClientSize client, desktop, expected;
    } cases[] = {
        {{1920, 1080}, {1280, 1024}, {1280, 720}},
        {{1920, 1080}, {1366, 768}, {1368, 768}}, // 1366 -> 1368; 85 x 9 = 765 -> 768
        {{1280, 720}, {1920, 1080}, {1280, 720}}, // fits: unchanged
        {{1280, 720}, {1280, 720}, {1280, 720}},
        {{1280, 1024}, {1920, 1000}, {1280, 1000}}, // only too tall
        {{1280, 720}, {1024, 500}, {1024, 504}},    // 576 too tall, then 500 -> 504
        {{1280, 720}, {1021, 768}, {1024, 576}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rkFitClientSizeToDesktop(c.client, c.desktop), c.expected)
            << c.client.width << "x" << c.client.height << " on " << c.desktop.width << "x" << c.desktop.height;
}

TEST(ClientSize, RoundsUpToMultiplesOf8)
{
    struct Case {
        s32 in, out;
    } cases[] = {{0, 0}, {1, 8}, {8, 8}, {9, 16}, {765, 768}, {1366, 1368}, {-3, -3}};
    for (const Case& c : cases)
        EXPECT_EQ(rkRoundUpTo8(c.in), c.out) << c.in;
}

TEST(ClientSize, WindowStartsCentredAndSixteenPixelsLow)
{
    // Left is (1920 − 1286) / 2 = 317, top is (1080 − 749) / 2 = 165 in integer division plus 16 =
    // 181, and right and bottom add the outer size: 1603 and 930.
    EXPECT_EQ(rkStartWindowRect({1286, 749}, {1920, 1080}), (RkWindowRect{317, 181, 1603, 930}));
    // A window as large as the desktop starts at the left edge and 16 pixels down, so it overhangs
    // the bottom by 16.
    EXPECT_EQ(rkStartWindowRect({1280, 720}, {1280, 720}), (RkWindowRect{0, 16, 1280, 736}));
}

} // namespace
