#pragma once
// The stream request table file ("stq", magic "STRQ", version 18). Little-endian.
//
//   offset  size     field
//   0       4        magic 0x51525453 ("STRQ")
//   4       4        version, 18
//   8       4        stream-file count F
//   12      4        entry count E
//   16..28  4 each   speaker-set, speaker, directional-curve and curve-point counts
//   32      4        offset of the stream-file records
//   36      4        offset of the entries
//   40      4        offset of the random table's path, or 0xFFFFFFFF
//   44..56  4 each   offsets of the speaker sets, speakers, directional curves and points
//                    (sound_speaker_tables.h)
//
// Stream-file record, 24 bytes: u32 offset of the path, u32 file size in bytes, u32 total sample
// frames, u32 channel count, s32 loop start frame, s32 loop end frame (-1 none) -- the values of
// the music file itself, taken when the table was converted. Entry, 164 bytes: the fields of
// SoundStreamRequestEntry (stream-file index at 148, speaker-set index at 152, -1 none; bytes
// 156..163 zero). The writer places the records, the entries, the paths, the random table's
// path, zero padding to a multiple of 16 bytes, then the speaker tables.
#include <string>
#include <vector>

#include "sound/sound_request_entry.h"
#include "sound/sound_speaker_tables.h"

namespace stq {
constexpr u32 kMagic = 0x51525453;
constexpr u32 kVersion = 18;
constexpr u32 kHeaderSize = 60;
constexpr u32 kRecordSize = 24;
constexpr u32 kEntrySize = 164;
} // namespace stq

struct SoundStreamFileRecord {
    std::string path; // of an rSoundSourceMusic
    u32 size = 0;     // bytes
    u32 frames = 0;
    u32 channels = 0;
    s32 loopStart = -1;
    s32 loopEnd = -1;
};

struct SoundStreamRequestImage {
    std::vector<SoundStreamFileRecord> files;
    std::vector<SoundStreamRequestEntry> entries;
    std::string randomTable; // empty: none
    SoundSpeakerTables speakers;

    bool check(std::string& error) const;
};

bool parseSoundStreamRequestFile(const RkBinaryView& file, SoundStreamRequestImage& out, std::string& error);
std::vector<u8> encodeSoundStreamRequestFile(const SoundStreamRequestImage& image);
