/*
 * Converts shader-log entries to and from the little-endian byte layout. The header, version and
 * entry count are checked before any entry is read. The stream functions wrap these byte-level
 * routines, reading the whole stream at once or writing one buffer.
 */
#include "render/shaders/shader_log.h"

#include "foundation/binary_view.h"
#include "foundation/stream.h"

#include <cstring>

namespace {


void putWord(std::vector<u8>& out, u32 v)
{
    // Low byte first, so the bytes are little-endian whatever the host's order.
    const u8 bytes[4] = {u8(v), u8(v >> 8), u8(v >> 16), u8(v >> 24)};
    out.insert(out.end(), bytes, bytes + 4);
}

} // namespace

bool rdReadShaderLog(const u8* data, size_t size, std::vector<ShaderLogEntry>& out, std::string& error)
{
    out.clear();
    const RkBinaryView b(data, size);
    if (size < slg::kHeaderSize || b.u32At(0) != slg::kMagic) {
        error = "not a shader log";
        return false;
    }
    if (b.u32At(4) != slg::kVersion) {
        error = "shader log version " + std::to_string(b.u32At(4)) + " cannot be read";
        return false;
    }
    const u64 count = b.u32At(8);
    // Dividing avoids multiplying a count read from the file; e.g. 31 bytes leave room for (31 -
    // 16) / 8 = 1 entry. Bytes past the counted entries are accepted.
    if (count > (size - slg::kHeaderSize) / slg::kEntrySize) {
        error = "the " + std::to_string(count) + " entries run past the end of the shader log";
        return false;
    }
    out.reserve(size_t(count));
    for (u64 i = 0; i < count; ++i) {
        const size_t at = slg::kHeaderSize + size_t(i) * slg::kEntrySize;
        const u32 word = b.u32At(at + 4);
        // Pass comes from the low 8 bits and variation from the upper 24.
        out.push_back({b.u32At(at), word & 0xFF, word >> 8});
    }
    return true;
}

bool rdWriteShaderLog(const std::vector<ShaderLogEntry>& entries, std::vector<u8>& out)
{
    out.clear();
    putWord(out, slg::kMagic);
    putWord(out, slg::kVersion);
    putWord(out, u32(entries.size()));
    putWord(out, 0);
    for (const ShaderLogEntry& e : entries) {
        // On false, `out` already holds the header and the entries before this one.
        if (e.pass > 0xFF || e.variation > 0xFFFFFF)
            return false;
        putWord(out, e.technique);
        putWord(out, e.pass | e.variation << 8);
    }
    return true;
}

bool shaderLogRead(RkStream& stream, std::vector<ShaderLogEntry>* entries, std::string* error)
{
    entries->clear();
    // Reads at most the header plus 2^20 entries.
    constexpr u64 kLargestLog = u64(slg::kHeaderSize) + u64(slg::kEntrySize) * (1u << 20);
    std::vector<u8> bytes;
    std::string why;
    // Both steps report into `why`, so `error` carries either the stream's reason or the parser's
    // message.
    if (!rkReadWholeStream(stream, kLargestLog, bytes, why) || !rdReadShaderLog(bytes.data(), bytes.size(), *entries, why)) {
        entries->clear();
        if (error)
            *error = why;
        return false;
    }
    return true;
}

bool shaderLogWrite(RkStream& stream, const std::vector<ShaderLogEntry>& entries)
{
    std::vector<u8> bytes;
    // A short write counts as failure.
    return rdWriteShaderLog(entries, bytes) && stream.write(bytes.data(), bytes.size()) == bytes.size();
}
