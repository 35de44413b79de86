#pragma once
// The media reader of the movie player: demuxes and decodes a clip through FFmpeg into planar
// YUV 4:2:0 pictures (chroma planes rounded up for odd sizes) with presentation times, and its
// sound into 16-bit PCM at 48000 Hz. The clip is read from memory or from its file through our
// own calls; nothing else is ever opened.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "foundation/types.h"

class rMovie;

struct MoviePlanes {
    std::vector<u8> y, u, v; // width x height, and (width+1)/2 x (height+1)/2 each
};

class MovieReader {
public:
    // Pictures beyond these sizes are refused (16 of them are kept ahead).
    static constexpr u32 kMaxSide = 4096;
    static constexpr u64 kMaxPixels = u64(4096) * 2304;
    static constexpr u32 kSoundRate = 48000;

    struct Info {
        u32 width = 0, height = 0;
        f32 frameRate = 0.0f;
        f32 duration = 0.0f; // seconds
        bool hasSound = false;
        u32 channels = 0;    // of the sound as delivered: 1, 2 or 6
        u32 bitsPerSample = 16;
        bool bt709 = false;     // the picture's colour matrix; otherwise BT.601
        bool fullRange = false; // 0-255 luma instead of 16-235
    };
    // Full: only from nextSound(), when the pictures it set aside reach their limit.
    enum class Sample { Picture, Sound, End, Error, Full };
    // Compressed pictures nextSound() may set aside.
    static constexpr u64 kMaxSetAsideBytes = u64(64) << 20;

    MovieReader();
    ~MovieReader();
    MovieReader(const MovieReader&) = delete;
    MovieReader& operator=(const MovieReader&) = delete;

    // Opens the clip (which must stay loaded while the reader lives). `abort`, when set from any
    // thread, makes an open or a read under way give up. With `wantSound` false the sound is
    // not decoded. False, with `error`, for a clip without a usable video stream.
    bool open(const rMovie& clip, bool wantSound, const std::atomic<bool>* abort, std::string& error);
    const Info& info() const;
    static u32 chromaWidth(u32 width) { return (width + 1) / 2; }
    static u32 chromaHeight(u32 height) { return (height + 1) / 2; }

    // The next sample: a picture into `planes` (sized by the reader), or sound (interleaved
    // frames appended to `sound`), with its start and duration in microseconds from the start of
    // the clip. End when the clip has no more; Error (with `error`) when reading failed.
    Sample next(MoviePlanes& planes, std::vector<s16>& sound, s64& timeUs, s64& durationUs, std::string& error);
    // The next sound sample only: the pictures read on the way are set aside, still compressed,
    // for next(). Containers that store a second of pictures before its sound need this to keep
    // the sound going while the pictures wait. End when no sound is left to read.
    Sample nextSound(std::vector<s16>& sound, s64& timeUs, s64& durationUs, std::string& error);
    // Back to the start of the clip.
    bool rewind(std::string& error);
    void close();

private:
    // next() with `planes`, nextSound() without.
    Sample read(MoviePlanes* planes, std::vector<s16>& sound, s64& timeUs, s64& durationUs, std::string& error);

    struct State;
    std::unique_ptr<State> mState;
};
