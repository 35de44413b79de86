/*
 * Decodes one voice's ADPCM stream frame by frame. start copies the data layout, loop points and
 * channel count from the source and resets each channel's state. decode is shared by fetch, which
 * writes into the planes, and by discard, which only advances. At the loop end, playback first
 * goes through the header's stored frames and then loads the header's per-channel state before
 * decoding resumes. byteAt serves bytes from memory or from a 512-byte window that is read again
 * from the source when needed.
 */
#include "sound/adpcm_voice_reader.h"

#include <cstring>

#include "sound/fwse_format.h"
#include "sound/sound_source_adpcm.h"

void AdpcmVoiceReader::start(const rSoundSourceADPCM& source)
{
    stop();
    mpSource = const_cast<rSoundSourceADPCM*>(&source);
    const fwse::Header& h = source.header();
    mpData = source.sampleData();
    mDataOffset = h.dataOffset;
    mDataBytes = source.mDataSize;
    mChannels = h.channels;
    const SoundLoop loop = source.loop();
    mLoopStart = loop.start;
    mEnd = loop.loops() ? u64(loop.end) : h.frames;
    mNext = mNibble = 0;
    // Setting mStored to the stored-frame count means decoding starts straight from the data, not
    // from stored frames.
    mStored = fwse::kLoopFrames;
    mBufferBytes = 0;
    for (adpcm::ChannelState& s : mState)
        s = {};
    // Only 1, 2 or 6 channels are played; any other count, an unloaded source or zero frames reads
    // as finished silence.
    mFinished = !source.isLoaded() || mEnd == 0 || (mChannels != 1 && mChannels != 2 && mChannels != 6);
    // Only a source read from disk is opened here; stop closes it under the same test.
    if (!mpData)
        mpSource->beginReading();
}

void AdpcmVoiceReader::stop()
{
    if (mpSource && !mpData)
        mpSource->endReading();
    mpSource = nullptr;
    mpData = nullptr;
    mFinished = true;
}

u32 AdpcmVoiceReader::byteAt(u64 byte)
{
    // Bytes past the data read as 0.
    if (byte >= mDataBytes)
        return 0;
    if (mpData)
        return mpData[byte];
    // On a miss the window restarts at the byte asked for, so reading forward refills once every
    // 512 bytes.
    if (byte < mBufferStart || byte >= mBufferStart + mBufferBytes) {
        mBufferStart = byte;
        mBufferBytes = u32(mpSource->read(mDataOffset + byte, sizeof mBuffer, mBuffer));
        if (mBufferBytes == 0)
            return 0;
    }
    return mBuffer[byte - mBufferStart];
}

template <bool Store> void AdpcmVoiceReader::decode(f32* const* planes, u32 frames)
{
    const fwse::Header* header = mpSource ? &mpSource->header() : nullptr;
    for (u32 i = 0; i < frames; ++i) {
        if (!mFinished && mNext == mEnd) {
            if (mLoopStart >= 0) {
                mNext = u64(mLoopStart);
                mStored = 0;
                for (u32 c = 0; c < mChannels; ++c)
                    mState[c] = header->loopState[c];
                // Decoding resumes with the first frame after the stored ones. Example: loop start
                // 100 in stereo gives nibble (100 + 32) × 2 = 264, which is byte 132, high nibble.
                mNibble = (u64(mLoopStart) + fwse::kLoopFrames) * mChannels;
            } else {
                mFinished = true;
            }
        }
        if (mFinished) {
            // Once finished, the rest of every plane is zeroed, so the remaining frames are
            // silence.
            if constexpr (Store)
                for (u32 c = 0; c < mChannels; ++c)
                    std::memset(planes[c] + i, 0, (frames - i) * sizeof(f32));
            return;
        }
        if (mStored < fwse::kLoopFrames) {
            if constexpr (Store)
                for (u32 c = 0; c < mChannels; ++c)
                    planes[c][i] = f32(header->loopFrames[mStored][c]) * adpcm::kSampleScale;
            ++mStored;
        } else {
            for (u32 c = 0; c < mChannels; ++c, ++mNibble) {
                const u32 byte = byteAt(mNibble >> 1);
                const s32 p = adpcm::decode(mState[c], (mNibble & 1) ? byte & 15 : byte >> 4);
                if constexpr (Store)
                    planes[c][i] = f32(p) * adpcm::kSampleScale;
            }
        }
        ++mNext;
    }
}

void AdpcmVoiceReader::fetch(f32* const* planes, u32 frames) { decode<true>(planes, frames); }

void AdpcmVoiceReader::discard(u32 frames) { decode<false>(nullptr, frames); }
