/*
 * ADPCM sources in the fwse format, which load either from a whole file (in memory or on disk) or
 * from a header and sample data kept elsewhere. parseHeader reads the header bytes through
 * rSoundSource::read, so it works the same from memory and from disk; parseFwse then fills the
 * shared fields from those bytes. mpSampleData points past the header only when the data sits in
 * memory; attach sets it to the caller's data directly.
 */
#include "sound/sound_source_adpcm.h"

#include <cstdio>
#include <cstring>

#include "foundation/binary_view.h"

RK_REGISTER_CLASS(rSoundSourceADPCM, rSoundSource)
RK_REGISTER_CLASS(rSoundSourceSE, rSoundSourceADPCM)
RK_REGISTER_CLASS(rSoundSourceSEInterMediate, rSoundSourceSE)

void rSoundSourceADPCM::unload()
{
    // Cleared before the base releases the data it points into.
    mpSampleData = nullptr;
    rSoundSource::unload();
}

bool rSoundSourceADPCM::parseHeader()
{
    mpSampleData = nullptr;
    // A file shorter than the header passes only what it has, and fwse::parseHeader, given that
    // size, refuses it.
    const size_t want = mFileSize >= sizeof mHeaderBytes ? sizeof mHeaderBytes : size_t(mFileSize);
    if (read(0, want, mHeaderBytes) != want) {
        fail("its header cannot be read");
        return false;
    }
    if (!parseFwse(want))
        return false;
    // From disk data() is null, so sampleData() stays null and samples must be fetched through
    // read.
    if (data())
        mpSampleData = data() + mHeader.dataOffset;
    return true;
}

bool rSoundSourceADPCM::parseFwse(size_t headerBytes)
{
    std::string error, loopWarning;
    // A loop warning still loads the sound; the loop fields below are whatever mHeader holds after
    // the parse.
    if (!fwse::parseHeader(mHeaderBytes, headerBytes, mFileSize, mHeader, error, loopWarning)) {
        fail(error);
        return false;
    }
    if (!loopWarning.empty())
        std::fprintf(stderr, "Sound source %s: %s; it plays once.\n", mPath[0] ? mPath : className(),
                     loopWarning.c_str());
    mChannels = mHeader.channels;
    mFormat = mHeader.bits;
    mSampleRate = mHeader.rate;
    // Bits per second: 44100 Hz, 4 bits and 2 channels give 352800.
    mBitRate = mHeader.rate * mHeader.bits * mHeader.channels;
    mTotalFrames = mHeader.frames;
    mDuration = f32(f64(mHeader.frames) / mHeader.rate);
    mDataSize = mFileSize - mHeader.dataOffset;
    mLoopStart = mHeader.loopStart;
    mLoopEnd = mHeader.loopEnd;
    return true;
}

bool rSoundSourceADPCM::attach(const u8 (&header)[fwse::kHeaderSize], const u8* sampleData, u64 dataSize)
{
    unload();
    mError.clear();
    std::memcpy(mHeaderBytes, header, sizeof mHeaderBytes);
    // The header's own file size must be that of the header followed by exactly this data.
    const u32 offset = RkBinaryView(header, sizeof header).u32At(12);
    // Stands in the header followed by this data as the file size, so the header's own size checks
    // compare against it: offset 856 and 1000 bytes give 1856. It also makes isLoaded() true.
    mFileSize = u64(offset) + dataSize;
    if (!sampleData || !parseFwse(sizeof mHeaderBytes)) {
        if (!sampleData)
            fail("no sample data");
        // unload resets mFileSize, so a failed attach leaves an unloaded source.
        unload();
        return false;
    }
    mpSampleData = sampleData;
    return true;
}
