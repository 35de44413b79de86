/*
 * Reads, checks and writes the stream request table. Parsing clears the image, checks the header
 * size, magic and version, and checks that both fixed-size arrays fit in the file. It then reads
 * the stream-file records, the entries, the optional random-table path and the speaker tables, and
 * ends with check, which needs all of them in place. Encoding reserves the header and lays out the
 * records and entries. It then appends the path strings and writes their offsets back, pads to 16
 * bytes and appends the speaker tables.
 */
#include "sound/stq_format.h"

#include "sound/sound_request_layout.h"
#include "sound/sound_table_paths.h"

namespace {

// Stored at header offset 40 when there is no random table: the encoder writes it for an empty
// path, and the parser then leaves randomTable empty.
constexpr u32 kNoOffset = 0xFFFFFFFF;

} // namespace

bool SoundStreamRequestImage::check(std::string& error) const
{
    for (size_t i = 0; i < files.size(); ++i) {
        const SoundStreamFileRecord& r = files[i];
        if (!checkSoundTablePath(r.path, "stream file", error))
            return false;
        // Only mono, stereo and six-channel files pass; a record with 4 channels is refused with
        // its path in the message.
        if (r.channels != 1 && r.channels != 2 && r.channels != 6) {
            error = "stream file " + r.path + " has " + rkNumberText(r.channels) + " channels (1, 2 or 6)";
            return false;
        }
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const SoundStreamRequestEntry& e = entries[i];
        const std::string which = "entry " + std::to_string(i) + " (request " + std::to_string(e.reqNo) + ")";
        // -1 means no stream file. The size_t cast is made only once the index is known to be
        // non-negative, so with 3 files -2 and 3 are refused while -1 through 2 pass; speaker sets
        // follow the same rule.
        if (e.streamFile < -1 || (e.streamFile >= 0 && size_t(e.streamFile) >= files.size())) {
            error = which + " names stream file " + std::to_string(e.streamFile) + " of " + std::to_string(files.size());
            return false;
        }
        if (e.speakerSet < -1 || (e.speakerSet >= 0 && size_t(e.speakerSet) >= speakers.sets.size())) {
            error = which + " names speaker set " + std::to_string(e.speakerSet) + " of " +
                    std::to_string(speakers.sets.size());
            return false;
        }
    }
    // An empty path means no random table, so only a named one is checked.
    if (!randomTable.empty() && !checkSoundTablePath(randomTable, "random table", error))
        return false;
    return speakers.check(error);
}

bool parseSoundStreamRequestFile(const RkBinaryView& f, SoundStreamRequestImage& out, std::string& error)
{
    // The image is cleared first; after a failed parse it may still hold what was read before the
    // failure.
    out = {};
    if (!f.has(0, stq::kHeaderSize)) {
        error = "shorter than the 60-byte header";
        return false;
    }
    if (f.u32At(0) != stq::kMagic) {
        error = "not a stream request table (no STRQ magic)";
        return false;
    }
    if (f.u32At(4) != stq::kVersion) {
        error = "stream request table version " + rkNumberText(f.u32At(4)) + " (only 18 is read)";
        return false;
    }
    // Counts sit at 8 and 12, array offsets at 32 and 36.
    const u32 fileCount = f.u32At(8), entryCount = f.u32At(12);
    const u32 records = f.u32At(32), entries = f.u32At(36);
    if (!f.hasRecords(records, fileCount, stq::kRecordSize)) {
        error = rkNumberText(fileCount) + " stream-file records at offset " + rkNumberText(records) +
                " do not fit in the file of " + rkNumberText(f.size()) + " bytes";
        return false;
    }
    if (!f.hasRecords(entries, entryCount, stq::kEntrySize)) {
        error = rkNumberText(entryCount) + " entries at offset " + rkNumberText(entries) +
                " do not fit in the file of " + rkNumberText(f.size()) + " bytes";
        return false;
    }
    out.files.resize(fileCount);
    for (u32 i = 0; i < fileCount; ++i) {
        // Computed in 64 bits so that a large index times the record size cannot wrap; record 2 of
        // an array at 60 starts at 60 + 2 × 24 = 108.
        const u64 at = records + u64(i) * stq::kRecordSize;
        SoundStreamFileRecord& r = out.files[i];
        if (!readSoundTablePath(f, f.u32At(at), "stream file", r.path, error))
            return false;
        r.size = f.u32At(at + 4);
        r.frames = f.u32At(at + 8);
        r.channels = f.u32At(at + 12);
        r.loopStart = f.s32At(at + 16);
        r.loopEnd = f.s32At(at + 20);
    }
    out.entries.resize(entryCount);
    for (u32 i = 0; i < entryCount; ++i) {
        const u64 at = entries + u64(i) * stq::kEntrySize;
        SoundStreamRequestEntry& e = out.entries[i];
        // readEntryFields fills the fields the entry layout shares, and the stream-only fields
        // follow at fixed offsets. The volume is read as u16 and reinterpreted as s16, matching
        // the encoder's putS16.
        readEntryFields(f, at, kStreamEntryLayout, e);
        e.readType = f.u32At(at + 12);
        e.diskLocationWIN = f.u32At(at + 16);
        e.vol = s16(f.u16At(at + 38));
        e.time = f.u32At(at + 104);
        e.streamFile = f.s32At(at + 148);
    }
    const u32 random = f.u32At(40);
    if (random != kNoOffset && !readSoundTablePath(f, random, "random table", out.randomTable, error))
        return false;
    // Speaker counts begin at header offset 16 and their offsets at 44; the encoder writes the
    // same two places.
    const auto place = SoundSpeakerTables::Place::read(f, 16, 44);
    // check runs only after the speaker tables are parsed, since it compares speaker-set indices
    // against their count.
    return out.speakers.parse(f, place, error) && out.check(error);
}

std::vector<u8> encodeSoundStreamRequestFile(const SoundStreamRequestImage& image)
{
    SoundFileBytes f;
    // The header starts as zeros; the speaker counts and offsets at 16..56 are written only by the
    // last step.
    f.append(stq::kHeaderSize);
    f.putU32(0, stq::kMagic);
    f.putU32(4, stq::kVersion);
    f.putU32(8, u32(image.files.size()));
    f.putU32(12, u32(image.entries.size()));
    const size_t records = f.append(image.files.size() * stq::kRecordSize);
    f.putU32(32, u32(records));
    for (size_t i = 0; i < image.files.size(); ++i) {
        const size_t at = records + i * stq::kRecordSize;
        const SoundStreamFileRecord& r = image.files[i];
        // Each record's first four bytes, the path offset, stay zero here and are filled once the
        // paths are appended.
        f.putU32(at + 4, r.size);
        f.putU32(at + 8, r.frames);
        f.putU32(at + 12, r.channels);
        f.putS32(at + 16, r.loopStart);
        f.putS32(at + 20, r.loopEnd);
    }
    const size_t entries = f.append(image.entries.size() * stq::kEntrySize);
    f.putU32(36, u32(entries));
    for (size_t i = 0; i < image.entries.size(); ++i) {
        const size_t at = entries + i * stq::kEntrySize;
        const SoundStreamRequestEntry& e = image.entries[i];
        writeEntryFields(f, at, kStreamEntryLayout, e);
        f.putU32(at + 12, e.readType);
        f.putU32(at + 16, e.diskLocationWIN);
        f.putS16(at + 38, e.vol);
        f.putU32(at + 104, e.time);
        f.putS32(at + 148, e.streamFile);
    }
    // Paths go after the entries, so their offsets are known only now and are written into each
    // record's first field.
    for (size_t i = 0; i < image.files.size(); ++i)
        f.putU32(records + i * stq::kRecordSize, u32(f.appendText(image.files[i].path)));
    f.putU32(40, image.randomTable.empty() ? kNoOffset : u32(f.appendText(image.randomTable)));
    // The padding keeps the speaker tables on a 16-byte boundary, as the layout describes.
    f.alignTo(16);
    // The tables are appended first; the place this returns then writes their counts at 16 and
    // offsets at 44.
    image.speakers.append(f).write(f, 16, 44);
    return std::move(f.bytes());
}
