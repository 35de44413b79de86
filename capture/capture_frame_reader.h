#pragma once
// Reads an image of the frame the render system presented last into memory, on the thread that
// holds the device, through a system-memory copy kept from frame to frame.
#include <string>

#include "render/commands/trans_texture.h"

class sRender;

// `mTarget` of sCapture: which image of the frame is read.
enum CaptureTarget : u32 {
    CAPTURE_TARGET_DEPTH_IMAGE = 2, // the depth image filters read (mpScreenZTexture)
    CAPTURE_TARGET_REDUCED = 3,     // the quarter-size picture (mpScreenQTexture)
    CAPTURE_TARGET_FRAME = 4,       // the picture copied to the screen
};

class CaptureFrameReader {
public:
    CaptureFrameReader() = default;
    ~CaptureFrameReader() { release(); }
    CaptureFrameReader(const CaptureFrameReader&) = delete;
    CaptureFrameReader& operator=(const CaptureFrameReader&) = delete;

    // The image `target` names in the frame presented last, and the copy of it that frame used;
    // null when the render system has none (or `target` names none).
    static cTrans::TextureBase* targetTexture(const sRender& render, u32 target, u32* copy);
    static bool knownTarget(u32 target);

    // Reads the image; false, with `error`, when there is none or the device refuses.
    bool read(sRender& render, u32 target, std::string& error);
    // The last image read: rows top first.
    const u8* pixels() const { return mPixels; }
    size_t pitch() const { return mPitch; }
    u32 width() const { return mWidth; }
    u32 height() const { return mHeight; }
    RdFormat format() const { return mFormat; }
    // Lets go of the copy.
    void release();

private:
    RdTexture* mCopy = nullptr;
    const u8* mPixels = nullptr;
    size_t mPitch = 0;
    u32 mWidth = 0, mHeight = 0;
    RdFormat mFormat = RdFormat::Unknown;
};
