/*
 * Reads, checks and writes the 856-byte header of the ADPCM sound format. parseHeader runs its
 * fatal checks in order (sizes, magic, version, declared size, data offset, channels, bits, rate,
 * data length), each returning false with a reason. Only then does it read the stored loop state
 * and frames, and let the loop checks downgrade a bad loop to a warning. writeHeader lays out the
 * same fields at the same offsets, and leaves the loop area zero when the sound does not loop.
 */
#include "sound/fwse_format.h"

#include <cstring>

#include "foundation/binary_view.h"
#include "foundation/byte_order.h"
#include "sound/sound_loop.h"

namespace fwse {

bool parseHeader(const u8* bytes, size_t size, u64 fileSize, Header& out, std::string& error,
                 std::string& loopWarning)
{
    loopWarning.clear();
    const RkBinaryView b(bytes, size);
    // Both the bytes at hand and the whole file must cover the header, since every field below is
    // read from `bytes`.
    if (size < kHeaderSize || fileSize < kHeaderSize) {
        error = "shorter than its 856-byte header";
        return false;
    }
    if (b.u32At(0) != kMagic) {
        error = "not an ADPCM sound file (no FWSE magic)";
        return false;
    }
    if (b.u32At(4) != kVersion) {
        error = "ADPCM version " + std::to_string(b.u32At(4)) + " (only 2 is read)";
        return false;
    }
    Header h;
    h.fileSize = b.u32At(8);
    h.dataOffset = b.u32At(12);
    h.channels = b.u32At(16);
    h.frames = b.u32At(20);
    h.rate = b.u32At(24);
    h.bits = b.u32At(28);
    h.loopStart = s32(b.u32At(32));
    h.loopEnd = s32(b.u32At(36));
    // The size recorded in the header must equal the real file size exactly.
    if (h.fileSize != fileSize) {
        error = "its header gives " + std::to_string(h.fileSize) + " bytes, the file has " + std::to_string(fileSize);
        return false;
    }
    // A data offset equal to the file size is accepted; it leaves zero bytes of data for the frame
    // check below.
    if (h.dataOffset < kHeaderSize || h.dataOffset > h.fileSize) {
        error = "data offset " + std::to_string(h.dataOffset) + " lies outside the file";
        return false;
    }
    if (h.channels != 1 && h.channels != 2 && h.channels != 6) {
        error = std::to_string(h.channels) + " channels (1, 2 or 6 are read)";
        return false;
    }
    if (h.bits != kBitsPerSample) {
        error = std::to_string(h.bits) + " bits per sample (4 are read)";
        return false;
    }
    if (h.rate < kMinRate || h.rate > kMaxRate) {
        error = "sample rate " + std::to_string(h.rate) + " Hz is outside 1000 to 192000";
        return false;
    }
    // h.fileSize - h.dataOffset cannot wrap, because the previous check keeps the offset at or
    // below the file size.
    if (adpcm::dataBytesFor(h.frames, h.channels) > u64(h.fileSize - h.dataOffset)) {
        error = std::to_string(h.frames) + " frames do not fit in " + std::to_string(h.fileSize - h.dataOffset) +
                " bytes of data";
        return false;
    }
    // All six state slots are read whatever the channel count; only the first `channels` are
    // range-checked below.
    for (u32 c = 0; c < kMaxChannels; ++c) {
        h.loopState[c].predictor = s32(b.u32At(kLoopStateOffset + 8 * c));
        h.loopState[c].index = s32(b.u32At(kLoopStateOffset + 8 * c + 4));
    }
    // Frames are interleaved with the file's own channel count as stride: with 2 channels, frame 1
    // channel 1 is at 88 + 4 x 3 = 100. Six channels reach at most 88 + 4 x 191 = 852, inside the
    // header.
    for (u32 f = 0; f < kLoopFrames; ++f)
        for (u32 c = 0; c < h.channels; ++c)
            h.loopFrames[f][c] = s32(b.u32At(kLoopFramesOffset + 4 * (f * h.channels + c)));

    // Any warning soundLoopFrom leaves in loopWarning stops the state checks below and drops the
    // loop.
    const SoundLoop loop = soundLoopFrom(h.loopStart, h.loopEnd, h.frames, loopWarning, kLoopFrames);
    auto inRange = [](s32 p) { return p >= adpcm::kPredictorMin && p <= adpcm::kPredictorMax; };
    // Checks run only for a loop that plays and has no warning yet; the first channel out of range
    // sets the warning, which ends the loop.
    for (u32 c = 0; c < h.channels && loop.loops() && loopWarning.empty(); ++c) {
        const adpcm::ChannelState& s = h.loopState[c];
        bool framesInRange = true;
        for (u32 f = 0; f < kLoopFrames; ++f)
            framesInRange = framesInRange && inRange(h.loopFrames[f][c]);
        if (s.index < 0 || s.index > adpcm::kMaxIndex || !inRange(s.predictor) || !framesInRange)
            loopWarning = "the stored loop state of channel " + std::to_string(c) + " is out of range";
    }
    // Any warning turns both loop points into -1, so a caller sees a sound that plays once.
    h.loopStart = loopWarning.empty() ? s32(loop.start) : -1;
    h.loopEnd = loopWarning.empty() ? s32(loop.end) : -1;
    // `out` is written only on success.
    out = h;
    return true;
}

void writeHeader(const Header& h, u8 (&out)[kHeaderSize])
{
    // Zeroing first leaves the unused channel slots, and the whole loop area of a sound that does
    // not loop, as zero.
    std::memset(out, 0, sizeof out);
    rkStoreU32(out, kMagic);
    rkStoreU32(out + 4, kVersion);
    rkStoreU32(out + 8, h.fileSize);
    rkStoreU32(out + 12, h.dataOffset);
    rkStoreU32(out + 16, h.channels);
    rkStoreU32(out + 20, h.frames);
    rkStoreU32(out + 24, h.rate);
    rkStoreU32(out + 28, h.bits);
    rkStoreU32(out + 32, u32(h.loopStart));
    // Without a loop start, the end is written as -1 whatever h.loopEnd holds.
    rkStoreU32(out + 36, u32(h.loopStart < 0 ? -1 : h.loopEnd));
    if (h.loopStart < 0)
        return;
    // More than six channels is cut to six so that the writes stay within the header and the
    // Header arrays.
    const u32 channels = h.channels > kMaxChannels ? kMaxChannels : h.channels;
    for (u32 c = 0; c < channels; ++c) {
        rkStoreU32(out + kLoopStateOffset + 8 * c, u32(h.loopState[c].predictor));
        rkStoreU32(out + kLoopStateOffset + 8 * c + 4, u32(h.loopState[c].index));
    }
    // Uses the same interleaved stride as parseHeader, so a written header reads back to the same
    // frames.
    for (u32 f = 0; f < kLoopFrames; ++f)
        for (u32 c = 0; c < channels; ++c)
            rkStoreU32(out + kLoopFramesOffset + 4 * (f * channels + c), u32(h.loopFrames[f][c]));
}

} // namespace fwse
