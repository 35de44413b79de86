#pragma once
// A captured video through FFmpeg's encoders and muxers: AVI with the lossless FFV1 codec and
// PCM sound (past 1 GiB the muxer goes on in OpenDML form), MP4 with H.264 and AAC (fragmented,
// so a file cut short still plays), or WebM with VP9 and Opus. The file is written through our
// own file calls, never opened by FFmpeg by name.
#include <memory>
#include <string>
#include <vector>

#include "capture/capture_image_writer.h"

enum class CaptureContainer { Avi, Mp4, WebM };

class CaptureVideoWriter {
public:
    struct Setup {
        CaptureContainer container = CaptureContainer::Avi;
        u32 width = 0, height = 0;
        f32 fps = 30.0f;
        u32 audioChannels = 0; // 0: no sound; 1, 2 or 6 channels of 16-bit PCM at 48000 Hz
    };
    static constexpr u32 kAudioRate = 48000;

    CaptureVideoWriter();
    ~CaptureVideoWriter(); // closes an open file
    CaptureVideoWriter(const CaptureVideoWriter&) = delete;
    CaptureVideoWriter& operator=(const CaptureVideoWriter&) = delete;

    static const char* extension(CaptureContainer container);
    // Whether this machine's FFmpeg has the encoders and muxer; `why` when not.
    static bool available(CaptureContainer container, std::string& why);

    // Creates `path` (a native path) and writes the header. False, with `error`, when the file,
    // an encoder or the muxer cannot be had (nothing is left behind).
    bool open(const std::string& path, const Setup& setup, std::string& error);
    // The same into `bytes` instead of a file (the content builder's movies).
    bool openInMemory(std::vector<u8>* bytes, const Setup& setup, std::string& error);
    bool isOpen() const;
    // The next picture, rows from the top (blue, green, red, alpha; alpha is not kept).
    bool writeFrame(const CaptureRowSource& rows, std::string& error);
    // Interleaved 16-bit frames of the set channel count.
    bool writeAudio(const s16* frames, u32 count, std::string& error);
    // Flushes the encoders and writes the index. The file is kept whatever happens.
    bool close(std::string& error);

    u64 framesWritten() const;
    u64 audioFramesWritten() const;
    u64 fileBytes() const;

private:
    bool open(const std::string& path, const Setup& setup, std::string& error, std::vector<u8>* bytes);

    struct State;
    std::unique_ptr<State> mState;
};
