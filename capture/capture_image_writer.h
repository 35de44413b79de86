#pragma once
// Numbered pictures of a capture: 24-bit BMP and 32-bit TGA, both stored bottom row first. A
// picture is either written whole or not at all: a write that fails (a full disk) removes the
// part already written.
#include <functional>
#include <string>

#include "foundation/types.h"

// Row `y` (0 the top) of the picture as blue, green, red, alpha bytes.
using CaptureRowSource = std::function<bool(u32 y, u8* bgra, std::string& error)>;

enum class CaptureImageFormat { Bmp, Tga };

// The header; false, with `error`, for a size the format cannot hold (a BMP file of 4 GiB or
// more, a TGA side beyond 65535 pixels).
bool captureBmpHeader(u32 width, u32 height, u8 (&header)[54], std::string& error);
bool captureTgaHeader(u32 width, u32 height, u8 (&header)[18], std::string& error);
// Bytes the file takes.
u64 captureImageBytes(CaptureImageFormat format, u32 width, u32 height);
// Whether the format can hold a picture of this size (`error` says why not).
bool captureImageFits(CaptureImageFormat format, u32 width, u32 height, std::string& error);

// Writes the picture to `path` (a native path); false, with `error`, when it cannot be written.
bool writeCaptureImage(CaptureImageFormat format, const std::string& path, u32 width, u32 height,
                       const CaptureRowSource& rows, std::string& error);
