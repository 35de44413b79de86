/*
 * Holds one sound's file bytes in one of three ways: a block it allocated itself, a block borrowed
 * from its caller, or only a file name whose bytes are read from disk when asked. load picks the
 * storage from the stream's type and then calls the subclass's parseHeader, and any failure
 * unloads everything again. read is the one path to the bytes, and mReadLock guards it against
 * reads from other threads. beginReading and endReading count readers so that the disk file stays
 * open between their reads; with no reader counted, each read closes the file again.
 */
#include "sound/sound_source.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/category.h"
#include "foundation/memory_stream.h"
#include "foundation/property.h"

RK_REGISTER_CLASS(rSoundSource, cResource)

rSoundSource::~rSoundSource() { unload(); }

// Frees only a block this source allocated (mOwnsData); a block borrowed through attachMemory or a
// memory stream is just forgotten and stays the caller's.
void rSoundSource::releaseData()
{
    if (mOwnsData)
        rkFreeAnywhere(const_cast<u8*>(mpData));
    mpData = nullptr;
    mOwnsData = false;
}

// Expects mReadLock to be held by the caller; it does not lock.
void rSoundSource::closeFileLocked()
{
    if (mpFile)
        mpFile->close();
    mpFile.reset();
}

// Zeroing the open count means a reader that calls endReading after an unload finds 0 and does
// nothing, because endReading checks for 0 before it decrements.
void rSoundSource::unload()
{
    std::lock_guard<std::recursive_mutex> lock(mReadLock);
    releaseData();
    closeFileLocked();
    mOpenCount = 0;
    mFileName.clear();
    mFileSize = mDataSize = mTotalFrames = 0;
    mReadPosition = 0;
}

// An empty path (mPath[0] == 0) falls back to the class name so the message still names something.
void rSoundSource::fail(std::string why)
{
    mError = std::move(why);
    std::fprintf(stderr, "Sound source %s: %s\n", mPath[0] ? mPath : className(), mError.c_str());
}

// soundLoopFrom checks the stored points against the sound's length; a refusal is printed but the
// source still loads and plays once.
void rSoundSource::takeLoop(s64 start, s64 end, s64 minLength)
{
    std::string refusal;
    const SoundLoop loop = soundLoopFrom(start, end, s64(mTotalFrames), refusal, minLength);
    if (!refusal.empty())
        std::fprintf(stderr, "Sound source %s: %s; it plays once.\n", mPath[0] ? mPath : className(), refusal.c_str());
    mLoopStart = loop.start;
    // An accepted loop whose stored end was -1 keeps -1, so loop() maps it to the sound's end
    // later. Example: start 44100, end -1, 96000 frames stores 44100 and -1, and loop() returns
    // 44100..96000.
    mLoopEnd = loop.loops() && end == -1 ? -1 : loop.end;
}

// A start below 0 means no loop and gives an empty SoundLoop; a stored end of -1 becomes
// mTotalFrames.
SoundLoop rSoundSource::loop() const
{
    if (mLoopStart < 0)
        return {};
    return {mLoopStart, mLoopEnd < 0 ? s64(mTotalFrames) : mLoopEnd};
}

// releaseData leaves mOwnsData false, so this borrowed block is never freed by the source.
void rSoundSource::attachMemory(const u8* bytes, u64 size)
{
    std::lock_guard<std::recursive_mutex> lock(mReadLock);
    releaseData();
    closeFileLocked();
    mFileName.clear();
    mpData = bytes;
    mFileSize = size;
}

bool rSoundSource::load(RkStream& stream)
{
    // Starts from an empty source, so a source that is loaded a second time drops its old data or
    // file first.
    unload();
    mError.clear();
    const u64 size = stream.getSize();
    if (size == 0) {
        fail("the file is empty");
        return false;
    }
    // From a file stream only the path and size are kept; mpData stays null, so read goes to disk
    // by name even after the stream's file is closed.
    if (RkFileStream* fileStream = rkCast<RkFileStream>(&stream); fileStream && fileStream->file()) {
        mFileName = fileStream->file()->path();
        mFileSize = size;
    } else if (RkMemoryStream* memory = rkCast<RkMemoryStream>(&stream);
               memory && memory->data() && !(memory->mode() & RkMemoryStream::MODE_OWNED)) {
        // Only a memory stream that does not own its block is borrowed; an owned one falls through
        // to the copy below.
        attachMemory(memory->data(), size);
    } else {
        // Copies the stream whole into a 16-byte aligned block; read may return fewer bytes than
        // asked, so it loops until a read returns 0.
        u8* bytes = static_cast<u8*>(rkCategoryAlloc(RkCategory::Resource, size_t(size), 16));
        if (!bytes) {
            fail("no memory for " + std::to_string(size) + " bytes");
            return false;
        }
        size_t got = 0;
        while (got < size) {
            const size_t n = stream.read(bytes + got, size_t(size - got));
            if (n == 0)
                break;
            got += n;
        }
        // A stream shorter than its stated size frees the partial copy rather than keep a
        // truncated sound.
        if (got != size) {
            rkFreeAnywhere(bytes);
            fail("the stream ended after " + std::to_string(got) + " of " + std::to_string(size) + " bytes");
            return false;
        }
        mpData = bytes;
        mOwnsData = true;
        mFileSize = size;
    }
    // The base parseHeader always fails, so only subclasses load; a subclass that fails without a
    // message gets a generic one, and unload clears mFileSize so isLoaded() turns false.
    if (!parseHeader()) {
        if (mError.empty())
            fail("not a sound source");
        unload();
        return false;
    }
    return true;
}

bool rSoundSource::save(RkStream& stream)
{
    if (!isLoaded())
        return false;
    if (mpData)
        return stream.write(mpData, size_t(mFileSize)) == mFileSize;
    // A disk source is copied in 1 MiB chunks; beginReading keeps the file open across the chunks
    // instead of reopening it for each one.
    std::vector<u8> buffer(1 << 20);
    beginReading();
    u64 at = 0;
    bool ok = true;
    while (ok && at < mFileSize) {
        const size_t n = read(at, buffer.size(), buffer.data());
        // A read of 0 bytes (a file that cannot be opened, or ends early) stops the copy and makes
        // the save fail.
        ok = n > 0 && stream.write(buffer.data(), n) == n;
        at += n;
    }
    endReading();
    return ok;
}

void rSoundSource::beginReading()
{
    std::lock_guard<std::recursive_mutex> lock(mReadLock);
    ++mOpenCount;
}

void rSoundSource::endReading()
{
    std::lock_guard<std::recursive_mutex> lock(mReadLock);
    // The check for 0 keeps an extra endReading from wrapping the count; the last reader closes
    // the file.
    if (mOpenCount > 0 && --mOpenCount == 0)
        closeFileLocked();
}

size_t rSoundSource::read(u64 position, size_t count, void* out)
{
    std::lock_guard<std::recursive_mutex> lock(mReadLock);
    if (position >= mFileSize || count == 0)
        return 0;
    // Clamps to the bytes that remain: with a 1000-byte file, position 990 and count 100, 10 bytes
    // are copied.
    if (count > mFileSize - position)
        count = size_t(mFileSize - position);
    if (mpData) {
        std::memcpy(out, mpData + position, count);
        mReadPosition = position + count;
        return count;
    }
    // Neither memory nor a file name means the source is unloaded or attached without storage, so
    // nothing can be read.
    if (mFileName.empty())
        return 0;
    // The file is opened on first use; a failed open leaves mpFile empty so the next read tries
    // again.
    if (!mpFile) {
        mpFile = std::make_unique<RkFile>();
        if (!mpFile->tryOpen(mFileName.c_str(), RkFile::MODE_READ)) {
            mpFile.reset();
            return 0;
        }
        mReadPosition = 0;
    }
    // Seeks only when this position is not where the last read ended or where the file stands, so
    // sequential reads skip the seek.
    if (mReadPosition != position || mpFile->tell() != position)
        mpFile->seek(s64(position), RkFile::kFileStart);
    const size_t got = mpFile->read(out, count);
    mReadPosition = position + got;
    if (mOpenCount == 0) // nobody reads on: the file is not held open
        closeFileLocked();
    return got;
}

void rSoundSource::addProperties(RkPropertyList& list)
{
    // The base's properties come first; these follow in their own read-only "Sound" group.
    cResource::addProperties(list);
    list.addGroup("Sound");
    list.add("mChannels", RK_PT_U32, &mChannels, this, RK_PA_READONLY);
    list.add("mFormat", RK_PT_U32, &mFormat, this, RK_PA_READONLY);
    list.add("mSampleRate", RK_PT_U32, &mSampleRate, this, RK_PA_READONLY);
    list.add("mBitRate", RK_PT_U32, &mBitRate, this, RK_PA_READONLY);
    list.add("mDuration", RK_PT_F32, &mDuration, this, RK_PA_READONLY);
    list.add("mFileSize", RK_PT_U64, &mFileSize, this, RK_PA_READONLY);
    list.add("mTotalFrames", RK_PT_U64, &mTotalFrames, this, RK_PA_READONLY);
    list.add("mLoopStart", RK_PT_S64, &mLoopStart, this, RK_PA_READONLY);
    list.add("mLoopEnd", RK_PT_S64, &mLoopEnd, this, RK_PA_READONLY);
    list.add("mDataSize", RK_PT_U64, &mDataSize, this, RK_PA_READONLY);
    list.addGroupEnd();
}
