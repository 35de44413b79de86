#pragma once
// The sound device: 16-bit PCM at a fixed rate, fed through a queue the device drains as it plays.
#include <cstdint>
#include <string>

namespace platform {

class AudioOutput {
public:
    AudioOutput() = default;
    ~AudioOutput() { close(); }
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens the default device at `rate` Hz with `channels` channels, or two when the device does
    // not offer that many. False, with `error` saying why, when there is no device (no sound
    // server, SDL_AUDIODRIVER naming none that works).
    bool open(int rate, int channels, std::string& error);
    void close();
    bool isOpen() const { return mDevice != 0; }
    int channels() const { return mChannels; }
    // The toolkit's driver and the device's name.
    const std::string& driverName() const { return mDriver; }
    const std::string& deviceName() const { return mDeviceName; }

    // Appends interleaved frames to the queue; false when the device refused them (it is lost).
    bool queue(const int16_t* frames, uint32_t frameCount);
    // Frames waiting in the queue.
    uint32_t queuedFrames() const;
    // Whether the device has stopped (unplugged, the server gone).
    bool lost() const;

private:
    uint32_t mDevice = 0;
    int mChannels = 2;
    std::string mDriver, mDeviceName;
};

} // namespace platform
