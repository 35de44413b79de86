/*
 * Tests the result check and the format layout helpers. messageOf runs rdFailureMessage and
 * returns either the stop text or an empty string for a pass, so each case compares one string.
 * The death tests run rdCheck and rdCheckLost in a child process and expect exit code 1 with the
 * stop text on its output. The format test checks row pitch and row counts per mip level, lookup
 * by stored code and rdFullMipCount.
 */
#include "render/device/device_result.h"

#include <gtest/gtest.h>

#include <string>

#include "render/device/pixel_format.h"

namespace {

// The default call text is the one every expected "NAME : call" message below ends with.
std::string messageOf(RdResult result, const char* call = "getDevice()->Reset(&d3dppm)")
{
    // The buffer is prefilled, so a true return that never wrote the buffer would show "untouched"
    // instead of the expected text.
    char text[256] = "untouched";
    return rdFailureMessage(result, call, text, sizeof text) ? text : "";
}

TEST(DeviceResult, SuccessCodesPassAndFailuresStopWithTheirMessage)
{
    struct Case {
        RdResult result;
        const char* message; // "" passes
    } cases[] = {
        {RdResult::Ok, ""},
        {RdResult::False, ""},
        {RdResult::NoAutoGen, ""}, // a success code, never a stop
        {RdResult::OutOfMemory, "ERR08 : Memory overrun."},
        {RdResult::OutOfVideoMemory, "ERR08 : Memory overrun."},
        {RdResult::InvalidCall, "ERR09 : Unsupported function."},
        {RdResult::DeviceLost, "D3DERR_DEVICELOST : getDevice()->Reset(&d3dppm)"},
        {RdResult::WrongTextureFormat, "D3DERR_WRONGTEXTUREFORMAT : getDevice()->Reset(&d3dppm)"},
        {RdResult::WasStillDrawing, "D3DERR_WASSTILLDRAWING : getDevice()->Reset(&d3dppm)"},
        {RdResult::Fail, "E_FAIL : getDevice()->Reset(&d3dppm)"},
        // An answer outside the list is a failure, never a pass.
        {RdResult(0x8876086C), "UNKNOWN(0x8876086C) : getDevice()->Reset(&d3dppm)"},
    };
    // Streaming the raw value names the failing case in the report, including the value outside
    // the list.
    for (const Case& c : cases)
        EXPECT_EQ(messageOf(c.result), c.message) << u32(c.result);
}

TEST(DeviceResult, EveryListedFailureHasItsName)
{
    // Covers every listed value, success codes included. Each value needs a name, and each failure
    // must give a non-empty message.
    for (u32 i = 0; i < u32(RdResult::Count); ++i) {
        ASSERT_NE(rdResultName(RdResult(i)), nullptr);
        if (!rdSucceeded(RdResult(i))) {
            EXPECT_FALSE(messageOf(RdResult(i)).empty()) << rdResultName(RdResult(i));
        }
    }
    // Count lies just past the list, so it must already have no name.
    EXPECT_EQ(rdResultName(RdResult::Count), nullptr);
}

TEST(DeviceResult, LostDeviceIsNoStopForPresentAndReset)
{
    EXPECT_TRUE(rdCheckLost(RdResult::DeviceLost, "present"));
    EXPECT_TRUE(rdCheckLost(RdResult::DeviceNotReset, "present"));
    // Ok goes through rdCheck, passes, and reports the device as not lost.
    EXPECT_FALSE(rdCheckLost(RdResult::Ok, "present"));
}

TEST(DeviceResultDeathTest, CheckStopsTheProgramOnFailure)
{
    // The third argument is a regular expression matched against the child's error output, so dots
    // and parentheses are escaped.
    EXPECT_EXIT(rdCheck(RdResult::InvalidCall, "device->clear()"), ::testing::ExitedWithCode(1),
                "ERR09 : Unsupported function\\.");
    EXPECT_EXIT(rdCheck(RdResult::DriverInternalError, "device->present()"), ::testing::ExitedWithCode(1),
                "D3DERR_DRIVERINTERNALERROR : device->present\\(\\)");
    // A failure that is not a lost device still stops, even through rdCheckLost.
    EXPECT_EXIT(rdCheckLost(RdResult::Fail, "device->present()"), ::testing::ExitedWithCode(1), "E_FAIL");
}

TEST(Format, LevelLayoutsFollowTheMemoryRulesOfEachFormat)
{
    // Worked numbers: A8R8G8B8 at 64 wide is 64 × 4 = 256 bytes per row. At level 6 it is 1 × 1,
    // so 4 bytes. A8 at 3 wide is 3 bytes padded to 4. DXT1 at 8 × 8 is 2 blocks × 8 bytes = 16
    // bytes per block row and 2 block rows. DXT5 uses 16-byte blocks, so 32. DXT3 at 6 × 6 rounds
    // up to 2 × 2 blocks, again 32 and 2.
    struct Case {
        RdFormat format;
        u32 width, height, level;
        u32 rowPitch, rows;
    } cases[] = {
        {RdFormat::A8R8G8B8, 64, 32, 0, 256, 32},
        {RdFormat::A8R8G8B8, 64, 32, 6, 4, 1},      // 1 x 1, never below
        {RdFormat::A8, 3, 3, 0, 4, 3},              // rows start on 4 bytes
        {RdFormat::R5G6B5, 1, 1, 0, 4, 1},
        {RdFormat::A32B32G32R32F, 4, 4, 0, 64, 4},
        {RdFormat::DXT1, 8, 8, 0, 16, 2},           // rows of 4 x 4 blocks
        {RdFormat::DXT5, 8, 8, 0, 32, 2},
        {RdFormat::DXT1, 8, 8, 2, 8, 1},            // 2 x 2 still takes one block
        {RdFormat::DXT3, 6, 6, 0, 32, 2},           // partial blocks count whole
    };
    for (const Case& c : cases) {
        const RdFormatInfo* info = rdFormatInfo(c.format);
        ASSERT_NE(info, nullptr);
        RdLevelLayout layout = rdLevelLayout(*info, c.width, c.height, 1, c.level);
        EXPECT_EQ(layout.rowPitch, c.rowPitch) << info->name << " level " << c.level;
        EXPECT_EQ(layout.rows, c.rows) << info->name << " level " << c.level;
    }
    EXPECT_EQ(rdFormatInfoFromCode(0x31545844)->format, RdFormat::DXT1); // "DXT1" as a file stores it
    // A code that matches no format gives null.
    EXPECT_EQ(rdFormatInfoFromCode(999), nullptr);
    // 1000 halves down to 1 as 1000, 500, 250, 125, 62, 31, 15, 7, 3, 1, which is ten levels. With
    // 16 as the third argument, 4 × 4 gives five levels instead of three, because 16 needs five.
    EXPECT_EQ(rdFullMipCount(1000, 600), 10u);
    EXPECT_EQ(rdFullMipCount(1, 1), 1u);
    EXPECT_EQ(rdFullMipCount(4, 4, 16), 5u);
}

} // namespace
