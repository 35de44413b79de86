#pragma once
// The sums of one output frame: four 32-bit channel sums (red, green, blue, alpha) per output
// pixel, kept in memory or, for pictures too large for it, in a temporary file one row at a time.
// Every read-back picture is added at the output pixels its source pixels map to; the frame is
// then read out as the mean of what each pixel received.
#include <string>
#include <vector>

#include "capture/capture_plan.h"
#include "render/device/pixel_format.h"

class CaptureAccumulator {
public:
    // Memory beyond this goes to the temporary file instead.
    static constexpr u64 kMaxMemoryBytes = u64(4) << 30;

    CaptureAccumulator() = default;
    ~CaptureAccumulator() { release(); }
    CaptureAccumulator(const CaptureAccumulator&) = delete;
    CaptureAccumulator& operator=(const CaptureAccumulator&) = delete;

    // Sums for `plan`, in memory, or in the file `tempFile` (a native path) when it is not empty.
    // False, with `error`, when the memory or the file cannot be had.
    bool make(const CapturePlan& plan, const std::string& tempFile, std::string& error);
    // Frees the memory; closes and deletes the temporary file.
    void release();
    bool made() const { return mMemory || mFile >= 0; }
    // Bytes the sums take: 16 per output pixel.
    static u64 bytesFor(const CapturePlan& plan) { return plan.outputPixels() * 16; }

    // The formats a read-back picture may have: 32-bit ARGB/XRGB and ABGR/XBGR, 10:10:10:2 with
    // red or blue in the lowest bits, 64-bit half-float RGBA.
    static bool supports(RdFormat format);
    // One texel as 8-bit red, green, blue, alpha.
    static void decode(RdFormat format, const u8* texel, u32 (&rgba)[4]);

    // Adds a picture of the plan's source size (rows top first, `pitch` bytes apart) rendered for
    // grid cell (`cellX`, `cellY`). False, with `error`, when the temporary file fails.
    bool add(const u8* pixels, size_t pitch, RdFormat format, u32 cellX, u32 cellY, std::string& error);
    // Output row `y` (0 the top) as blue, green, red, alpha bytes: each channel the sum over the
    // samples the pixel received, divided by their number. Rows nothing reached are black.
    bool resolveRow(u32 y, u8* bgra, std::string& error);
    // Starts the next output frame.
    void clear();

    // How many samples an output pixel receives in one output frame.
    u64 samplesAt(u32 x, u32 y) const;

private:
    u32* rowSums(u32 y); // memory storage
    bool loadRow(u32 y, std::string& error);
    bool storeRow(std::string& error);

    CapturePlan mPlan;
    std::vector<u32> mColumnOf; // source column -> output column (before the grid cell)
    std::vector<u32> mRowOf;    // source row -> output row
    std::vector<u16> mColumnHits, mRowHits; // source columns and rows per output one
    std::vector<bool> mRowWritten;
    u32* mMemory = nullptr;
    u64 mMemoryBytes = 0;
    int mFile = -1;
    std::string mFilePath;
    std::vector<u32> mRow; // the row loaded from the file
    s64 mLoadedRow = -1;
    bool mRowDirty = false;
};
