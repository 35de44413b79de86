#pragma once
// The parallel way of loading an archive: the loader thread reads the file front to back into a
// 1 MiB ring while inflate workers each take the next entry, inflate it straight out of the
// ring and load its resource, when the archive made it (one that existed is used as it is).
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/stream.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "resource/archive.h"
#include "resource/entry_inflater.h"
#include "resource/resource_system.h"

class ArchiveStreamer {
public:
    struct Entry {
        cResource* resource;
        u64 offset; // from the start of the data area
        u32 size;
        u32 compressedSize;
        u32 consumed; // compressed bytes the inflater has finished with
        u32 worker;
        bool made; // by this archive; one found in the table is used as it is, never loaded
        bool done;
    };

    ArchiveStreamer(sResource& owner, u32 workers);
    ~ArchiveStreamer(); // stops the workers

    // Wakes a run that waits for the workers, so that it sees its archive cancelled.
    void cancel();

    // Runs on the loader thread. `resources` receives a reference per record.
    bool run(rArchive& archive, RkStream& stream, const std::vector<arc::Record>& records,
             std::vector<cResource*>& resources, std::string& error);
    u32 workerCount() const { return u32(mWorkers.size()); }

private:
    friend class sResource::DecompressStream;
    struct Worker {
        platform::Thread thread;
        platform::AutoResetEvent start;
        platform::AutoResetEvent done;
    };

    void workerMain(u32 index);
    // Reads the next chunk into the ring when there is room; false when it did not.
    bool issueRead(RkStream& stream);
    // Called with mLock held: moves past finished entries and reports a failed one.
    bool advanceLocked(bool& failed);

    sResource& mOwner;
    std::vector<std::unique_ptr<Worker>> mWorkers;
    bool mStop = false;

    std::mutex mLock;
    // The two sides of the ring: the reader brought data in (or loading ends), and a worker
    // moved on (consumed data, finished an entry).
    std::condition_variable mArrived;
    std::condition_variable mFreed;
    std::unique_ptr<u8[]> mRing;
    std::vector<Entry> mEntries;
    u64 mReadPosition = 0;   // bytes of the data area that have arrived in the ring
    u64 mConsumptionEnd = 0; // nothing before this is needed any more
    u64 mDataLength = 0;
    u32 mNextClaim = 0;
    u32 mFirstNotDone = 0;
    bool mCancelled = false;
};

// A read-only stream over one entry, inflated out of the ring.
class sResource::DecompressStream : public RkStream {
    RK_CLASS(DecompressStream)

public:
    DecompressStream() = default; // unusable; the registry needs one
    DecompressStream(ArchiveStreamer& streamer, u32 entry);
    ~DecompressStream() override;

    bool isReadable() const override { return mStreamer != nullptr; }
    u64 getSize() const override { return mSize; }
    u64 tell() const override { return mDelivered; }
    size_t read(void* buffer, size_t count) override;
    // True when the entry inflated without error to its full size.
    bool finish();

private:
    bool feedInput();

    ArchiveStreamer* mStreamer = nullptr;
    u32 mEntry = 0;
    u32 mSize = 0;
    u64 mDelivered = 0;
    u32 mChunkInUse = 0;
    EntryInflater mInflater;
    bool mFinished = false;
};
