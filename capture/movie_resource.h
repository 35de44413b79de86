#pragma once
// A movie clip ("<path>.movie" in the native folder): any file FFmpeg reads (Matroska, WebM, MP4,
// AVI, ...). Out of an archive or a memory stream it holds its bytes; as a loose file it keeps
// only the file's name and each player reads the file itself.
#include <string>
#include <vector>

#include "resource/resource.h"

class rMovie : public cResource {
    RK_CLASS(rMovie)

public:
    // Larger clips are read from their file rather than held in memory.
    static constexpr u64 kMaxInMemory = u64(1) << 30;

    rMovie() { mAttr = ATTR_NATIVE; }
    const char* getExtension() const override { return "movie"; }
    bool load(RkStream& stream) override;
    bool save(RkStream& stream) override;
    void unload() override;

    // The clip in memory (null when it is read from its file), its size, and the file's engine
    // path (empty for a clip in memory).
    const u8* data() const { return mpData; }
    u64 size() const { return mClipSize; }
    const std::string& fileName() const { return mFileName; }
    const std::string& lastError() const { return mError; }

private:
    std::vector<u8> mOwned;
    const u8* mpData = nullptr;
    u64 mClipSize = 0;
    std::string mFileName;
    std::string mError;
};
