/*
 * Converts between RIFF WAVE bytes and SoundPcm's interleaved float samples. readWave walks the
 * chunk list, keeping the last fmt and data chunks it meets. It accepts only integer PCM of 8, 16,
 * 24 or 32 bits or 32-bit float with a matching block alignment, and scales each sample to about
 * -1 .. 1. writeWave16 goes the other way: a fixed 44-byte header, then one 16-bit sample per
 * float.
 */
#include <cmath>
#include <cstring>

#include "tools/sound_pcm.h"

namespace {

// Each char is cast through u8 first because std::string's char may be signed.
u32 u32At(const std::string& b, size_t at)
{
    return u32(u8(b[at])) | u32(u8(b[at + 1])) << 8 | u32(u8(b[at + 2])) << 16 | u32(u8(b[at + 3])) << 24;
}
u16 u16At(const std::string& b, size_t at) { return u16(u8(b[at]) | u8(b[at + 1]) << 8); }

} // namespace

bool readWave(const std::string& b, SoundPcm& out, std::string& error)
{
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    u16 format = 0, channels = 0, bits = 0, blockAlign = 0;
    u32 rate = 0;
    const char* data = nullptr;
    size_t dataBytes = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        const u32 size = u32At(b, at + 4);
        const size_t body = at + 8;
        // Compared against the remaining length instead of adding body + size, so a huge size
        // field cannot overflow; a trailing fragment shorter than a chunk header just ends the
        // loop.
        if (size > b.size() - body) {
            error = "a chunk runs past the end of the file";
            return false;
        }
        if (b.compare(at, 4, "fmt ") == 0 && size >= 16) {
            format = u16At(b, body);
            channels = u16At(b, body + 2);
            rate = u32At(b, body + 4);
            blockAlign = u16At(b, body + 12);
            bits = u16At(b, body + 14);
            if (format == 0xFFFE && size >= 26) // extensible: the sub-format's first word
                format = u16At(b, body + 24);
        } else if (b.compare(at, 4, "data") == 0) {
            data = b.data() + body;
            dataBytes = size;
        }
        // Chunks are padded to an even length, so an odd size skips one extra byte.
        at = body + size + (size & 1);
    }
    const bool integer = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool real = format == 3 && bits == 32;
    // blockAlign must equal one frame of whole samples, so the frame count below splits the data
    // exactly.
    if (!data || (!integer && !real) || channels == 0 || rate == 0 || blockAlign != channels * (bits / 8)) {
        error = "only PCM of 8, 16, 24 or 32 bits or 32-bit float WAV files are read";
        return false;
    }
    const size_t bytesPerSample = bits / 8;
    // Whole frames only; e.g. 1001 bytes of 16-bit stereo (blockAlign 4) give 250 frames, 500
    // samples, and the last byte is dropped.
    const size_t count = dataBytes / blockAlign * channels;
    out.rate = rate;
    out.channels = channels;
    out.samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const u8* s = reinterpret_cast<const u8*>(data) + i * bytesPerSample;
        f32 v;
        if (real) {
            std::memcpy(&v, s, 4);
            // NaN and infinities are stored as silence.
            v = std::isfinite(v) ? v : 0.0f;
        } else if (bits == 8) {
            // 8-bit WAV is unsigned with 128 as silence; the wider integer formats are signed.
            v = (f32(s[0]) - 128.0f) / 128.0f;
        } else if (bits == 16) {
            v = f32(s16(u16(s[0] | s[1] << 8))) / 32768.0f;
        } else if (bits == 24) {
            // The three bytes are put at the top of a 32-bit word, and the arithmetic shift back
            // sign-extends them.
            v = f32(s32(u32(s[0]) << 8 | u32(s[1]) << 16 | u32(s[2]) << 24) >> 8) / 8388608.0f;
        } else {
            // Divided in f64 because a 32-bit integer does not fit exactly in an f32.
            v = f32(f64(s32(u32(s[0]) | u32(s[1]) << 8 | u32(s[2]) << 16 | u32(s[3]) << 24)) / 2147483648.0);
        }
        out.samples[i] = v;
    }
    return true;
}

std::vector<u8> writeWave16(const SoundPcm& pcm)
{
    const u32 dataBytes = u32(pcm.samples.size() * 2);
    std::vector<u8> out(44 + dataBytes);
    auto put32 = [&out](size_t at, u32 v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = u8(v >> (8 * i));
    };
    // The fixed start of the header; the size fields are filled in by put32 below.
    std::memcpy(out.data(), "RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0", 22);
    put32(4, 36 + dataBytes);
    out[22] = u8(pcm.channels);
    put32(24, pcm.rate);
    // Byte rate and block align assume 2 bytes per sample; the channel count and block align are
    // stored as single bytes, their high bytes staying zero from construction.
    put32(28, pcm.rate * pcm.channels * 2);
    out[32] = u8(pcm.channels * 2);
    out[34] = 16;
    std::memcpy(out.data() + 36, "data", 4);
    put32(40, dataBytes);
    for (size_t i = 0; i < pcm.samples.size(); ++i) {
        const f32 v = pcm.samples[i] * 32767.0f;
        // Clamped to plus or minus 32767; because the test is written as !(v > -32767), a NaN also
        // becomes -32767.
        const s16 s = !(v > -32767.0f) ? s16(-32767) : v > 32767.0f ? s16(32767) : s16(std::lround(v));
        out[44 + 2 * i] = u8(u16(s));
        out[45 + 2 * i] = u8(u16(s) >> 8);
    }
    return out;
}
