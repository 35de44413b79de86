#pragma once
// The sound package file ("spc", magic "SPAC", version 4): programs and splits with the ADPCM
// sources they play. Little-endian.
//
//   offset  size  field
//   0       4     magic 0x43415053 ("SPAC")
//   4       4     version, 4
//   8       4     source count S
//   12      4     program count P
//   16      4     split count N
//   20      4     offset of the programs (20 bytes each)
//   24      4     offset of the splits (44 bytes each)
//   28      4     offset of the sample-data area
//   32            S source blocks, one after the other
//
// A source block is 4 bytes of 0xFF (no source) or the header of an ADPCM sound file
// (fwse_format.h) as long as that header's data offset; the source's sample data (its header's
// file size less its data offset) lies in the sample-data area, the sources' data following each
// other in source order. Program: {u32 mProgramID, u32 split count, u32 mVolume, s32 mPitch,
// 4 bytes zero}. Split: {u32 mProgramID, u32 mSplitID, u32 mVolume, s32 mPitch, u32 mAttackTime,
// u32 mDecayTime, s32 mSustainTime, s32 mSustainLevel, u32 mReleaseTime, u32 mFlangingTimer,
// s32 source index (-1 none)}; times in ms. A program's splits follow each other, from the first
// split with its mProgramID.
#include <string>
#include <vector>

#include "foundation/binary_view.h"

namespace spc {
constexpr u32 kMagic = 0x43415053;
constexpr u32 kVersion = 4;
constexpr u32 kHeaderSize = 32;
constexpr u32 kProgramSize = 20;
constexpr u32 kSplitSize = 44;
constexpr u32 kNoSource = 0xFFFFFFFF;
} // namespace spc

struct SoundPackageProgram {
    u32 programID = 0;
    u32 splitCount = 0;
    u32 volume = 127;
    s32 pitch = 0;
    u32 firstSplit = 0; // found at load
};

struct SoundPackageSplit {
    u32 programID = 0;
    u32 splitID = 0;
    u32 volume = 127;
    s32 pitch = 0;
    u32 attackTime = 0, decayTime = 0;
    s32 sustainTime = 0;
    s32 sustainLevel = 0; // -100..0
    u32 releaseTime = 0;
    u32 flangingTimer = 0;
    s32 source = -1;
};

// Where one source lies in a package file.
struct SoundPackageSource {
    bool present = false;
    u64 headerAt = 0;
    u64 dataAt = 0;
    u64 dataSize = 0;
};

struct SoundPackageLayout {
    std::vector<SoundPackageSource> sources;
    std::vector<SoundPackageProgram> programs;
    std::vector<SoundPackageSplit> splits;
};

// Checks every count and offset, each source's header (its length and data against the file),
// each split's source index and each program's run of splits; false with the reason.
bool parseSoundPackageFile(const RkBinaryView& file, SoundPackageLayout& out, std::string& error);

// The file of programs and splits whose sources are whole ADPCM files (an empty one: no
// source). False with the reason when a source is not an ADPCM file or an index is out of range.
bool encodeSoundPackageFile(const std::vector<std::vector<u8>>& sourceFiles, const std::vector<SoundPackageProgram>& programs,
                            const std::vector<SoundPackageSplit>& splits, std::vector<u8>& out, std::string& error);
