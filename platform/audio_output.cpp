/*
 * Wraps an SDL queued audio device. open starts the audio subsystem, picks the channel count and
 * starts playback. queue and queuedFrames convert between frames and bytes. close shuts down the
 * subsystem, and the whole library once nothing else uses it.
 */
#include "platform/audio_output.h"

#include <SDL.h>

namespace platform {

bool AudioOutput::open(int rate, int channels, std::string& error)
{
    close();
    // Stops SDL from installing its own signal handlers.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    // Six channels only when the device itself has them; otherwise stereo, which every device
    // takes (the toolkit converts when it must).
    int want = 2;
    // Six channels are kept only when the default device reports at least six; any other request
    // becomes two.
    if (channels == 6) {
        SDL_AudioSpec preferred;
        char* name = nullptr;
        if (SDL_GetDefaultAudioInfo(&name, &preferred, 0) == 0 && preferred.channels >= 6)
            want = 6;
        SDL_free(name);
    }
    SDL_AudioSpec desired{};
    desired.freq = rate;
    desired.format = AUDIO_S16SYS;
    desired.channels = Uint8(want);
    desired.samples = 256;
    desired.callback = nullptr; // queued
    SDL_AudioSpec obtained{};
    mDevice = SDL_OpenAudioDevice(nullptr, 0, &desired, &obtained, 0);
    if (mDevice == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // The requested count is kept whatever obtained says, because no changes are allowed and SDL
    // converts to it.
    mChannels = want;
    const char* driver = SDL_GetCurrentAudioDriver();
    mDriver = driver ? driver : "";
    const char* device = SDL_GetAudioDeviceName(0, 0);
    mDeviceName = device ? device : "default";
    SDL_PauseAudioDevice(mDevice, 0);
    return true;
}

void AudioOutput::close()
{
    if (mDevice == 0)
        return;
    SDL_CloseAudioDevice(mDevice);
    mDevice = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) // the window may still be using the library
        SDL_Quit();
}

bool AudioOutput::queue(const int16_t* frames, uint32_t frameCount)
{
    if (mDevice == 0)
        return false;
    // Bytes are frames × channels × 2: for example, 256 stereo frames are 1024 bytes.
    return SDL_QueueAudio(mDevice, frames, frameCount * uint32_t(mChannels) * sizeof(int16_t)) == 0;
}

uint32_t AudioOutput::queuedFrames() const
{
    return mDevice ? SDL_GetQueuedAudioSize(mDevice) / (uint32_t(mChannels) * sizeof(int16_t)) : 0;
}

bool AudioOutput::lost() const { return mDevice && SDL_GetAudioDeviceStatus(mDevice) == SDL_AUDIO_STOPPED; }

} // namespace platform
