/*
 * Turns a TextureImage into the bytes of a TEX file and writes nothing until every check passes.
 * The sizes are first bounded to their header fields and the filled header goes through
 * tex::checkImageHeader. The data must then hold one block per face and level, each of exactly its
 * tex::levelLayout size. Only then is `out` resized and written: the header, lighting for cube
 * maps, the table of 32-bit offsets, then the blocks in face-major order.
 */
#include "tools/texture_writer.h"

#include <cstring>

namespace {

void putU32(std::vector<u8>& out, size_t at, u32 value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = u8(value >> (8 * i));
}

} // namespace

bool writeTexture(const TextureImage& image, std::vector<u8>& out, std::string& error)
{
    // Checked before the narrowing casts below, so a width of 70000 is reported rather than
    // wrapping to 4464.
    if (image.width > 0xFFFF || image.height > 0xFFFF || image.depth > 0xFFFF || image.levels > 255) {
        error = "a size of " + std::to_string(image.width) + " x " + std::to_string(image.height) + " x " +
                std::to_string(image.depth) + " with " + std::to_string(image.levels) + " levels does not fit a TEX file";
        return false;
    }
    tex::Header h;
    h.kind = image.kind;
    h.encode = image.encode;
    h.levels = u8(image.levels);
    h.faces = u8(tex::faceCount(image.kind));
    h.width = u16(image.width);
    h.height = u16(image.height);
    h.depth = u16(image.depth);
    h.format = u32(image.format);
    std::memcpy(h.range, image.range, sizeof h.range);
    if (std::string why = tex::checkImageHeader(h); !why.empty()) {
        error = why;
        return false;
    }
    const u32 entries = u32(h.faces) * h.levels;
    if (image.data.size() != entries) {
        error = std::to_string(image.data.size()) + " levels of data for " + std::to_string(entries);
        return false;
    }
    u64 total = tex::offsetTableAt(h) + u64(entries) * 4;
    for (u32 i = 0; i < entries; ++i) {
        // Data is face-major, so i % levels is the level and i / levels the face; every face's
        // level shares one expected size.
        const u64 expected = tex::levelLayout(h, i % h.levels).size;
        if (image.data[i].size() != expected) {
            error = "level " + std::to_string(i % h.levels) + " of face " + std::to_string(i / h.levels) + " has " +
                    std::to_string(image.data[i].size()) + " bytes, not " + std::to_string(expected);
            return false;
        }
        total += expected;
    }
    if (total > 0xFFFFFFFFu) {
        error = "the file would be larger than its 32-bit offsets reach";
        return false;
    }

    out.assign(size_t(total), 0);
    tex::writeHeader(h, out.data());
    if (h.kind == tex::KIND_CUBE)
        std::memcpy(&out[tex::kHeaderSize], image.lighting, tex::kLightingSize);
    // The first block starts right after one 4-byte table entry per block. Each entry gets its
    // block's absolute position, which the total check keeps within 32 bits.
    size_t at = tex::offsetTableAt(h) + size_t(entries) * 4;
    for (u32 i = 0; i < entries; ++i) {
        putU32(out, tex::offsetTableAt(h) + size_t(i) * 4, u32(at));
        std::memcpy(&out[at], image.data[i].data(), image.data[i].size());
        at += image.data[i].size();
    }
    return true;
}
