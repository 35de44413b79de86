#pragma once
// The ADPCM sound file ("sew", magic "FWSE", version 2): a header of 856 bytes, then 4-bit
// ADPCM data (adpcm_codec.h). Little-endian.
//
//   offset  size  field
//   0       4     magic 0x45535746 ("FWSE")
//   4       4     version, 2
//   8       4     file size in bytes
//   12      4     data offset (856)
//   16      4     channel count: 1, 2 or 6
//   20      4     sample frames
//   24      4     sample rate in Hz
//   28      4     bits per sample (4)
//   32      4     loop start frame, -1 when the sound does not loop
//   36      4     loop end frame, exclusive (the frame that plays as the loop start again);
//                 -1 with a loop start: the end of the sound
//   40      48    for up to six channels {s32 predictor, s32 step index}: the decoder state after
//                 the 32 frames from the loop start, where decoding resumes
//   88      768   those 32 frames from the loop start, decoded: 32 x channels s32 values,
//                 interleaved, the rest zero
//   856           ADPCM data
//
// A loop plays the 32 stored frames and then decodes on from loop start + 32 with the stored
// state, so a loop is at least 32 frames long.
#include <string>

#include "sound/adpcm_codec.h"

namespace fwse {

constexpr u32 kMagic = 0x45535746;
constexpr u32 kVersion = 2;
constexpr u32 kHeaderSize = 856;
constexpr u32 kLoopStateOffset = 40;
constexpr u32 kLoopFramesOffset = 88;
constexpr u32 kLoopFrames = 32;
constexpr u32 kMaxChannels = 6;
constexpr u32 kBitsPerSample = 4;
constexpr u32 kMinRate = 1000;
constexpr u32 kMaxRate = 192000;

struct Header {
    u32 fileSize = 0;
    u32 dataOffset = kHeaderSize;
    u32 channels = 1;
    u32 frames = 0;
    u32 rate = 48000;
    u32 bits = kBitsPerSample;
    s32 loopStart = -1;
    s32 loopEnd = -1;
    adpcm::ChannelState loopState[kMaxChannels];
    s32 loopFrames[kLoopFrames][kMaxChannels] = {};
};

// Reads and checks a header from the first bytes of a file of `fileSize` bytes (`size` of them
// at hand, at least kHeaderSize). False with the reason for a header no loader may trust. A
// loop that cannot play (it ends at or before its start, lies beyond the sound, is shorter than
// the stored frames, or stores a state or frames outside the decoder's range) is no error: the
// loop is dropped (loopStart -1) and `loopWarning` says why, so the sound plays once.
bool parseHeader(const u8* bytes, size_t size, u64 fileSize, Header& out, std::string& error,
                 std::string& loopWarning);
// The 856 header bytes of `header`.
void writeHeader(const Header& header, u8 (&out)[kHeaderSize]);

} // namespace fwse
