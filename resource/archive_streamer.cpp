/*
 * Runs the parallel load of a packed archive. On the loader thread, run makes or finds a resource
 * for each record. It then reads the data area into a ring chunk by chunk, while workers claim
 * entries in record order and inflate them out of the ring through sResource::DecompressStream.
 * mLock guards all shared state: the entries, the read position, the consumption end, the claim
 * cursor and the cancel flag. mArrived wakes workers when data arrives or loading ends, and mFreed
 * wakes the reader when a worker consumes data or finishes an entry. Read-ahead is held below the
 * ring size minus the reserve. Each worker runs one pass per start event and sets its done event
 * afterwards.
 */
#include "resource/archive_streamer.h"

#include <algorithm>
#include <cstdio>

RK_REGISTER_CLASS(sResource::DecompressStream, RkStream)

ArchiveStreamer::ArchiveStreamer(sResource& owner, u32 workers) : mOwner(owner), mRing(new u8[arc::kRingSize])
{
    for (u32 i = 0; i < workers; ++i) {
        mWorkers.push_back(std::make_unique<Worker>());
        char name[24];
        std::snprintf(name, sizeof name, "Inflate%u", i + 1);
        // Worker threads are named Inflate1, Inflate2, and so on.
        mWorkers.back()->thread.start(name, [this, i] { workerMain(i); });
    }
}

ArchiveStreamer::~ArchiveStreamer()
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        mStop = true;
        mCancelled = true;
    }
    mArrived.notify_all();
    mFreed.notify_all();
    for (auto& worker : mWorkers) {
        // Each worker wakes, sees mStop, and returns, so the join completes.
        worker->start.set();
        worker->thread.join();
    }
}

void ArchiveStreamer::cancel()
{
    // The archive is marked cancelled before this: taking the lock orders that with the
    // reader's look at it, so the reader either sees it or is waiting and wakes now.
    std::lock_guard<std::mutex> lock(mLock);
    mFreed.notify_all();
}

bool ArchiveStreamer::issueRead(RkStream& stream)
{
    u64 length = std::min<u64>(arc::kChunkSize, mDataLength - mReadPosition);
    // kRingSize is a multiple of kChunkSize, and mReadPosition only moves by whole chunks, so a
    // read never runs past the end of the ring.
    return stream.readAsync(mRing.get() + mReadPosition % arc::kRingSize, size_t(length)) > 0;
}

bool ArchiveStreamer::advanceLocked(bool& failed)
{
    // Starting at the last finished entry keeps the loop running once every entry is done, so
    // mConsumptionEnd is still set from the last entry.
    u32 i = mFirstNotDone > 0 ? mFirstNotDone - 1 : 0;
    for (; i < mEntries.size(); ++i) {
        const Entry& e = mEntries[i];
        // This ends at the first unfinished entry: at offset 0x30000 with 0x8000 consumed, it is
        // 0x38000.
        mConsumptionEnd = e.offset + e.consumed;
        if (!e.done)
            break;
        if (i >= mFirstNotDone) {
            mFirstNotDone = i + 1;
            // Each entry's failure is looked at once, as mFirstNotDone moves past it.
            if (e.made && (e.resource->state() & cResource::STATE_FAILED))
                failed = true;
        }
    }
    return mFirstNotDone == mEntries.size();
}

bool ArchiveStreamer::run(rArchive& archive, RkStream& stream, const std::vector<arc::Record>& records,
                          std::vector<cResource*>& resources, std::string& error)
{
    // Offsets are made relative to the first entry, so ring position 0 is firstOffset in the file.
    const u64 firstOffset = records.empty() ? 0 : records.front().offset;
    const u64 fileLength = stream.getSize();
    std::vector<Entry> entries;
    entries.reserve(records.size()); // grows with the archive: no limit on the record count
    for (size_t i = 0; i < records.size(); ++i) {
        const arc::Record& r = records[i];
        bool made = false;
        cResource* resource = mOwner.archivePlaceholder(RkClassInfo::findClassById(r.classId), r.path,
                                                        archive.entryQuality(r.qualityOffset), r.inflatedSize, made);
        if (!resource) {
            for (const Entry& e : entries)
                if (e.made) // a requester may have found it and wait for its load
                    e.resource->addState(cResource::STATE_FAILED);
            error = std::string("entry ") + r.path + " could not be created";
            return false;
        }
        resources[i] = resource;
        // Fields in order: resource, relative offset, size, compressed size, consumed 0, worker 0,
        // made, not done.
        entries.push_back({resource, r.offset - firstOffset, r.inflatedSize, r.compressedSize, 0, 0, made, false});
    }
    if (entries.empty())
        return true;

    {
        std::lock_guard<std::mutex> lock(mLock);
        mEntries.swap(entries);
        mReadPosition = mConsumptionEnd = 0;
        mDataLength = fileLength > firstOffset ? fileLength - firstOffset : 0;
        mNextClaim = mFirstNotDone = 0;
        mCancelled = false;
    }
    // Seeks to the first entry's data, skipping the header and records.
    stream.seek(s64(firstOffset), RkStream::kFromStart);
    for (auto& worker : mWorkers) {
        // Cleared before starting so that the wait after the loop waits for this run's pass.
        worker->done.reset();
        worker->start.set();
    }

    bool inFlight = issueRead(stream);
    bool failed = false;
    auto ringHasRoom = [&] {
        // With 0x100000 read and 0xC0000 of it unconsumed, the unconsumed span equals 0x100000 -
        // 0x40000, so there is no room.
        u64 unconsumed = mReadPosition > mConsumptionEnd ? mReadPosition - mConsumptionEnd : 0;
        return mReadPosition < mDataLength && unconsumed < arc::kRingSize - arc::kRingReserve;
    };
    for (;;) {
        if (inFlight) {
            stream.wait();
            {
                std::lock_guard<std::mutex> lock(mLock);
                // Advances by a whole chunk even after a short last read; the mDataLength check
                // stops further reads.
                mReadPosition += arc::kChunkSize;
            }
            mArrived.notify_all();
            inFlight = false;
        }

        std::unique_lock<std::mutex> lock(mLock);
        // Until the workers make room in the ring, finish, fail, or the archive is cancelled.
        bool allDone = false;
        bool cancelled = false;
        mFreed.wait(lock, [&] {
            allDone = advanceLocked(failed);
            cancelled = archive.state() & cResource::STATE_CANCELLED;
            return failed || allDone || cancelled || ringHasRoom();
        });
        // A cancel before every entry is done counts as a failure.
        if (cancelled && !allDone)
            failed = true;
        if (failed || allDone) {
            // Nobody may wait for data that will never come.
            mCancelled = true;
            lock.unlock();
            mArrived.notify_all();
            break;
        }
        // Entries whose resource already existed are marked done unread, so consumption can jump
        // ahead. From 0x40000 with the end at 0x90000, the skip is 0x50000 rounded down to
        // 0x40000, and reading resumes at the chunk holding 0x90000.
        if (mConsumptionEnd >= mReadPosition + arc::kChunkSize) { // skip data already loaded
            u64 skip = (mConsumptionEnd - mReadPosition) / arc::kChunkSize * arc::kChunkSize;
            stream.seek(s64(skip), RkStream::kFromCurrent);
            mReadPosition += skip;
        }
        if (mReadPosition < mDataLength) {
            lock.unlock();
            inFlight = issueRead(stream);
            if (!inFlight) {
                failed = true;
                error = "the archive file could not be read";
            }
        }
    }
    // mEntries must stay in place until every worker has left its pass.
    for (auto& worker : mWorkers)
        worker->done.wait();

    std::lock_guard<std::mutex> lock(mLock);
    bool complete = !failed;
    for (const Entry& e : mEntries) {
        // A made resource that never became ready is marked failed, so a requester waiting on it
        // stops waiting.
        if (e.made && !e.resource->isReady()) {
            complete = false;
            e.resource->addState(cResource::STATE_FAILED); // a waiting requester hears of it
        }
    }
    mEntries.clear();
    if (!complete && error.empty())
        error = "an entry could not be loaded";
    return complete;
}

void ArchiveStreamer::workerMain(u32 index)
{
    sResource::markResourceThread();
    Worker& self = *mWorkers[index];
    for (;;) {
        // One pass over the claimable entries per start event.
        self.start.wait();
        std::unique_lock<std::mutex> lock(mLock);
        if (mStop)
            return;
        for (;;) {
            if (mCancelled || mNextClaim >= mEntries.size())
                break;
            u32 claim = mNextClaim;
            Entry& entry = mEntries[claim];
            // Entries are claimed in order. A made entry waits until its first byte has arrived;
            // an entry that already existed reads no data and is claimed at once.
            if (entry.made && entry.offset >= mReadPosition) {
                mArrived.wait(lock); // its first bytes have not arrived yet
                continue;
            }
            ++mNextClaim;
            // Stored as index + 1, so 0 means unclaimed.
            entry.worker = index + 1;
            lock.unlock();

            cResource* resource = entry.resource;
            if (entry.made) {
                sResource::DecompressStream data(*this, claim);
                bool loaded = resource->load(data);
                // finish runs even when load failed, so the entry's last piece is counted as
                // consumed.
                loaded = data.finish() && loaded;
                resource->addState(loaded ? cResource::STATE_READY : cResource::STATE_FAILED);
                mOwner.announceFinished();
            }

            lock.lock();
            // Set to the full size so the consumption end moves past the entry even if the
            // resource stopped reading early.
            entry.consumed = entry.compressedSize;
            entry.done = true;
            mFreed.notify_one();
        }
        lock.unlock();
        self.done.set();
    }
}

sResource::DecompressStream::DecompressStream(ArchiveStreamer& streamer, u32 entry)
    : mStreamer(&streamer), mEntry(entry), mSize(streamer.mEntries[entry].size)
{
    mInflater.start();
}

sResource::DecompressStream::~DecompressStream() { finish(); }

// Hands the inflater the next piece of the entry once the reader has brought it into the ring.
bool sResource::DecompressStream::feedInput()
{
    ArchiveStreamer& s = *mStreamer;
    std::unique_lock<std::mutex> lock(s.mLock);
    ArchiveStreamer::Entry& entry = s.mEntries[mEntry];
    // The piece supplied last time counts as consumed only now, when the inflater asks for more
    // and has finished with it.
    entry.consumed += mChunkInUse;
    mChunkInUse = 0;
    s.mFreed.notify_one();
    if (entry.consumed >= entry.compressedSize)
        return false;
    u64 position = entry.offset + entry.consumed;
    u64 ringAt = position % arc::kRingSize;
    // Capped at the end of the ring so the piece is contiguous: at ringAt 0xF8000 it is at most
    // 0x8000.
    u32 length = u32(std::min<u64>({u64(entry.compressedSize - entry.consumed), arc::kChunkSize,
                                    arc::kRingSize - ringAt}));
    // Waits until the whole piece has arrived, or until loading ends.
    s.mArrived.wait(lock, [&] { return s.mReadPosition >= position + length || s.mCancelled; });
    if (s.mReadPosition < position + length)
        return false; // cancelled
    mInflater.supply(s.mRing.get() + ringAt, length);
    mChunkInUse = length;
    return true;
}

size_t sResource::DecompressStream::read(void* buffer, size_t count)
{
    if (count == 0 || mDelivered >= mSize)
        return 0;
    count = size_t(std::min<u64>(count, mSize - mDelivered));
    size_t produced = mInflater.read(buffer, count, [this] { return feedInput(); });
    mDelivered += produced;
    return produced;
}

bool sResource::DecompressStream::finish()
{
    if (!mStreamer)
        return false;
    if (mFinished)
        return !mInflater.failed();
    mFinished = true;
    bool ok = !mInflater.failed();
    if (ok && mInflater.active() && mDelivered == mSize)
        ok = mInflater.checkEnd([this] { return feedInput(); });
    mInflater.stop();
    std::lock_guard<std::mutex> lock(mStreamer->mLock);
    // Counts the final piece, which feedInput has not counted.
    mStreamer->mEntries[mEntry].consumed += mChunkInUse;
    mChunkInUse = 0;
    return ok;
}
