/*
 * Reads and writes the shader log with hand-packed little-endian words, so the byte order does not
 * follow the host's. Reading checks the header's magic, version and entry count in that order. It
 * then checks the count against the stream size before allocating the body and decoding every
 * 8-byte entry into a local vector. *entries is cleared first and filled only on success. Writing
 * builds the whole file in memory and hands it to the stream in one write.
 */
#include "render/shader_log.h"

#include <cstring>

#include "foundation/stream.h"

namespace {

// Byte 0 is the lowest; for example, the bytes 01 02 00 00 read as 0x201.
u32 wordAt(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }

void putWord(u8* p, u32 v)
{
    for (u32 i = 0; i < 4; ++i)
        p[i] = u8(v >> (8 * i));
}

// Returns false, so callers can return fail(...) directly; error may be null.
bool fail(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

bool shaderLogRead(RkStream& stream, std::vector<ShaderLogEntry>* entries, std::string* error)
{
    entries->clear();
    u8 header[16];
    if (stream.read(header, sizeof header) != sizeof header)
        return fail(error, "the file is shorter than its 16-byte header");
    if (wordAt(header) != kShaderLogMagic)
        return fail(error, "the file does not start with the magic SLG");
    if (wordAt(header + 4) != kShaderLogVersion)
        return fail(error, "version " + std::to_string(wordAt(header + 4)) + " is not version 1");
    u32 count = wordAt(header + 8);
    // The cap also bounds the allocation below: at most 2^20 entries of 8 bytes.
    if (count > kShaderLogMaxEntries)
        return fail(error, "the entry count " + std::to_string(count) + " is beyond any log");
    // A size of 0 skips this check, leaving the body read to decide. Otherwise, for example, a
    // count of 2 needs at least 16 + 2 * 8 = 32 bytes. The product is taken in u64.
    u64 size = stream.getSize();
    if (size && (size < 16 || size - 16 < u64(count) * 8)) // known early, before taking the memory
        return fail(error, "the file ends before its " + std::to_string(count) + " entries");
    std::vector<u8> body(size_t(count) * 8);
    // With a count of 0 there is nothing to read, and the log is valid with no entries.
    if (count && stream.read(body.data(), body.size()) != body.size())
        return fail(error, "the file ends before its " + std::to_string(count) + " entries");
    std::vector<ShaderLogEntry> read;
    read.reserve(count);
    for (u32 i = 0; i < count; ++i) {
        // The second word holds the pass in its low 8 bits and the variation above; for example,
        // 0x0103 reads as pass 3, variation 1.
        u32 selector = wordAt(&body[size_t(i) * 8 + 4]);
        read.push_back({wordAt(&body[size_t(i) * 8]), selector & 0xFF, selector >> 8});
    }
    *entries = std::move(read);
    return true;
}

bool shaderLogWrite(RkStream& stream, const std::vector<ShaderLogEntry>& entries)
{
    if (entries.size() > kShaderLogMaxEntries)
        return false;
    std::vector<u8> bytes(16 + entries.size() * 8);
    putWord(&bytes[0], kShaderLogMagic);
    putWord(&bytes[4], kShaderLogVersion);
    putWord(&bytes[8], u32(entries.size()));
    // The fourth header word is written as zero; the reader does not check it.
    putWord(&bytes[12], 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        putWord(&bytes[16 + i * 8], entries[i].technique);
        // The pass takes the low 8 bits and the variation is shifted into the 24 bits above.
        putWord(&bytes[20 + i * 8], (entries[i].pass & 0xFF) | entries[i].variation << 8);
    }
    // True only when the stream took all 16 + 8 * n bytes.
    return stream.write(bytes.data(), bytes.size()) == bytes.size();
}
