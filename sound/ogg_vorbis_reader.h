#pragma once
// Ogg Vorbis decoding of a sound source through the decoder library, reading the source through
// callbacks (each reader keeps its own position, so several voices can play one source).
#include <string>

#include "foundation/types.h"

class rSoundSource;
struct OggVorbis_File;

class OggVorbisReader {
public:
    // Frames one decode call delivers at most.
    static constexpr int kMaxFramesPerCall = 1024;

    OggVorbisReader();
    ~OggVorbisReader();
    OggVorbisReader(const OggVorbisReader&) = delete;
    OggVorbisReader& operator=(const OggVorbisReader&) = delete;

    // False (with the reason) when the source is not a stream the decoder accepts.
    bool open(rSoundSource& source, std::string& error);
    void close();
    bool isOpen() const { return mOpen; }

    u32 channels() const;
    u32 rate() const;
    u32 nominalBitRate() const; // 0 when the stream does not say
    s64 totalFrames();          // -1 when unknown
    f64 totalSeconds();
    // The loop points of the stream's comments, -1 where absent.
    void loopComments(s64& start, s64& end);

    // Decodes up to `frames` frames (at most kMaxFramesPerCall): `channels` pointers to planar
    // float samples, valid until the next call. 0 at the end of the stream, negative on a
    // damaged stream.
    long read(f32**& planes, int frames);
    // To an exact frame; false when the stream cannot seek there.
    bool seek(s64 frame);

private:
    static size_t readCallback(void* out, size_t size, size_t count, void* reader);
    static int seekCallback(void* reader, s64 offset, int origin);
    static int closeCallback(void* reader);
    static long tellCallback(void* reader);

    OggVorbis_File* mpFile;
    rSoundSource* mpSource = nullptr;
    u64 mPosition = 0;
    u32 mChannels = 0; // of the first link; every later one must match
    bool mOpen = false;
};
