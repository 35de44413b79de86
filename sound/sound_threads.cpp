// The mixer thread, which renders blocks when they are due, and the streaming thread, which
// decodes stream halves when asked (woken by the mixer) or every 50 ms.
#include <cstdio>

#include "sound/sound_mixer.h"
#include "sound/sound_output.h"
#include "sound/sound_system.h"

namespace {

constexpr u32 kQueueFrames = 2400; // 50 ms ahead of the device at most

} // namespace

void sSoundN::startThreads()
{
    mLastBlockTicks = mpClock->now();
    if (!mOptions.threads)
        return;
    mStopThreads.store(false, std::memory_order_release);
    mMixerThread.start("SoundMixer", [this] { mixerThreadMain(); }, true);
    mMixerThread.setPriority(platform::ThreadPriority::TimeCritical);
    mStreamingThread.start("SoundStreaming", [this] { streamingThreadMain(); }, true);
    mStreamingThread.setPriority(platform::ThreadPriority::High);
    mMixerThread.resume();
    mStreamingThread.resume();
}

void sSoundN::stopThreads()
{
    mStopThreads.store(true, std::memory_order_release);
    mStreamWake.set();
    if (mMixerThread.joinable())
        mMixerThread.join();
    if (mStreamingThread.joinable())
        mStreamingThread.join();
}

bool sSoundN::blockDue(s64 now)
{
    if (mOptions.manualPacing || mpDiverted) {
        mLastBlockTicks = now; // when the clock takes over again it starts from here
        return false;
    }
    if (mpOutput && mpOutput->isDevice() && !mOutputLost)
        return mpOutput->queuedFrames() + snd::kBlockFrames <= kQueueFrames;
    // On the clock: a block when more than 4 ms have passed since the last one's time, which then
    // moves on by 5 ms. After a long stall the clock starts again from now instead of catching up.
    const s64 frequency = mpClock->frequency();
    const s64 blockTicks = frequency * snd::kBlockMilliseconds / 1000;
    if (now - mLastBlockTicks > frequency / 10)
        mLastBlockTicks = now - blockTicks;
    if (now - mLastBlockTicks <= frequency * 4 / 1000)
        return false;
    mLastBlockTicks += blockTicks;
    return true;
}

void sSoundN::renderBlockLocked()
{
    mpMixer->render(mBlockOut);
    if (mpDiverted) {
        mpDiverted->write(mBlockOut, snd::kBlockFrames);
        return;
    }
    if (!mpOutput || mOutputLost)
        return;
    if (!mpOutput->write(mBlockOut, snd::kBlockFrames)) {
        mOutputLost = true;
        if (!mOutputFailureSaid)
            std::fprintf(stderr, "Sound: writing to %s failed; the mixer goes on without it.\n", mpOutput->deviceName());
        mOutputFailureSaid = true;
    }
}

void sSoundN::mixerPass()
{
    std::lock_guard<std::mutex> lock(mMixerLock);
    // A stall is made up for in one pass, up to the clock's own limit.
    for (u32 n = 0; n < 32 && blockDue(mpClock->now()); ++n)
        renderBlockLocked();
}

void sSoundN::mixerThreadMain()
{
    while (!mStopThreads.load(std::memory_order_acquire)) {
        mixerPass();
        mpClock->sleepMilliseconds(1);
    }
}

void sSoundN::streamingThreadMain()
{
    while (!mStopThreads.load(std::memory_order_acquire)) {
        streamingPass();
        mStreamWake.waitFor(50);
    }
}

void sSoundN::streamingPass()
{
    std::lock_guard<std::recursive_mutex> pass(mStreamingLock);
    for (u32 i = 0; i < snd::kStreamVoices; ++i) {
        std::lock_guard<std::mutex> voice(mStreamVoiceLock);
        mpMixer->streamBuffer(i).service();
    }
}

void sSoundN::divertOutput(SoundOutput* output)
{
    std::lock_guard<std::mutex> lock(mMixerLock);
    mpDiverted = output;
}

bool sSoundN::outputDiverted() const
{
    std::lock_guard<std::mutex> lock(mMixerLock);
    return mpDiverted != nullptr;
}

void sSoundN::renderBlocks(u32 count)
{
    for (u32 n = 0; n < count; ++n) {
        streamingPass(); // a half asked for in the last block is decoded before this one
        std::lock_guard<std::mutex> lock(mMixerLock);
        renderBlockLocked();
    }
}
