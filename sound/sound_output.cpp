/*
 * Sends mixed 16-bit interleaved frames either to the platform audio device or to a PCM WAV file.
 * DeviceSoundOutput forwards each call to a platform::AudioOutput it owns. WaveFileOutput appends
 * samples with fwrite and keeps the sizes in the 44-byte RIFF header current by seeking back to
 * offset 0 and then returning to the write position. Both are built only through their static
 * factories, which return null and fill the error string on failure.
 */
#include "sound/sound_output.h"

#include <cerrno>
#include <cstring>

#include "platform/audio_output.h"
#include "sound/sound_constants.h"

DeviceSoundOutput::DeviceSoundOutput() : mpDevice(std::make_unique<platform::AudioOutput>()) {}

DeviceSoundOutput::~DeviceSoundOutput() = default;

std::unique_ptr<DeviceSoundOutput> DeviceSoundOutput::open(u32 wantedChannels, std::string& error)
{
    std::unique_ptr<DeviceSoundOutput> output(new DeviceSoundOutput);
    if (!output->mpDevice->open(int(snd::kSampleRate), int(wantedChannels), error))
        return nullptr;
    return output;
}

u32 DeviceSoundOutput::channels() const { return u32(mpDevice->channels()); }

u32 DeviceSoundOutput::queuedFrames() const { return mpDevice->queuedFrames(); }

bool DeviceSoundOutput::write(const s16* frames, u32 frameCount)
{
    // A lost device refuses the block before anything is queued, so the mixer sees false and goes
    // on without this output.
    return !mpDevice->lost() && mpDevice->queue(frames, frameCount);
}

const char* DeviceSoundOutput::driverName() const { return mpDevice->driverName().c_str(); }

const char* DeviceSoundOutput::deviceName() const { return mpDevice->deviceName().c_str(); }

std::unique_ptr<WaveFileOutput> WaveFileOutput::create(const std::string& path, u32 channels, std::string& error)
{
    std::unique_ptr<WaveFileOutput> output(new WaveFileOutput);
    output->mPath = path;
    output->mChannels = channels;
    output->mpFile = std::fopen(path.c_str(), "wb");
    if (!output->mpFile) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    // If the header cannot be written, the discarded unique_ptr still owns the open file, and the
    // destructor closes it.
    if (!output->writeHeader()) {
        error = "cannot write " + path;
        return nullptr;
    }
    return output;
}

WaveFileOutput::~WaveFileOutput()
{
    if (!mpFile)
        return;
    // Puts the final frame count into the header before the file closes.
    writeHeader();
    std::fclose(mpFile);
}

bool WaveFileOutput::writeHeader()
{
    auto put32 = [](u8* p, u32 v) {
        for (int i = 0; i < 4; ++i)
            p[i] = u8(v >> (8 * i));
    };
    const u64 dataBytes64 = mFrames * mChannels * 2;
    // Caps the data size so that the RIFF size, 36 + dataBytes, still fits in 32 bits; past the
    // cap the header's sizes stop growing.
    const u32 dataBytes = dataBytes64 > 0xFFFFFFF0u - 36 ? 0xFFFFFFF0u - 36 : u32(dataBytes64);
    u8 h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0};
    put32(h + 4, 36 + dataBytes);
    h[22] = u8(mChannels);
    put32(h + 24, snd::kSampleRate);
    put32(h + 28, snd::kSampleRate * mChannels * 2);
    h[32] = u8(mChannels * 2);
    h[34] = 16;
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, dataBytes);
    const long at = std::ftell(mpFile);
    // The header is rewritten in place at offset 0. The old position is restored only when data
    // already follows the header, because right after creation the write itself leaves the file at
    // byte 44.
    bool ok = std::fseek(mpFile, 0, SEEK_SET) == 0 && std::fwrite(h, sizeof h, 1, mpFile) == 1;
    if (at > long(sizeof h))
        ok = std::fseek(mpFile, at, SEEK_SET) == 0 && ok;
    std::fflush(mpFile);
    mFramesAtHeader = mFrames;
    return ok;
}

bool WaveFileOutput::write(const s16* frames, u32 frameCount)
{
    if (!mpFile)
        return false;
    // Samples are little-endian in the file, as they are in memory here.
    if (std::fwrite(frames, sizeof(s16) * mChannels, frameCount, mpFile) != frameCount)
        return false;
    mFrames += frameCount;
    // The header is refreshed once kSampleRate frames (a second of audio) have been written since
    // the last refresh; a failed refresh is reported as a failed write.
    if (mFrames - mFramesAtHeader >= snd::kSampleRate)
        return writeHeader();
    return true;
}
