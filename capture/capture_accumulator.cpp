/*
 * Sums decoded tiles into one RGBA total per output pixel and resolves each output row to BGRA
 * means. make maps each source column and row to an output one, counts how many land on each, and
 * keeps the sums either in one memory region or in a temporary file. With the file, one row at a
 * time is held in mRow and stored back before another row loads. add decodes every texel to 0..255
 * channels and adds them where its mapped position and grid cell point, marking the row in
 * mRowWritten. Until make succeeds, add does nothing and resolveRow writes zeros; release frees
 * the region and removes the file.
 */
#include "capture/capture_accumulator.h"

#include <cmath>
#include <cstring>

#include "foundation/half_float.h"
#include "platform/file_system.h"
#include "platform/memory_region.h"

namespace {

constexpr u32 kChannels = 4;

// For example, 0.5 scales to 127.5 and truncates to 127; -1 gives 255 because the sign is dropped.
u32 unitToByte(f32 value)
{
    // |h| x 255, at most 255; a NaN adds nothing rather than an undefined conversion.
    const f32 scaled = std::fabs(value) * 255.0f;
    if (!(scaled >= 0.0f))
        return 0;
    return scaled >= 255.0f ? 255u : u32(scaled);
}

// Scales a 10-bit field to 0..255 by truncation: 1023 gives 255, 512 gives 127.
u32 tenBits(u32 word, u32 shift) { return (word >> shift & 1023) * 255 / 1023; }

} // namespace

// The formats decode handles; add ignores tiles in any other.
bool CaptureAccumulator::supports(RdFormat format)
{
    switch (format) {
    case RdFormat::A8R8G8B8:
    case RdFormat::X8R8G8B8:
    case RdFormat::A8B8G8R8:
    case RdFormat::X8B8G8R8:
    case RdFormat::A2B10G10R10:
    case RdFormat::A2R10G10B10:
    case RdFormat::A16B16G16R16F: return true;
    default: return false;
    }
}

// Writes red, green, blue and alpha, each 0..255, from one texel.
void CaptureAccumulator::decode(RdFormat format, const u8* t, u32 (&rgba)[4])
{
    switch (format) {
    case RdFormat::A8R8G8B8:
    case RdFormat::X8R8G8B8: // bytes blue, green, red, alpha
        rgba[0] = t[2], rgba[1] = t[1], rgba[2] = t[0], rgba[3] = t[3];
        break;
    case RdFormat::A8B8G8R8:
    case RdFormat::X8B8G8R8: // bytes red, green, blue, alpha
        rgba[0] = t[0], rgba[1] = t[1], rgba[2] = t[2], rgba[3] = t[3];
        break;
    case RdFormat::A2B10G10R10:
    case RdFormat::A2R10G10B10: {
        u32 word;
        std::memcpy(&word, t, 4);
        const bool redLow = format == RdFormat::A2B10G10R10;
        rgba[0] = tenBits(word, redLow ? 0 : 20);
        rgba[1] = tenBits(word, 10);
        rgba[2] = tenBits(word, redLow ? 20 : 0);
        // The two-bit alpha maps 0, 1, 2, 3 to 0, 85, 170, 255.
        rgba[3] = (word >> 30) * 255 / 3;
        break;
    }
    case RdFormat::A16B16G16R16F:
        for (u32 c = 0; c < 4; ++c)
            rgba[c] = unitToByte(rkHalfToFloat(u16(t[c * 2] | t[c * 2 + 1] << 8)));
        break;
    default: rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0; break;
    }
}

bool CaptureAccumulator::make(const CapturePlan& plan, const std::string& tempFile, std::string& error)
{
    // Releasing first lets make be called again on an accumulator that is already made.
    release();
    mPlan = plan;
    const u64 bytes = bytesFor(plan);
    const u32 grid = plan.grid;
    const u32 outW = plan.outputWidth / grid, outH = plan.outputHeight / grid; // before the cells
    mColumnOf.resize(plan.sourceWidth);
    mRowOf.resize(plan.sourceHeight);
    mColumnHits.assign(outW, 0);
    mRowHits.assign(outH, 0);
    for (u32 c = 0; c < plan.sourceWidth; ++c) {
        // Source column c lands on output column c * outW / sourceWidth; 1920 source columns onto
        // 960 give two per output column, which mColumnHits counts.
        mColumnOf[c] = u32(u64(c) * outW / plan.sourceWidth);
        ++mColumnHits[mColumnOf[c]];
    }
    for (u32 r = 0; r < plan.sourceHeight; ++r) {
        mRowOf[r] = u32(u64(r) * outH / plan.sourceHeight);
        ++mRowHits[mRowOf[r]];
    }
    mRowWritten.assign(plan.outputHeight, false);
    if (tempFile.empty()) {
        // The in-memory path refuses sums larger than kMaxMemoryBytes or than size_t can hold.
        if (bytes > kMaxMemoryBytes || bytes > SIZE_MAX) {
            error = "the sums of a " + std::to_string(plan.outputWidth) + " x " + std::to_string(plan.outputHeight) +
                    " picture take " + std::to_string(bytes >> 20) + " MiB; capture through the temporary file "
                    "(mUseTempFile) instead";
            return false;
        }
        mMemory = static_cast<u32*>(platform::allocateRegion(size_t(bytes)));
        if (!mMemory) {
            error = "no memory for the sums (" + std::to_string(bytes >> 20) + " MiB)";
            return false;
        }
        mMemoryBytes = bytes;
        return true;
    }
    mFile = platform::openFile(tempFile, platform::FileAccess::ReadWrite);
    if (mFile < 0) {
        error = "cannot create the temporary file " + tempFile + " (" + std::strerror(platform::lastError()) + ")";
        return false;
    }
    mFilePath = tempFile;
    // The file path keeps only one output row of sums in memory; mLoadedRow -1 means none is held.
    mRow.assign(size_t(plan.outputWidth) * kChannels, 0);
    mLoadedRow = -1;
    mRowDirty = false;
    return true;
}

void CaptureAccumulator::release()
{
    if (mMemory)
        platform::releaseRegion(mMemory, size_t(mMemoryBytes));
    mMemory = nullptr;
    mMemoryBytes = 0;
    if (mFile >= 0) {
        platform::closeFile(mFile);
        platform::removeFile(mFilePath);
    }
    mFile = -1;
    mFilePath.clear();
    mRow.clear();
    mRow.shrink_to_fit();
    mLoadedRow = -1;
    mRowDirty = false;
}

void CaptureAccumulator::clear()
{
    // Keeps the storage but marks every row unwritten, so the next add to a row zeroes it first
    // and resolveRow gives zeros until then.
    mRowWritten.assign(mRowWritten.size(), false);
    mLoadedRow = -1;
    mRowDirty = false;
}

u32* CaptureAccumulator::rowSums(u32 y) { return mMemory + size_t(y) * mPlan.outputWidth * kChannels; }

bool CaptureAccumulator::storeRow(std::string& error)
{
    // There is nothing to write when no row is held or it has not changed since loading.
    if (mLoadedRow < 0 || !mRowDirty)
        return true;
    const u64 rowBytes = u64(mPlan.outputWidth) * kChannels * 4;
    if (platform::writeFileAt(mFile, mRow.data(), size_t(rowBytes), u64(mLoadedRow) * rowBytes) != s64(rowBytes)) {
        error = "writing the temporary file " + mFilePath + " failed (" + std::strerror(platform::lastError()) + ")";
        return false;
    }
    mRowDirty = false;
    return true;
}

bool CaptureAccumulator::loadRow(u32 y, std::string& error)
{
    // Switching rows first stores a changed held row; a row never written starts as zeros without
    // reading the file.
    if (mLoadedRow == s64(y))
        return true;
    if (!storeRow(error))
        return false;
    mLoadedRow = y;
    if (!mRowWritten[y]) {
        std::fill(mRow.begin(), mRow.end(), 0u);
        return true;
    }
    const u64 rowBytes = u64(mPlan.outputWidth) * kChannels * 4;
    if (platform::readFileAt(mFile, mRow.data(), size_t(rowBytes), u64(y) * rowBytes) != s64(rowBytes)) {
        error = "reading the temporary file " + mFilePath + " failed";
        // Forgetting the row keeps the buffer from being taken for row y later.
        mLoadedRow = -1;
        return false;
    }
    return true;
}

bool CaptureAccumulator::add(const u8* pixels, size_t pitch, RdFormat format, u32 cellX, u32 cellY, std::string& error)
{
    // Unmade accumulators, unsupported formats and cells outside the grid are skipped and still
    // report success.
    if (!made() || !supports(format) || cellX >= mPlan.grid || cellY >= mPlan.grid)
        return true;
    const u32 texelBytes = format == RdFormat::A16B16G16R16F ? 8 : 4;
    const u32 grid = mPlan.grid;
    for (u32 r = 0; r < mPlan.sourceHeight; ++r) {
        // Cells interleave: with grid 2, cellY 1 and mapped row 10, the sums go to output row 21.
        const u32 y = mRowOf[r] * grid + cellY;
        u32* sums;
        if (mMemory) {
            sums = rowSums(y);
            if (!mRowWritten[y])
                std::memset(sums, 0, size_t(mPlan.outputWidth) * kChannels * 4);
        } else {
            if (!loadRow(y, error))
                return false;
            sums = mRow.data();
            mRowDirty = true;
        }
        mRowWritten[y] = true;
        const u8* texel = pixels + size_t(r) * pitch;
        for (u32 c = 0; c < mPlan.sourceWidth; ++c, texel += texelBytes) {
            u32 rgba[4];
            decode(format, texel, rgba);
            u32* sum = sums + size_t(mColumnOf[c] * grid + cellX) * kChannels;
            sum[0] += rgba[0], sum[1] += rgba[1], sum[2] += rgba[2], sum[3] += rgba[3];
        }
    }
    // On the file path, the last touched row is stored before returning.
    return mMemory || storeRow(error);
}

u64 CaptureAccumulator::samplesAt(u32 x, u32 y) const
{
    // With grid above 1 the count is per render only; otherwise it also counts the source columns
    // and rows merged into the pixel, so antiAliasing 4 and motionBlur 1 over a 2 x 2 reduction
    // give 16.
    const u64 perRender = u64(mPlan.antiAliasing) * mPlan.motionBlur;
    if (mPlan.grid > 1)
        return perRender;
    return perRender * mColumnHits[x] * mRowHits[y];
}

bool CaptureAccumulator::resolveRow(u32 y, u8* bgra, std::string& error)
{
    const u32 width = mPlan.outputWidth;
    // Unmade, out-of-range or unwritten rows resolve to all zero bytes.
    if (!made() || y >= mPlan.outputHeight || !mRowWritten[y]) {
        std::memset(bgra, 0, size_t(width) * 4);
        return true;
    }
    const u32* sums;
    if (mMemory) {
        sums = rowSums(y);
    } else {
        if (!loadRow(y, error))
            return false;
        sums = mRow.data();
    }
    for (u32 x = 0; x < width; ++x) {
        const u64 samples = samplesAt(x, y);
        const u32* s = sums + size_t(x) * kChannels;
        for (u32 c = 0; c < 3; ++c) {
            // s[2 - c] reads blue, green, then red into BGRA order; means are clamped to 255, and
            // a zero sample count gives 0.
            const u64 mean = samples ? s[2 - c] / samples : 0;
            bgra[x * 4 + c] = u8(mean > 255 ? 255 : mean);
        }
        const u64 alpha = samples ? s[3] / samples : 0;
        bgra[x * 4 + 3] = u8(alpha > 255 ? 255 : alpha);
    }
    return true;
}
