/*
 * Runs a capture inside the engine. startCapture checks the target image and settings, builds the
 * plan, sums and output, then saves and changes the engine's frame wait, pause, sampler LOD bias
 * and sound. Only after all of that does it set mCapturing. move runs once a frame. It advances
 * the schedule, mixes sound when the world has stepped, and reads and adds the picture prepared
 * two steps before. It writes completed output frames, then sets up the camera and pause for the
 * next render. stopCapture puts the saved engine state back and finishes the file; it is called on
 * completion, on any failure, on cleanup and on destruction.
 */
#include "capture/capture_system.h"

#include <cmath>
#include <cstdio>

#include "foundation/main_system.h"
#include "platform/file_system.h"
#include "render/camera_system.h"
#include "render/render_system.h"
#include "render/shader_system.h"
#include "resource/resource_system.h"
#include "sound/sound_constants.h"
#include "sound/sound_system.h"

RK_REGISTER_CLASS(sCapture, cSystem)

namespace {

bool systemDiskSpace(const std::string& path, u64& bytes)
{
    uint64_t free = 0;
    if (!platform::freeDiskSpace(path, free))
        return false;
    bytes = free;
    return true;
}

// Replaced through setDiskSpaceProbe. Passing null there puts this system probe back.
sCapture::DiskSpaceProbe gDiskSpace = systemDiskSpace;

} // namespace

void sCapture::setDiskSpaceProbe(DiskSpaceProbe probe) { gDiskSpace = probe ? probe : systemDiskSpace; }

sCapture::sCapture()
{
    mFilePath = sResource::sInstance ? sResource::sInstance->resourceFolder() : "resource";
    if (sMain::sInstance)
        mFps = sMain::sInstance->mFps;
}

sCapture::~sCapture() { stopCapture(); }

void sCapture::cleanup() { stopCapture(); }

void sCapture::say(const std::string& text)
{
    mMessage = text;
    std::fprintf(stderr, "Capture: %s\n", text.c_str());
}

bool sCapture::fail(const std::string& why)
{
    say(why + "; nothing is captured.");
    stopCapture();
    return false;
}

bool sCapture::enoughDisk(u64 bytes)
{
    const std::string folder = platform::resolvePath(mFilePath.c_str());
    u64 free = 0;
    if (!gDiskSpace(folder, free))
        return true; // the system cannot tell: the writes themselves will
    // kDiskReserve (64 MiB) must stay free beyond the bytes asked for.
    return free >= bytes + kDiskReserve;
}

bool sCapture::startCapture()
{
    // A second start leaves the capture under way untouched.
    if (mCapturing) {
        say("a capture is already under way");
        return false;
    }
    mMessage.clear();
    mFramesWritten = 0;
    sRender* render = sRender::sInstance;
    sMain* main = sMain::sInstance;
    // Every failure before the engine is changed goes through fail. fail's stopCapture skips
    // restoreEngine because mCapturing is still false.
    if (!render || !render->device() || !main)
        return fail("there is no render system to capture from");
    if (!CaptureFrameReader::knownTarget(mTarget))
        return fail("mTarget " + std::to_string(mTarget) +
                    " names no image (2: the depth image, 3: the reduced picture, 4: the frame)");
    u32 copy = 0;
    cTrans::TextureBase* image = CaptureFrameReader::targetTexture(*render, mTarget, &copy);
    // Before the first frame has been shown, the frame target may have no texture, so the screen
    // texture stands in.
    if (!image && mTarget == CAPTURE_TARGET_FRAME)
        image = render->frameTargets().mpScreenTexture; // before the first frame was shown
    if (!image || !image->deviceTexture(copy))
        return fail("the render system has no such image yet");
    if (!CaptureAccumulator::supports(image->format()))
        return fail("the image's pixel format cannot be captured");

    CaptureSettings settings;
    settings.scaling = mScaling;
    settings.antiAliasing = mAntiAliasing;
    settings.motionBlur = mMotionBlur;
    settings.viewBlurPower = mViewBlurPower;
    settings.worldBlurPower = mWorldBlurPower;
    settings.frames = mCaptureFrame;
    std::string error;
    if (!capturePlan(settings, image->mWidth, image->mHeight, mPlan, error))
        return fail(error);
    if (!CaptureOutput::canWrite(mFormat, mPlan.outputWidth, mPlan.outputHeight, error))
        return fail(error);
    // A non-finite rate, or one outside (0, 1000], falls back to the main system's rate.
    const f32 fps = std::isfinite(mFps) && mFps > 0.0f && mFps <= 1000.0f ? mFps : main->mFps;

    // Sums and output.
    std::string tempFile;
    if (mUseTempFile) {
        const char* folder = sResource::sInstance ? sResource::sInstance->resourceFolder() : "resource";
        // Sums kept on disk are checked against free space before the accumulator is made.
        tempFile = platform::resolvePath((std::string(folder) + "\\acctemp.bin").c_str());
        if (!enoughDisk(CaptureAccumulator::bytesFor(mPlan)))
            return fail("the disk has no room for the sums of " +
                        std::to_string(CaptureAccumulator::bytesFor(mPlan) >> 20) + " MiB");
    }
    if (!mAccumulator.make(mPlan, tempFile, error))
        return fail(error);
    mRowScratch.assign(size_t(mPlan.outputWidth) * 4, 0);
    sSoundN* sound = sSoundN::sInstance;
    const u32 soundChannels = sound ? sound->outputChannels() : 0;
    const std::string folder = mFilePath.c_str();
    const u32 index = CaptureOutput::firstFreeIndex(folder, mFileName.c_str(), mFormat);
    if (!mOutput.open(folder, mFileName.c_str(), index, mFormat, mPlan.outputWidth, mPlan.outputHeight, fps,
                      soundChannels, error))
        return fail(error);
    mOutputFile = mOutput.fileName().c_str();

    // The engine at a fixed step, the world standing still until the first render.
    mSaved.frameWait = main->frameWait();
    mSaved.pause = main->mPause;
    main->setFrameWait(true);
    main->mDeltaTime = 1.0f;
    main->mPause = true;
    main->resetTimer();
    if (sShader* shaders = sShader::sInstance) {
        const u32 count = shaders->samplerStateCount();
        mSaved.lodBias.resize(count);
        // Every sampler's bias is saved, but a bias is set only for enlarging scalings, where the
        // plan's bias is nonzero.
        for (u32 i = 0; i < count; ++i) {
            mSaved.lodBias[i] = shaders->samplerState(i).mipLodBias();
            if (mPlan.lodBias != 0.0f)
                shaders->samplerState(i).setMipLodBias(mPlan.lodBias);
        }
    }
    if (sound && mOutput.soundOutput()) {
        sound->divertOutput(mOutput.soundOutput());
        // Every render runs the sound update: together they take one output frame's time.
        sound->setFixedFrameTime(1000.0f / fps / f32(mPlan.renders));
        mSoundDiverted = true;
    }
    mSoundBlocks = 0;
    mpSchedule = std::make_unique<CaptureSchedule>(mPlan);
    mCurrentFrame = mpSchedule->counter();
    // Set only after every step that can fail, so restoreEngine never runs for a start that did
    // not happen.
    mCapturing = true;
    mFps = fps;
    std::fprintf(stderr, "Capture: %u frames of %u x %u (%u renders each) to %s\n", mPlan.frames, mPlan.outputWidth,
                 mPlan.outputHeight, mPlan.renders, mOutput.fileName().c_str());
    return true;
}

void sCapture::restoreEngine()
{
    if (sMain* main = sMain::sInstance) {
        main->setFrameWait(mSaved.frameWait);
        main->mDeltaTime = 1.0f;
        main->resetTimer();
        main->mPause = mSaved.pause;
    }
    // Restores only the samplers that were both saved and still exist.
    if (sShader* shaders = sShader::sInstance)
        for (u32 i = 0; i < mSaved.lodBias.size() && i < shaders->samplerStateCount(); ++i)
            shaders->samplerState(i).setMipLodBias(mSaved.lodBias[i]);
    mSaved.lodBias.clear();
    if (sCamera* cameras = sCamera::sInstance) {
        cameras->setSubPixelOffset(0.0f, 0.0f);
        cameras->setCaptureBlur(0.0f, 0.0f);
    }
    if (mSoundDiverted) {
        if (sSoundN* sound = sSoundN::sInstance) {
            sound->divertOutput(nullptr);
            sound->setFixedFrameTime(0.0f);
        }
        mSoundDiverted = false;
    }
}

void sCapture::stopCapture()
{
    const bool wasCapturing = mCapturing;
    // Cleared before anything else, so a second call (cleanup, destructor, fail) does not restore
    // the engine twice.
    mCapturing = false;
    if (wasCapturing)
        restoreEngine();
    std::string error;
    // A close error is reported only when no earlier reason was recorded, so the first cause is
    // the one kept.
    if (mOutput.isOpen() && !mOutput.close(error) && mMessage.empty())
        say("finishing " + mOutput.fileName() + " failed: " + error);
    mAccumulator.release();
    mReader.release();
    mpSchedule.reset();
    mRowScratch.clear();
    mRowScratch.shrink_to_fit();
    // The summary appears only when the capture ended without another message.
    if (wasCapturing && mMessage.empty())
        say("wrote " + std::to_string(mFramesWritten) + " frames to " + std::string(mOutputFile.c_str()));
}

void sCapture::prepare(const CaptureRender& render)
{
    if (sCamera* cameras = sCamera::sInstance) {
        // The camera is shifted by the negated offset, which brings the render's sample onto the
        // pixel's sample point.
        cameras->setSubPixelOffset(render.shiftX(), render.shiftY());
        cameras->setCaptureBlur(render.viewBlur, render.worldBlur);
    }
    if (sMain* main = sMain::sInstance)
        main->mPause = !render.worldMoves;
}

bool sCapture::readAndAdd(const CaptureRender& render)
{
    std::string error;
    sRender* renderer = sRender::sInstance;
    if (!renderer || !mReader.read(*renderer, mTarget, error)) {
        say(error.empty() ? "the render system went away" : error);
        return false;
    }
    // The plan and sums were sized for the source at start. A picture of another size or format
    // cannot be added.
    if (mReader.width() != mPlan.sourceWidth || mReader.height() != mPlan.sourceHeight ||
        !CaptureAccumulator::supports(mReader.format())) {
        say("the picture changed its size or format while capturing");
        return false;
    }
    if (!mAccumulator.add(mReader.pixels(), mReader.pitch(), mReader.format(), render.cellX, render.cellY, error)) {
        say(error);
        return false;
    }
    return true;
}

bool sCapture::writeOutputFrame(u32 frame)
{
    // Each frame needs room for its largest size plus the reserve. Otherwise the capture stops
    // with the file kept.
    if (!enoughDisk(mOutput.frameBytesBound())) {
        say("the disk is nearly full: the capture stops after " + std::to_string(mFramesWritten) + " frames; " +
            mOutput.fileName() + " keeps them");
        return false;
    }
    std::string error;
    // Rows are resolved from the sums only as writeFrame asks for them.
    const bool ok = mOutput.writeFrame(
        frame, [this](u32 y, u8* bgra, std::string& why) { return mAccumulator.resolveRow(y, bgra, why); }, error);
    // Sums are cleared even after a failed write, so each output frame starts from zero.
    mAccumulator.clear();
    if (!ok) {
        say("writing frame " + std::to_string(frame) + " failed (" + error + "); the capture stops after " +
            std::to_string(mFramesWritten) + " frames");
        return false;
    }
    ++mFramesWritten;
    return true;
}

void sCapture::renderSound(u32 worldStep)
{
    sSoundN* sound = sSoundN::sInstance;
    if (!mSoundDiverted || !sound)
        return;
    // The blocks of one output frame's time, the fractions carried so the total never drifts.
    const f64 blocksPerSecond = f64(snd::kSampleRate) / f64(snd::kBlockFrames);
    // due is the cumulative, rounded block count after worldStep + 1 output frames, and only the
    // difference is rendered. At 1.5 blocks a frame, frames give due 2, 3, 5, rendering 2, 1, 2.
    const u64 due = u64(std::llround(f64(worldStep + 1) * blocksPerSecond / f64(mFps)));
    if (due > mSoundBlocks) {
        sound->renderBlocks(u32(due - mSoundBlocks));
        mSoundBlocks = due;
    }
}

void sCapture::move()
{
    if (!mCapturing || !mpSchedule)
        return;
    const CaptureSchedule::Step step = mpSchedule->advance();
    mCurrentFrame = mpSchedule->counter();
    if (step.worldStep >= 0)
        renderSound(u32(step.worldStep));
    if (step.accumulate) {
        // The picture read now was prepared two steps ago.
        const CaptureRender& made = mPrepared[u64(mpSchedule->counter() - 3) % 3];
        // Reading comes before writing, so the frame's last render is in the sums when it is
        // written. Either failure ends the capture.
        if (!readAndAdd(made) || (step.writeFrame && !writeOutputFrame(step.outputFrame))) {
            stopCapture();
            return;
        }
    }
    if (std::string soundError = mOutput.takeSoundError(); !soundError.empty()) {
        say("writing the sound failed (" + soundError + "); the capture stops after " + std::to_string(mFramesWritten) +
            " frames");
        stopCapture();
        return;
    }
    if (step.prepare) {
        // Stored at c mod 3, where the read two steps later will look for it.
        mPrepared[u64(mpSchedule->counter() - 1) % 3] = step.next;
        prepare(step.next);
    }
    // Pause is given back one step before the capture finishes.
    if (step.restorePause)
        if (sMain* main = sMain::sInstance)
            main->mPause = mSaved.pause;
    if (step.finished)
        stopCapture();
}
