/*
 * Loads an rMovie from a stream in one of three ways. A file stream keeps only its file's path, a
 * memory stream that does not own its block lends that block, and any other stream is read whole
 * into mOwned, up to kMaxInMemory bytes. save() writes the bytes back from memory or copies the
 * file in 1 MiB chunks.
 */
#include "capture/movie_resource.h"

#include <cstdio>

#include "foundation/binary_view.h"
#include "foundation/file.h"
#include "foundation/file_stream.h"
#include "foundation/memory_stream.h"

RK_REGISTER_CLASS(rMovie, cResource)

void rMovie::unload()
{
    mOwned.clear();
    mOwned.shrink_to_fit();
    mpData = nullptr;
    mClipSize = 0;
    mFileName.clear();
}

bool rMovie::load(RkStream& stream)
{
    // Each load starts from nothing, so a failed load leaves no clip behind.
    unload();
    mError.clear();
    const u64 size = stream.getSize();
    if (size == 0) {
        mError = "the file is empty";
    } else if (RkFileStream* file = rkCast<RkFileStream>(&stream); file && file->file()) {
        mFileName = file->file()->path();
        mClipSize = size;
    } else if (RkMemoryStream* memory = rkCast<RkMemoryStream>(&stream);
               memory && memory->data() && !(memory->mode() & RkMemoryStream::MODE_OWNED)) {
        mpData = memory->data(); // the caller's block, which outlives the clip
        mClipSize = size;
    } else if (rkReadWholeStream(stream, kMaxInMemory, mOwned, mError)) {
        mpData = mOwned.data();
        mClipSize = mOwned.size();
    }
    // Every branch that left mError set ends here: logged, unloaded and reported as false.
    if (!mError.empty()) {
        std::fprintf(stderr, "Movie %s: %s\n", mPath[0] ? mPath : "", mError.c_str());
        unload();
        return false;
    }
    return true;
}

bool rMovie::save(RkStream& stream)
{
    if (mpData)
        return stream.write(mpData, size_t(mClipSize)) == mClipSize;
    if (mFileName.empty())
        return false;
    RkFile file;
    if (!file.tryOpen(mFileName.c_str(), RkFile::MODE_READ))
        return false;
    std::vector<u8> buffer(1 << 20);
    for (;;) {
        const size_t n = file.read(buffer.data(), buffer.size());
        // A zero read ends the copy as success.
        if (n == 0)
            return true;
        if (stream.write(buffer.data(), n) != n)
            return false;
    }
}
