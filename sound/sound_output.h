#pragma once
// Where the mixed 16-bit blocks go: the sound device, paced by what it has queued, or a WAV file
// (paced by the mixer's clock).
#include <cstdio>
#include <memory>
#include <string>

#include "foundation/types.h"

namespace platform {
class AudioOutput;
}

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    virtual u32 channels() const = 0;
    // A device plays in real time and is fed when its queue runs low; other outputs are fed on
    // the mixer's 5 ms clock.
    virtual bool isDevice() const { return false; }
    // Frames queued and not yet played (devices).
    virtual u32 queuedFrames() const { return 0; }
    // False when the output failed (a lost device, a full disk): the mixer goes on without it.
    virtual bool write(const s16* frames, u32 frameCount) = 0;
    virtual const char* driverName() const { return ""; }
    virtual const char* deviceName() const { return ""; }
};

class DeviceSoundOutput final : public SoundOutput {
public:
    // Null, with `error`, when there is no device.
    static std::unique_ptr<DeviceSoundOutput> open(u32 wantedChannels, std::string& error);
    ~DeviceSoundOutput() override;

    u32 channels() const override;
    bool isDevice() const override { return true; }
    u32 queuedFrames() const override;
    bool write(const s16* frames, u32 frameCount) override;
    const char* driverName() const override;
    const char* deviceName() const override;

private:
    DeviceSoundOutput();
    std::unique_ptr<platform::AudioOutput> mpDevice;
};

// A 16-bit PCM WAV file at 48 kHz. The header's sizes are brought up to date every second and
// when the file closes, so what was written can be played even if the program stops on the way.
class WaveFileOutput final : public SoundOutput {
public:
    // Null, with `error`, when the file cannot be created.
    static std::unique_ptr<WaveFileOutput> create(const std::string& path, u32 channels, std::string& error);
    ~WaveFileOutput() override;

    u32 channels() const override { return mChannels; }
    bool write(const s16* frames, u32 frameCount) override;
    const char* driverName() const override { return "wave file"; }
    const char* deviceName() const override { return mPath.c_str(); }
    u64 framesWritten() const { return mFrames; }

private:
    WaveFileOutput() = default;
    bool writeHeader();

    std::FILE* mpFile = nullptr;
    std::string mPath;
    u32 mChannels = 2;
    u64 mFrames = 0;
    u64 mFramesAtHeader = 0;
};
