#pragma once
// Where a capture goes: one video file "<folder>\<prefix><nnnn>.<ext>", or numbered pictures
// "<folder>\<prefix><nnnn>-<fffff>.bmp" / ".tga" with the sound beside them in
// "<folder>\<prefix><nnnn>.wav". The number is the first one no earlier capture has used.
#include <memory>
#include <string>

#include "capture/capture_image_writer.h"
#include "capture/capture_video_writer.h"

class SoundOutput;

// `mFormat` of sCapture.
enum CaptureFormat : u32 {
    CAPTURE_AVI = 0,
    CAPTURE_BMP = 1,
    CAPTURE_TGA = 2,
    CAPTURE_MP4 = 3,
    CAPTURE_WEBM = 4,
};

class CaptureOutput {
public:
    CaptureOutput();
    ~CaptureOutput(); // closes
    CaptureOutput(const CaptureOutput&) = delete;
    CaptureOutput& operator=(const CaptureOutput&) = delete;

    static bool knownFormat(u32 format) { return format <= CAPTURE_WEBM; }
    static bool isVideo(u32 format) { return format == CAPTURE_AVI || format == CAPTURE_MP4 || format == CAPTURE_WEBM; }
    // Engine paths.
    static std::string videoPath(const std::string& folder, const std::string& prefix, u32 index, u32 format);
    static std::string imagePath(const std::string& folder, const std::string& prefix, u32 index, u32 frame,
                                 u32 format);
    static std::string soundPath(const std::string& folder, const std::string& prefix, u32 index);
    // The smallest number whose first file does not exist yet.
    static u32 firstFreeIndex(const std::string& folder, const std::string& prefix, u32 format);
    // Whether the format can take pictures of this size on this machine (`error` says why not).
    static bool canWrite(u32 format, u32 width, u32 height, std::string& error);

    // Starts capture number `index`; with `soundChannels` the sound goes into the video (or
    // beside the pictures). False, with `error`, when nothing could be created.
    bool open(const std::string& folder, const std::string& prefix, u32 index, u32 format, u32 width, u32 height,
              f32 fps, u32 soundChannels, std::string& error);
    bool isOpen() const { return mOpen; }
    // Output frame `frame`, rows from the top.
    bool writeFrame(u32 frame, const CaptureRowSource& rows, std::string& error);
    // Where the mixer's blocks go while capturing; null without sound.
    SoundOutput* soundOutput() const { return mpSound.get(); }
    // A sound write that failed since the last call, or empty.
    std::string takeSoundError();
    bool close(std::string& error);

    // The file being written (the video, or the first picture), as a native path.
    const std::string& fileName() const { return mFileName; }
    // The most one more frame may add to the disk.
    u64 frameBytesBound() const;

private:
    class VideoSound;

    bool mOpen = false;
    u32 mFormat = CAPTURE_AVI;
    u32 mWidth = 0, mHeight = 0;
    std::string mFolder, mPrefix, mFileName;
    u32 mIndex = 0;
    std::unique_ptr<CaptureVideoWriter> mpVideo;
    std::unique_ptr<SoundOutput> mpSound;
    std::string mSoundError;
};
