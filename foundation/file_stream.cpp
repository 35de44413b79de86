/*
 * Forwards stream calls to an RkFile pointer that the caller owns. With no file set, or when the
 * file refuses an operation, each call answers 0 or does nothing. The stream's seek origins are
 * mapped onto the file's own origins.
 */
#include "foundation/file_stream.h"

RK_REGISTER_CLASS(RkFileStream, RkStream)

void RkFileStream::close()
{
    if (mpFile)
        mpFile->close();
    // Cleared after closing, so every later call takes the no-file path and returns 0 instead of
    // touching a closed file.
    mpFile = nullptr;
}

size_t RkFileStream::read(void* buffer, size_t count) { return isReadable() ? mpFile->read(buffer, count) : 0; }

size_t RkFileStream::readAsync(void* buffer, size_t count)
{
    return isReadable() ? mpFile->readAsync(buffer, count) : 0;
}

void RkFileStream::wait()
{
    if (mpFile)
        mpFile->wait();
}

size_t RkFileStream::write(const void* buffer, size_t count) { return isWritable() ? mpFile->write(buffer, count) : 0; }

u64 RkFileStream::seek(s64 offset, int origin)
{
    if (!mpFile)
        return 0;
    // Each stream origin picks the matching RkFile origin. Any other value returns 0 without
    // calling the file, so its position is left as it was.
    switch (origin) {
    case kFromStart: return mpFile->seek(offset, RkFile::kFileStart);
    case kFromCurrent: return mpFile->seek(offset, RkFile::kFileCurrent);
    case kFromEnd: return mpFile->seek(offset, RkFile::kFileEnd);
    default: return 0;
    }
}
