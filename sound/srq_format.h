#pragma once
// The request table file ("srq", magic "SREQ", version 15). Little-endian.
//
//   offset  size     field
//   0       4        magic 0x51455253 ("SREQ")
//   4       4        version, 15
//   8       4        entry count E
//   12..24  4 each   speaker-set, speaker, directional-curve and curve-point counts
//   28      4        offset of the package-name table: u32 offsets of zero-terminated paths
//   32      4        offset of the random table's path, or 0xFFFFFFFF
//   36..48  4 each   offsets of the speaker sets, speakers, directional curves and points
//                    (sound_speaker_tables.h)
//   52      156 x E  entries (the fields of SoundEffectRequestEntry; package index at 140 and
//                    speaker-set index at 144, -1 none; bytes 148..155 zero)
//
// The writer places the entries, the package-name table, the names, the random table's path,
// zero padding to a multiple of 16 bytes, then the speaker tables. The file holds no package
// count: the table has as many names as the largest package index of an entry needs.
#include <string>
#include <vector>

#include "sound/sound_request_entry.h"
#include "sound/sound_speaker_tables.h"

namespace srq {
constexpr u32 kMagic = 0x51455253;
constexpr u32 kVersion = 15;
constexpr u32 kHeaderSize = 52;
constexpr u32 kEntrySize = 156;
} // namespace srq

struct SoundRequestImage {
    std::vector<SoundEffectRequestEntry> entries;
    std::vector<std::string> packages; // resource paths
    std::string randomTable;           // resource path; empty: none
    SoundSpeakerTables speakers;

    // Every index (packages, speaker sets, between the speaker tables) and path checked.
    bool check(std::string& error) const;
};

// False with the reason for a file any part of which cannot be trusted.
bool parseSoundRequestFile(const RkBinaryView& file, SoundRequestImage& out, std::string& error);
// The file of a checked image.
std::vector<u8> encodeSoundRequestFile(const SoundRequestImage& image);
