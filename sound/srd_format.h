#pragma once
// The random table file ("srd", the bytes "DNRS", version 2): weighted choices between request
// numbers. Little-endian: {u32 magic 0x53524E44, u32 version 2, u32 entry count, u32 0xFFFFFFFF},
// then entries of 140 bytes: u32 mReqNo (the random number), 16 pairs {u32 request number,
// u32 percentage}, u8 mIsSimpleRandomMode at 132, u32 the last pick at 136 (0xFFFFFFFF: none).
#include <string>
#include <vector>

#include "foundation/binary_view.h"

namespace srd {
constexpr u32 kMagic = 0x53524E44;
constexpr u32 kVersion = 2;
constexpr u32 kHeaderSize = 16;
constexpr u32 kEntrySize = 140;
constexpr u32 kPairs = 16;
constexpr u32 kNoPick = 0xFFFFFFFF;
} // namespace srd

struct SoundRandomEntry {
    u32 reqNo = 0;
    u32 requests[srd::kPairs] = {};
    u32 percents[srd::kPairs] = {};
    bool simple = false; // a pick may repeat the last one
    u32 lastPick = srd::kNoPick;
};

// Refuses an entry whose percentages add up to 0 (no pick could ever be made).
bool checkSoundRandomEntries(const std::vector<SoundRandomEntry>& entries, std::string& error);
bool parseSoundRandomFile(const RkBinaryView& file, std::vector<SoundRandomEntry>& out, std::string& error);
std::vector<u8> encodeSoundRandomFile(const std::vector<SoundRandomEntry>& entries);
