#pragma once
// Inflates one entry after another of an archive read in 128 KiB chunks through two buffers:
// while one chunk is inflated the next is read, and a chunk shared by neighbouring entries is
// read once.
#include <memory>

#include "foundation/stream.h"
#include "resource/archive.h"
#include "resource/entry_inflater.h"

class rArchive::DecompressStream : public RkStream {
    RK_CLASS(DecompressStream)

public:
    DecompressStream(); // unusable; the registry needs one
    DecompressStream(RkStream& source, u64 fileLength);
    ~DecompressStream() override;

    // Points the stream at an entry; nothing is delivered yet.
    void begin(const arc::Record& record);
    // Ends the entry. False when it did not inflate cleanly to its full size.
    bool end();

    bool isReadable() const override { return mSource != nullptr; }
    u64 getSize() const override { return mInflatedSize; }
    u64 tell() const override { return mDelivered; }
    // The bytes really produced: fewer than asked when the entry's data is damaged or short.
    size_t read(void* buffer, size_t count) override;
    bool failed() const { return mInflater.failed(); }

private:
    struct Chunk {
        u64 start = ~u64(0);
        u32 length = 0;
        bool pending = false;
    };
    int ensureChunk(u64 start);
    void prefetch(u64 start, int buffer);
    void finishPending();
    bool feedInput();

    RkStream* mSource = nullptr;
    u64 mFileLength = 0;
    std::unique_ptr<u8[]> mBuffers[2];
    Chunk mChunks[2];
    int mCurrent = -1;
    u64 mEntryOffset = 0;
    u32 mCompressedSize = 0;
    u32 mInflatedSize = 0;
    u64 mCompressedFed = 0;
    u64 mDelivered = 0;
    EntryInflater mInflater;
};
