#pragma once
// The archive file ("ARC" packed, "ARCS" reference list), shared by its loader and its writer.
//
//   header  : u32 magic, u16 version (7), u16 entry count
//   packed  : count records of 80 bytes, then the entries' zlib streams in record order
//   record  : char path[64] (zero-terminated), u32 class id, u32 compressed size,
//             u32 inflated size (bits 0-28) | quality offset (bits 29-31), u32 data offset
//   ref list: count u64 resource ids
#include <cctype>
#include <cstring>
#include <string>

#include "foundation/binary_view.h"
#include "foundation/types.h"

namespace arc {

constexpr u32 kMagicPacked = 0x00435241;     // "ARC\0"
constexpr u32 kMagicReferences = 0x53435241; // "ARCS"
constexpr u16 kVersion = 7;
constexpr u32 kHeaderSize = 8;
constexpr u32 kRecordSize = 80;
constexpr u32 kPathSize = 64;
constexpr u32 kMaxInflatedSize = 0x1FFFFFFF;
constexpr u32 kNoQualityOffset = 2;

constexpr u32 kChunkSize = 0x20000;     // reads of 128 KiB
constexpr u32 kRingSize = 0x100000;     // the parallel way's read ring
constexpr u32 kRingReserve = 0x40000;   // free space the reader keeps ahead of the workers

struct Record {
    char path[kPathSize];
    u32 classId;
    u32 compressedSize;
    u32 inflatedSize;
    u32 qualityOffset;
    u32 offset;
};


// The resource an entry stands for: its class and its path, letter case aside as resources are
// looked up. Entries of one identity would be one resource.
inline std::string entryIdentity(u32 classId, const char* path)
{
    std::string identity(reinterpret_cast<const char*>(&classId), sizeof classId);
    for (; *path; ++path)
        identity += char(std::tolower(u8(*path)));
    return identity;
}

// False when the path is not terminated inside its field.
inline bool decodeRecord(const u8* bytes, Record& record)
{
    std::memcpy(record.path, bytes, kPathSize);
    if (!std::memchr(record.path, 0, kPathSize))
        return false;
    const RkBinaryView b(bytes, kRecordSize);
    record.classId = b.u32At(64);
    record.compressedSize = b.u32At(68);
    const u32 sizeField = b.u32At(72);
    record.inflatedSize = sizeField & kMaxInflatedSize;
    record.qualityOffset = sizeField >> 29;
    record.offset = b.u32At(76);
    return true;
}

inline void encodeRecord(const Record& record, u8* bytes)
{
    std::memset(bytes, 0, kRecordSize);
    for (u32 i = 0; i + 1 < kPathSize && record.path[i]; ++i)
        bytes[i] = u8(record.path[i]);
    rkStoreU32(bytes + 64, record.classId);
    rkStoreU32(bytes + 68, record.compressedSize);
    rkStoreU32(bytes + 72, (record.inflatedSize & kMaxInflatedSize) | (record.qualityOffset << 29));
    rkStoreU32(bytes + 76, record.offset);
}

} // namespace arc
