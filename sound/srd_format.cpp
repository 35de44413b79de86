/*
 * Reads, checks and writes the random table file. The parser checks the header and that all
 * entries fit, reads each fixed-size entry (its number, 16 request/percentage pairs, the
 * simple-mode flag and the last pick), then refuses any entry whose percentages sum to 0. The
 * writer emits the same layout from a vector of entries.
 */
#include "sound/srd_format.h"

#include "sound/sound_file_bytes.h"

bool checkSoundRandomEntries(const std::vector<SoundRandomEntry>& entries, std::string& error)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        // A 64-bit sum cannot wrap: even 16 percentages of 0xFFFFFFFF fit, so no nonzero set can
        // add up to 0.
        u64 total = 0;
        for (u32 p : entries[i].percents)
            total += p;
        if (total == 0) {
            error = "random entry " + std::to_string(i) + " (number " + std::to_string(entries[i].reqNo) +
                    ")'s percentages add up to 0";
            return false;
        }
    }
    return true;
}

bool parseSoundRandomFile(const RkBinaryView& f, std::vector<SoundRandomEntry>& out, std::string& error)
{
    out.clear();
    if (!f.has(0, srd::kHeaderSize)) {
        error = "shorter than the 16-byte header";
        return false;
    }
    if (f.u32At(0) != srd::kMagic) {
        error = "not a random table (no DNRS magic)";
        return false;
    }
    if (f.u32At(4) != srd::kVersion) {
        error = "random table version " + rkNumberText(f.u32At(4)) + " (only 2 is read)";
        return false;
    }
    const u32 count = f.u32At(8);
    if (!f.hasRecords(srd::kHeaderSize, count, srd::kEntrySize)) {
        error = rkNumberText(count) + " entries do not fit in the file of " + rkNumberText(f.size()) + " bytes";
        return false;
    }
    out.resize(count);
    for (u32 i = 0; i < count; ++i) {
        const u64 at = srd::kHeaderSize + u64(i) * srd::kEntrySize;
        SoundRandomEntry& e = out[i];
        e.reqNo = f.u32At(at);
        for (u32 k = 0; k < srd::kPairs; ++k) {
            // Pair k sits at 4 + 8k and 8 + 8k; the last pair, k = 15, ends at 132, where the flag
            // begins.
            e.requests[k] = f.u32At(at + 4 + 8 * k);
            e.percents[k] = f.u32At(at + 8 + 8 * k);
        }
        e.simple = f.u8At(at + 132) != 0;
        e.lastPick = f.u32At(at + 136);
    }
    return checkSoundRandomEntries(out, error);
}

std::vector<u8> encodeSoundRandomFile(const std::vector<SoundRandomEntry>& entries)
{
    SoundFileBytes f;
    f.append(srd::kHeaderSize);
    f.putU32(0, srd::kMagic);
    f.putU32(4, srd::kVersion);
    f.putU32(8, u32(entries.size()));
    // The fourth header word is written as all ones; the parser never reads it.
    f.putU32(12, 0xFFFFFFFF);
    for (const SoundRandomEntry& e : entries) {
        const size_t at = f.append(srd::kEntrySize);
        f.putU32(at, e.reqNo);
        for (u32 k = 0; k < srd::kPairs; ++k) {
            f.putU32(at + 4 + 8 * k, e.requests[k]);
            f.putU32(at + 8 + 8 * k, e.percents[k]);
        }
        f.putU8(at + 132, e.simple ? 1 : 0);
        f.putU32(at + 136, e.lastPick);
    }
    return std::move(f.bytes());
}
