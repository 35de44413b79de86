/*
 * Encodes interleaved float PCM as an Ogg Vorbis stream in memory. writeOggVorbis checks the
 * format and sets up a VBR encoder owned by Encoder, so every return releases it. It then writes
 * the three header packets on pages of their own and feeds the samples in chunks, while drain
 * moves each finished packet into pages appended to out. The fixed stream serial makes the same
 * input give the same bytes.
 */
#include "tools/ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <cstring>

namespace {

// One stream's encoder state, released however the encoding ends.
struct Encoder {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    // The destructor clears the stream and the analysis state only once these flags are set,
    // because both are initialised after the quality check, which can fail.
    bool dspReady = false, streamReady = false;

    Encoder()
    {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~Encoder()
    {
        if (streamReady)
            ogg_stream_clear(&stream);
        if (dspReady) {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
};

void appendPage(const ogg_page& page, std::vector<u8>& out)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// Moves every packet the encoder has ready into pages.
void drain(Encoder& e, std::vector<u8>& out)
{
    ogg_packet packet;
    ogg_page page;
    // blockout returns 1 while a full block is ready. A packet may finish zero or more pages; a
    // page not yet full stays in the stream until a later packet or a flush.
    while (vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
        vorbis_analysis(&e.block, nullptr);
        vorbis_bitrate_addblock(&e.block);
        while (vorbis_bitrate_flushpacket(&e.dsp, &packet)) {
            ogg_stream_packetin(&e.stream, &packet);
            while (ogg_stream_pageout(&e.stream, &page))
                appendPage(page, out);
        }
    }
}

} // namespace

bool writeOggVorbis(const SoundPcm& pcm, const OggWriteOptions& options, std::vector<u8>& out, std::string& error)
{
    out.clear();
    if (pcm.channels == 0 || pcm.channels > 8 || pcm.rate < 1000 || pcm.rate > 192000) {
        error = std::to_string(pcm.channels) + " channels at " + std::to_string(pcm.rate) +
                " Hz cannot be encoded (1 to 8 channels, 1000 to 192000 Hz)";
        return false;
    }
    Encoder e;
    if (vorbis_encode_init_vbr(&e.info, long(pcm.channels), long(pcm.rate), options.quality) != 0) {
        error = "the encoder refuses quality " + std::to_string(options.quality);
        return false;
    }
    vorbis_comment_add_tag(&e.comment, "ENCODER", "quivertide-content");
    // LoopEnd is written only alongside LoopStart, so a loop end given without a start is dropped.
    if (options.loopStart >= 0) {
        vorbis_comment_add_tag(&e.comment, "LoopStart", std::to_string(options.loopStart).c_str());
        if (options.loopEnd >= 0)
            vorbis_comment_add_tag(&e.comment, "LoopEnd", std::to_string(options.loopEnd).c_str());
    }
    vorbis_analysis_init(&e.dsp, &e.info);
    vorbis_block_init(&e.dsp, &e.block);
    e.dspReady = true;
    ogg_stream_init(&e.stream, 0x51540001); // a fixed serial: the same sound gives the same bytes
    e.streamReady = true;

    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&e.dsp, &e.comment, &header, &comments, &codebooks);
    ogg_stream_packetin(&e.stream, &header);
    ogg_stream_packetin(&e.stream, &comments);
    ogg_stream_packetin(&e.stream, &codebooks);
    ogg_page page;
    // Flushing before any audio is submitted ends the header pages, so audio packets never share a
    // page with the headers.
    while (ogg_stream_flush(&e.stream, &page))
        appendPage(page, out);

    const u64 frames = pcm.frames();
    constexpr u64 kChunk = 4096;
    // Frames go in chunks of at most 4096. Each chunk is copied from the interleaved samples into
    // one buffer per channel: sample c of frame at + i sits at (at + i) * channels + c.
    for (u64 at = 0; at < frames; at += kChunk) {
        const u64 n = frames - at < kChunk ? frames - at : kChunk;
        float** buffer = vorbis_analysis_buffer(&e.dsp, int(n));
        for (u32 c = 0; c < pcm.channels; ++c)
            for (u64 i = 0; i < n; ++i)
                buffer[c][i] = pcm.samples[(at + i) * pcm.channels + c];
        vorbis_analysis_wrote(&e.dsp, int(n));
        drain(e, out);
    }
    // Writing zero frames marks the end of the stream, so drain gets the last packets and the
    // flush then emits the final partial page.
    vorbis_analysis_wrote(&e.dsp, 0);
    drain(e, out);
    while (ogg_stream_flush(&e.stream, &page))
        appendPage(page, out);
    return true;
}
