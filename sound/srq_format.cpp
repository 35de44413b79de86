/*
 * Reads, checks and writes the request table file. The parser checks the header and that the
 * fixed-size entries fit, reads each entry through the shared entry layout plus its own fields,
 * and derives the package count from the largest package index. It then reads the package names,
 * the optional random-table path and the speaker tables, and runs `check` over the result. The
 * writer places the parts in the same order and patches their offsets into the header.
 */
#include "sound/srq_format.h"

#include <algorithm>

#include "sound/sound_request_layout.h"
#include "sound/sound_table_paths.h"

namespace {

// The offset word that marks an absent random-table path.
constexpr u32 kNoOffset = 0xFFFFFFFF;

} // namespace

bool SoundRequestImage::check(std::string& error) const
{
    for (size_t i = 0; i < entries.size(); ++i) {
        const SoundEffectRequestEntry& e = entries[i];
        const std::string which = "entry " + std::to_string(i) + " (request " + std::to_string(e.reqNo) + ")";
        // -1 means no package; other indices must fall inside the package-name table.
        if (e.package < -1 || (e.package >= 0 && size_t(e.package) >= packages.size())) {
            error = which + " names package " + std::to_string(e.package) + " of " + std::to_string(packages.size());
            return false;
        }
        if (e.speakerSet < -1 || (e.speakerSet >= 0 && size_t(e.speakerSet) >= speakers.sets.size())) {
            error = which + " names speaker set " + std::to_string(e.speakerSet) + " of " +
                    std::to_string(speakers.sets.size());
            return false;
        }
    }
    for (const std::string& p : packages)
        if (!checkSoundTablePath(p, "package", error))
            return false;
    if (!randomTable.empty() && !checkSoundTablePath(randomTable, "random table", error))
        return false;
    return speakers.check(error);
}

bool parseSoundRequestFile(const RkBinaryView& f, SoundRequestImage& out, std::string& error)
{
    out = {};
    if (!f.has(0, srq::kHeaderSize)) {
        error = "shorter than the 52-byte header";
        return false;
    }
    if (f.u32At(0) != srq::kMagic) {
        error = "not a request table (no SREQ magic)";
        return false;
    }
    if (f.u32At(4) != srq::kVersion) {
        error = "request table version " + rkNumberText(f.u32At(4)) + " (only 15 is read)";
        return false;
    }
    const u32 count = f.u32At(8);
    if (!f.hasRecords(srq::kHeaderSize, count, srq::kEntrySize)) {
        error = rkNumberText(count) + " entries do not fit in the file of " + rkNumberText(f.size()) + " bytes";
        return false;
    }
    out.entries.resize(count);
    s64 packageCount = 0; // wide: an index of the largest s32 must not wrap
    for (u32 i = 0; i < count; ++i) {
        const u64 at = srq::kHeaderSize + u64(i) * srq::kEntrySize;
        SoundEffectRequestEntry& e = out.entries[i];
        readEntryFields(f, at, kEffectEntryLayout, e);
        e.programNo = s16(f.u16At(at + 30));
        e.splitNo = s16(f.u16At(at + 32));
        e.vol = f.u8At(at + 34);
        e.package = f.s32At(at + 140);
        // Refusing a negative index other than -1 here keeps the count derived below at 0 or more.
        if (e.package < -1) {
            error = "entry " + std::to_string(i) + " names package " + std::to_string(e.package);
            return false;
        }
        // Example: entries naming packages -1, 2 and 5 give a count of 6.
        packageCount = std::max<s64>(packageCount, s64(e.package) + 1);
    }
    const u32 names = f.u32At(28);
    // The name table holds one 4-byte offset per package and must fit at the offset stored at 28.
    if (!f.hasRecords(names, u64(packageCount), 4)) {
        error = "the names of " + std::to_string(packageCount) + " packages at offset " + rkNumberText(names) +
                " do not fit in the file";
        return false;
    }
    out.packages.resize(size_t(packageCount));
    for (s64 i = 0; i < packageCount; ++i)
        if (!readSoundTablePath(f, f.u32At(names + 4 * u64(i)), "package", out.packages[size_t(i)], error))
            return false;
    const u32 random = f.u32At(32);
    if (random != kNoOffset && !readSoundTablePath(f, random, "random table", out.randomTable, error))
        return false;
    // The speaker tables' counts start at header byte 12 and their offsets at byte 36.
    const auto place = SoundSpeakerTables::Place::read(f, 12, 36);
    // Speaker-set indices and paths are checked only after every part is read, since `check` needs
    // the package names and speaker sets.
    return out.speakers.parse(f, place, error) && out.check(error);
}

std::vector<u8> encodeSoundRequestFile(const SoundRequestImage& image)
{
    SoundFileBytes f;
    f.append(srq::kHeaderSize);
    f.putU32(0, srq::kMagic);
    f.putU32(4, srq::kVersion);
    f.putU32(8, u32(image.entries.size()));
    for (const SoundEffectRequestEntry& e : image.entries) {
        const size_t at = f.append(srq::kEntrySize);
        writeEntryFields(f, at, kEffectEntryLayout, e);
        f.putS16(at + 30, e.programNo);
        f.putS16(at + 32, e.splitNo);
        f.putU8(at + 34, e.vol);
        f.putS32(at + 140, e.package);
    }
    // The offset table is reserved before the names, so each slot can take its name's offset as it
    // is appended.
    const size_t names = f.append(4 * image.packages.size());
    f.putU32(28, u32(names));
    for (size_t i = 0; i < image.packages.size(); ++i)
        f.putU32(names + 4 * i, u32(f.appendText(image.packages[i])));
    f.putU32(32, image.randomTable.empty() ? kNoOffset : u32(f.appendText(image.randomTable)));
    // The speaker tables start on a 16-byte boundary, after zero padding.
    f.alignTo(16);
    // `append` returns where the speaker tables were placed, and `write` stores their counts at 12
    // and their offsets at 36.
    image.speakers.append(f).write(f, 12, 36);
    return std::move(f.bytes());
}
