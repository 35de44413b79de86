#pragma once
// Frame capture: records the rendered picture, frame by frame, to a video (AVI, MP4 or WebM) or to
// numbered BMP or TGA pictures. One output frame may be the mean of many renders: sub-pixel
// shifted ones for anti-aliasing, ones shifted back in time for motion blur, and a grid of
// sub-pixel renders for pictures larger than the screen. While capturing the main loop runs at a
// fixed step and the world moves once per output frame, so what is written does not depend on
// the machine's speed; the sound is mixed at the same pace into the video (or a WAV file beside
// the pictures).
//
// "Start Capture" starts it; it stops by itself after mCaptureFrame output frames, on "Stop
// Capture", or when the disk fills up (what was written is kept and stays playable). Its move
// comes last in the frame, after the render system has presented.
#include <memory>
#include <string>
#include <vector>

#include "capture/capture_accumulator.h"
#include "capture/capture_frame_reader.h"
#include "capture/capture_output.h"
#include "capture/capture_plan.h"
#include "foundation/string.h"
#include "foundation/system.h"

class sCapture : public cSystem {
    QT_SYSTEM_BODY(sCapture)

public:
    // Space a capture leaves free on its disk beyond the next frame.
    static constexpr u64 kDiskReserve = u64(64) << 20;
    // Where the free space of a disk is asked; tests put in their own.
    using DiskSpaceProbe = bool (*)(const std::string& nativePath, u64& bytes);
    static void setDiskSpaceProbe(DiskSpaceProbe probe);

    sCapture();
    ~sCapture() override;

    // Stops a capture under way.
    void cleanup() override;
    // The capture step (after the frame was presented).
    void move() override;
    void addProperties(RkPropertyList& list) override;
    void addMenuProperties(RkPropertyList& list) override;

    // False, with the reason on standard error and in lastMessage(), when the capture cannot
    // start; nothing is left changed then.
    bool startCapture();
    // Ends a capture under way: the output frame being built is dropped, the file is finished.
    void stopCapture();
    bool capturing() const { return mCapturing; }
    const CapturePlan& plan() const { return mPlan; }
    // Output frames written by the capture under way (or the last one).
    u32 framesWritten() const { return mFramesWritten; }
    // What the last capture said on stopping or failing.
    const std::string& lastMessage() const { return mMessage; }

    // Published members.
    RkString mFilePath;
    RkString mFileName{"capture"};
    u32 mTarget = CAPTURE_TARGET_FRAME;
    u32 mFormat = CAPTURE_AVI;
    u32 mScaling = CAPTURE_HALF;
    u32 mAntiAliasing = 1;
    u32 mMotionBlur = 1;
    f32 mViewBlurPower = 0.0f;
    f32 mWorldBlurPower = 0.5f;
    f32 mFps = 30.0f;
    bool mUseTempFile = false;
    s64 mCurrentFrame = -2; // the sub-render counter
    s32 mCaptureFrame = 1;
    RkString mOutputFile;   // the file the last capture wrote (the first picture of a series)

private:
    struct Saved {
        bool frameWait = false;
        bool pause = false;
        std::vector<f32> lodBias; // per sampler state
    };

    bool fail(const std::string& why);
    void say(const std::string& text);
    void restoreEngine();
    bool readAndAdd(const CaptureRender& render);
    bool writeOutputFrame(u32 frame);
    void renderSound(u32 worldStep);
    bool enoughDisk(u64 bytes);
    void prepare(const CaptureRender& render);

    bool mCapturing = false;
    CapturePlan mPlan;
    std::unique_ptr<CaptureSchedule> mpSchedule;
    CaptureRender mPrepared[3]; // by counter mod 3: what each of the last renders was made with
    CaptureAccumulator mAccumulator;
    CaptureFrameReader mReader;
    CaptureOutput mOutput;
    Saved mSaved;
    bool mSoundDiverted = false;
    u64 mSoundBlocks = 0;
    u32 mFramesWritten = 0;
    std::string mMessage;
    std::vector<u8> mRowScratch;
};
