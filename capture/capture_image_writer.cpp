#include "capture/capture_image_writer.h"

#include <cstring>
#include <vector>

#include "foundation/byte_order.h"
#include "platform/file_system.h"

namespace {

u64 bmpRowBytes(u32 width) { return (u64(width) * 3 + 3) & ~u64(3); }

} // namespace

u64 captureImageBytes(CaptureImageFormat format, u32 width, u32 height)
{
    if (format == CaptureImageFormat::Bmp)
        return bmpRowBytes(width) * height + 54;
    return u64(width) * 4 * height + 18;
}

bool captureImageFits(CaptureImageFormat format, u32 width, u32 height, std::string& error)
{
    if (width == 0 || height == 0) {
        error = "a picture needs at least one pixel";
        return false;
    }
    if (format == CaptureImageFormat::Bmp) {
        // The size fields are 32 bits: a larger file would say it is much smaller than it is.
        if (captureImageBytes(format, width, height) > 0xFFFFFFFFu || width > 0x7FFFFFFF || height > 0x7FFFFFFF) {
            error = "a BMP file cannot hold " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
            return false;
        }
        return true;
    }
    // 16-bit sides: a larger picture would wrap to a small one and the file would read as garbage.
    if (width > 0xFFFF || height > 0xFFFF) {
        error = "a TGA file cannot hold " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels (65535 at most on a side)";
        return false;
    }
    return true;
}

bool captureBmpHeader(u32 width, u32 height, u8 (&h)[54], std::string& error)
{
    if (!captureImageFits(CaptureImageFormat::Bmp, width, height, error))
        return false;
    std::memset(h, 0, sizeof h);
    h[0] = 'B';
    h[1] = 'M';
    rkStoreU32(h + 2, u32(captureImageBytes(CaptureImageFormat::Bmp, width, height)));
    rkStoreU32(h + 10, 54); // pixel offset
    rkStoreU32(h + 14, 40); // info header size
    rkStoreU32(h + 18, width);
    rkStoreU32(h + 22, height); // positive: bottom row first
    rkStoreU16(h + 26, 1);      // planes
    rkStoreU16(h + 28, 24);     // bits per pixel; compression, sizes and colours stay 0
    return true;
}

bool captureTgaHeader(u32 width, u32 height, u8 (&h)[18], std::string& error)
{
    if (!captureImageFits(CaptureImageFormat::Tga, width, height, error))
        return false;
    std::memset(h, 0, sizeof h);
    h[2] = 2; // uncompressed true colour, no colour map, origin 0, 0
    rkStoreU16(h + 12, u16(width));
    rkStoreU16(h + 14, u16(height));
    h[16] = 32; // bits per pixel; descriptor 0: bottom-left origin
    return true;
}

bool writeCaptureImage(CaptureImageFormat format, const std::string& path, u32 width, u32 height,
                       const CaptureRowSource& rows, std::string& error)
{
    u8 bmp[54], tga[18];
    const bool isBmp = format == CaptureImageFormat::Bmp;
    if (isBmp ? !captureBmpHeader(width, height, bmp, error) : !captureTgaHeader(width, height, tga, error))
        return false;
    const int fd = platform::openFile(path, platform::FileAccess::Write);
    if (fd < 0) {
        error = "cannot create " + path + " (" + std::strerror(platform::lastError()) + ")";
        return false;
    }
    auto fail = [&](const std::string& why) {
        platform::closeFile(fd);
        platform::removeFile(path); // half a picture is worse than none
        error = why;
        return false;
    };
    auto put = [&](const void* bytes, size_t count) {
        return platform::writeFile(fd, bytes, count) == s64(count);
    };
    if (!(isBmp ? put(bmp, sizeof bmp) : put(tga, sizeof tga)))
        return fail("writing " + path + " failed (" + std::strerror(platform::lastError()) + ")");
    std::vector<u8> source(size_t(width) * 4);
    std::vector<u8> packed(isBmp ? size_t(bmpRowBytes(width)) : 0, 0); // BMP rows: 3 bytes a pixel, padded
    for (u32 n = 0; n < height; ++n) {
        const u32 y = height - 1 - n; // bottom row first
        if (!rows(y, source.data(), error))
            return fail(error);
        if (isBmp)
            for (u32 x = 0; x < width; ++x)
                std::memcpy(&packed[size_t(x) * 3], &source[size_t(x) * 4], 3);
        const std::vector<u8>& row = isBmp ? packed : source;
        if (!put(row.data(), row.size()))
            return fail("writing " + path + " failed (" + std::strerror(platform::lastError()) + ")");
    }
    platform::closeFile(fd);
    return true;
}
