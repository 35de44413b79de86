/*
 * Reads and writes the sound package file. The parser checks the fixed header, then walks the
 * source blocks with two cursors: one steps over each source's header by that header's data
 * offset, the other steps through the sample-data area by each source's data size. It then reads
 * the program and split records, checks each split's source index and links each program to its
 * first split. The encoder runs the same two checks first, writes the header and source headers,
 * the programs and the splits, and only then the data area, patching the offsets in the header as
 * each part is placed.
 */
#include "sound/spc_format.h"

#include "sound/fwse_format.h"
#include "sound/sound_file_bytes.h"

namespace {

// Checks the ADPCM header of `size` bytes at `bytes`, whose file is as long as it says.
bool checkSourceHeader(const u8* bytes, size_t size, fwse::Header& header, std::string& error)
{
    // The size check comes first because the file-size word at byte 8 is read before the parser
    // sees the bytes.
    if (size < fwse::kHeaderSize) {
        error = "shorter than an ADPCM header";
        return false;
    }
    // The header's own file size is passed as the whole file's length, so the header is judged as
    // if its file were exactly that long.
    const u32 fileSize = RkBinaryView(bytes, size).u32At(8);
    std::string loopWarning; // a loop that cannot play is dropped when the source loads
    return fwse::parseHeader(bytes, size, fileSize, header, error, loopWarning);
}

// -1 means no source; any other negative index, or one at or past `sourceCount`, is refused, e.g.
// with 3 sources, index 3 fails.
bool checkSplits(const std::vector<SoundPackageSplit>& splits, size_t sourceCount, std::string& error)
{
    for (size_t i = 0; i < splits.size(); ++i) {
        const s32 s = splits[i].source;
        if (s < -1 || (s >= 0 && size_t(s) >= sourceCount)) {
            error = "split " + std::to_string(i) + " names source " + std::to_string(s) + " of " +
                    std::to_string(sourceCount);
            return false;
        }
    }
    return true;
}

// Each program's first split, and its run of splits inside the table.
bool linkPrograms(std::vector<SoundPackageProgram>& programs, const std::vector<SoundPackageSplit>& splits,
                  std::string& error)
{
    for (SoundPackageProgram& p : programs) {
        // With no split carrying the program's ID, `firstSplit` stays at the split count, so only
        // a `splitCount` of 0 passes the check below.
        p.firstSplit = u32(splits.size());
        for (size_t i = 0; i < splits.size(); ++i)
            if (splits[i].programID == p.programID) {
                p.firstSplit = u32(i);
                break;
            }
        // `firstSplit` never exceeds `splits.size()`, so the subtraction cannot wrap. Example: 10
        // splits, first match at 8, `splitCount` 3, 3 > 2 and the program is refused.
        if (p.splitCount > splits.size() - p.firstSplit && p.splitCount > 0) {
            error = "program " + rkNumberText(p.programID) + "'s " + rkNumberText(p.splitCount) +
                    " splits run past the " + std::to_string(splits.size()) + " splits";
            return false;
        }
    }
    return true;
}

} // namespace

bool parseSoundPackageFile(const RkBinaryView& f, SoundPackageLayout& out, std::string& error)
{
    out = {};
    if (!f.has(0, spc::kHeaderSize)) {
        error = "shorter than the 32-byte header";
        return false;
    }
    if (f.u32At(0) != spc::kMagic) {
        error = "not a sound package (no SPAC magic)";
        return false;
    }
    if (f.u32At(4) != spc::kVersion) {
        error = "sound package version " + rkNumberText(f.u32At(4)) + " (only 4 is read)";
        return false;
    }
    const u32 sourceCount = f.u32At(8), programCount = f.u32At(12), splitCount = f.u32At(16);
    const u32 programsAt = f.u32At(20), splitsAt = f.u32At(24), dataArea = f.u32At(28);
    if (!f.hasRecords(programsAt, programCount, spc::kProgramSize) || !f.hasRecords(splitsAt, splitCount, spc::kSplitSize)) {
        error = rkNumberText(programCount) + " programs or " + rkNumberText(splitCount) +
                " splits do not fit in the file of " + rkNumberText(f.size()) + " bytes";
        return false;
    }
    // Each source block is at least 4 bytes, so S blocks from byte 32 must fit before any is read.
    if (!f.hasRecords(spc::kHeaderSize, sourceCount, 4)) {
        error = rkNumberText(sourceCount) + " sources do not fit in the file";
        return false;
    }
    out.sources.resize(sourceCount);
    // `block` walks the source headers from the end of the fixed header; `data` walks the
    // sample-data area in the same source order.
    u64 block = spc::kHeaderSize;
    u64 data = dataArea;
    for (u32 i = 0; i < sourceCount; ++i) {
        const std::string which = "source " + std::to_string(i);
        if (!f.has(block, 4)) {
            error = which + " lies beyond the end of the file";
            return false;
        }
        // A no-source block is 4 bytes long and leaves the entry with `present` false.
        if (f.u32At(block) == spc::kNoSource) {
            block += 4;
            continue;
        }
        fwse::Header h;
        const u8* header = f.bytesAt(block, fwse::kHeaderSize);
        if (!header) {
            error = which + "'s header does not fit in the file";
            return false;
        }
        // Only the fixed ADPCM header is checked here; the header's full length is checked against
        // the file below.
        if (!checkSourceHeader(header, fwse::kHeaderSize, h, error)) {
            error = which + ": " + error;
            return false;
        }
        // Example: a header giving a file size of 1000 and a data offset of 96 owns 904 bytes of
        // sample data.
        const u64 dataSize = u64(h.fileSize) - h.dataOffset;
        if (!f.has(block, h.dataOffset) || !f.has(data, dataSize)) {
            error = which + "'s header of " + rkNumberText(h.dataOffset) + " bytes and data of " + rkNumberText(dataSize) +
                    " bytes (from its header) do not fit in the file of " + rkNumberText(f.size()) + " bytes";
            return false;
        }
        // A source whose data is empty is recorded but not marked present.
        out.sources[i] = {dataSize > 0, block, data, dataSize};
        block += h.dataOffset;
        data += dataSize;
    }
    out.programs.resize(programCount);
    for (u32 i = 0; i < programCount; ++i) {
        const u64 at = programsAt + u64(i) * spc::kProgramSize;
        // Bytes 16..19 are not read; `firstSplit` starts at 0 until `linkPrograms` sets it.
        out.programs[i] = {f.u32At(at), f.u32At(at + 4), f.u32At(at + 8), f.s32At(at + 12), 0};
    }
    out.splits.resize(splitCount);
    for (u32 i = 0; i < splitCount; ++i) {
        const u64 at = splitsAt + u64(i) * spc::kSplitSize;
        SoundPackageSplit& s = out.splits[i];
        s.programID = f.u32At(at);
        s.splitID = f.u32At(at + 4);
        s.volume = f.u32At(at + 8);
        s.pitch = f.s32At(at + 12);
        s.attackTime = f.u32At(at + 16);
        s.decayTime = f.u32At(at + 20);
        s.sustainTime = f.s32At(at + 24);
        s.sustainLevel = f.s32At(at + 28);
        s.releaseTime = f.u32At(at + 32);
        s.flangingTimer = f.u32At(at + 36);
        s.source = f.s32At(at + 40);
    }
    // Split indices are checked before programs are linked, so a bad source index is reported
    // first.
    return checkSplits(out.splits, sourceCount, error) && linkPrograms(out.programs, out.splits, error);
}

bool encodeSoundPackageFile(const std::vector<std::vector<u8>>& sources, const std::vector<SoundPackageProgram>& programs,
                            const std::vector<SoundPackageSplit>& splits, std::vector<u8>& out, std::string& error)
{
    // Both checks run before any byte is written, so a refused input produces no partial file.
    if (!checkSplits(splits, sources.size(), error))
        return false;
    // The linked copy serves only the check; the written program records carry no first-split
    // field.
    std::vector<SoundPackageProgram> linked = programs;
    if (!linkPrograms(linked, splits, error))
        return false;
    SoundFileBytes f;
    // The header is reserved up front; the offsets at 20, 24 and 28 are patched once each part is
    // placed.
    f.append(spc::kHeaderSize);
    f.putU32(0, spc::kMagic);
    f.putU32(4, spc::kVersion);
    f.putU32(8, u32(sources.size()));
    f.putU32(12, u32(programs.size()));
    f.putU32(16, u32(splits.size()));
    // Each source's data offset is kept for the second pass, which copies only the bytes after it.
    std::vector<u32> dataOffsets(sources.size(), 0);
    for (size_t i = 0; i < sources.size(); ++i) {
        const std::vector<u8>& file = sources[i];
        if (file.empty()) {
            // `append` returns the offset of the bytes it adds, which is where the marker goes.
            f.putU32(f.append(4), spc::kNoSource);
            continue;
        }
        fwse::Header h;
        if (!checkSourceHeader(file.data(), file.size(), h, error)) {
            error = "source " + std::to_string(i) + ": " + error;
            return false;
        }
        // Requiring the header's size to equal the file's keeps the header and data split the
        // parser will compute identical to this one.
        if (h.fileSize != file.size()) {
            error = "source " + std::to_string(i) + ": its header gives " + rkNumberText(h.fileSize) +
                    " bytes, the file has " + rkNumberText(file.size());
            return false;
        }
        dataOffsets[i] = h.dataOffset;
        const size_t at = f.append(h.dataOffset);
        // Only the header part, the first data-offset bytes, goes into the source block.
        std::copy(file.begin(), file.begin() + h.dataOffset, f.bytes().begin() + long(at));
    }
    const size_t programsAt = f.append(programs.size() * spc::kProgramSize);
    f.putU32(20, u32(programsAt));
    for (size_t i = 0; i < programs.size(); ++i) {
        const size_t at = programsAt + i * spc::kProgramSize;
        f.putU32(at, programs[i].programID);
        f.putU32(at + 4, programs[i].splitCount);
        f.putU32(at + 8, programs[i].volume);
        f.putS32(at + 12, programs[i].pitch);
    }
    const size_t splitsAt = f.append(splits.size() * spc::kSplitSize);
    f.putU32(24, u32(splitsAt));
    for (size_t i = 0; i < splits.size(); ++i) {
        const size_t at = splitsAt + i * spc::kSplitSize;
        const SoundPackageSplit& s = splits[i];
        // Signed fields are stored as their 32-bit two's-complement patterns, which the parser's
        // `s32At` reads back.
        const u32 words[11] = {s.programID, s.splitID, s.volume, u32(s.pitch), s.attackTime, s.decayTime,
                               u32(s.sustainTime), u32(s.sustainLevel), s.releaseTime, s.flangingTimer, u32(s.source)};
        for (u32 k = 0; k < 11; ++k)
            f.putU32(at + 4 * k, words[k]);
    }
    // The data area starts at the current end of the file, right after the splits.
    f.putU32(28, u32(f.size()));
    // The data is appended in source order, skipping empty sources, matching the order in which
    // the parser advances its data cursor.
    for (size_t i = 0; i < sources.size(); ++i)
        if (!sources[i].empty()) {
            const size_t at = f.append(sources[i].size() - dataOffsets[i]);
            std::copy(sources[i].begin() + dataOffsets[i], sources[i].end(), f.bytes().begin() + long(at));
        }
    out = std::move(f.bytes());
    return true;
}
