#pragma once
// A sound source: the sample data of one sound. It either holds its whole file in memory (it
// came out of an archive or a memory stream) or remembers its file and reads it as it plays (it
// was loaded from a loose file). The kinds: 4-bit ADPCM effects ("sew", sound_source_adpcm.h),
// decoded while mixing, and Ogg Vorbis music and ambience ("sngw", "envw",
// sound_source_ogg.h), decoded ahead by the streaming thread.
#include <memory>
#include <mutex>
#include <string>

#include "foundation/file.h"
#include "foundation/file_stream.h"
#include "resource/resource.h"
#include "sound/sound_loop.h"

class rSoundSource : public cResource {
    RK_CLASS(rSoundSource)

public:
    rSoundSource() { mAttr = ATTR_NATIVE; }
    ~rSoundSource() override;
    rSoundSource(const rSoundSource&) = delete;
    rSoundSource& operator=(const rSoundSource&) = delete;

    const char* getExtension() const override { return ""; }
    // A file stream: only the file's name and size are kept, the data stays on disk. A memory
    // stream over its caller's block: the source points at that block, which must outlive it.
    // Any other stream (an owned memory stream included) is read whole into the source's own
    // memory. Then the header is parsed.
    bool load(RkStream& stream) override;
    // Writes the data, from memory or copied from the file.
    bool save(RkStream& stream) override;
    void unload() override;
    void addProperties(RkPropertyList& list) override;

    // Where the sample data starts in the file.
    virtual u32 dataOffset() const { return 0; }
    // Parses the header into the fields below; false (with lastError()) for a bad header.
    virtual bool parseHeader() { return false; }

    // Copies up to `count` bytes from `position` of the file, from memory or from disk (opened on
    // first use; a file that cannot be opened reads as 0 bytes). Safe from any thread.
    size_t read(u64 position, size_t count, void* out);
    // A reader that will read repeatedly keeps the file open until it ends.
    void beginReading();
    void endReading();

    bool isLoaded() const { return mFileSize != 0; }
    bool inMemory() const { return mpData != nullptr; }
    const u8* data() const { return mpData; }
    const std::string& lastError() const { return mError; }
    // The frames that repeat; a stored end of -1 with a start loops to the end of the sound.
    SoundLoop loop() const;

    u32 mChannels = 0;
    u32 mFormat = 0; // bits per sample for ADPCM, 0 for Ogg Vorbis
    u32 mSampleRate = 0;
    u32 mBitRate = 0; // bits per second
    f32 mDuration = 0.0f; // seconds
    u64 mFileSize = 0;
    u64 mTotalFrames = 0;
    s64 mLoopStart = -1; // frames, -1 none
    s64 mLoopEnd = -1;   // as stored: -1 with a loop start means the end of the sound
    u64 mDataSize = 0;

protected:
    // The loop from stored points, refused (said on standard error) when it cannot play.
    void takeLoop(s64 start, s64 end, s64 minLength = 1);
    void fail(std::string why);
    // Reads the fields from an Ogg Vorbis stream (sound_source_ogg.cpp).
    bool parseOggVorbis();
    // Points at the caller's block of a whole file.
    void attachMemory(const u8* bytes, u64 size);

    std::string mError;

private:
    void releaseData();
    void closeFileLocked();

    std::recursive_mutex mReadLock;
    const u8* mpData = nullptr;
    bool mOwnsData = false;
    u64 mReadPosition = 0;
    std::string mFileName; // of a source read from disk
    std::unique_ptr<RkFile> mpFile;
    u32 mOpenCount = 0;
};
