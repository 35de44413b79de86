/*
 * Opens a media file with FFmpeg and picks its best video and audio streams. It decodes every
 * packet of both and fills a VideoProbe with the container, codec names, size, channel count,
 * sample rate, counts of decoded video frames and audio samples, and the first `keep` pictures as
 * packed RGB24. Decoder owns a codec context and frees it when it leaves scope, so each early
 * return only has to close the format context.
 */
#include "capture/video_probe_testing.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

struct Decoder {
    AVCodecContext* context = nullptr;
    ~Decoder() { avcodec_free_context(&context); }
    bool open(const AVStream* stream)
    {
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        // An unknown codec id leaves the context null, so open fails without allocating.
        context = codec ? avcodec_alloc_context3(codec) : nullptr;
        return context && avcodec_parameters_to_context(context, stream->codecpar) >= 0 &&
               avcodec_open2(context, codec, nullptr) >= 0;
    }
};

} // namespace

bool probeVideo(const std::string& path, VideoProbe& out, std::string& error, u32 keep)
{
    // Reset first, so a failed probe leaves no fields from an earlier one.
    out = VideoProbe{};
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        error = "cannot open " + path;
        return false;
    }
    if (avformat_find_stream_info(format, nullptr) < 0) {
        avformat_close_input(&format);
        error = "no streams in " + path;
        return false;
    }
    out.container = format->iformat->name;
    // Each index is negative when the file has no stream of that type.
    const int videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audioIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    Decoder video, audio;
    // Video is required; audio is optional, and without it the audio fields keep their reset
    // values.
    if (videoIndex < 0 || !video.open(format->streams[videoIndex])) {
        avformat_close_input(&format);
        error = "no video in " + path;
        return false;
    }
    out.videoCodec = avcodec_get_name(format->streams[videoIndex]->codecpar->codec_id);
    out.width = u32(format->streams[videoIndex]->codecpar->width);
    out.height = u32(format->streams[videoIndex]->codecpar->height);
    if (audioIndex >= 0 && audio.open(format->streams[audioIndex])) {
        out.audioCodec = avcodec_get_name(format->streams[audioIndex]->codecpar->codec_id);
        out.audioChannels = u32(format->streams[audioIndex]->codecpar->ch_layout.nb_channels);
        out.audioRate = u32(format->streams[audioIndex]->codecpar->sample_rate);
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    // Takes every frame the decoder has ready after a packet. Video frames are counted, and
    // converted while fewer than `keep` are stored; audio frames add their sample count.
    auto drain = [&](AVCodecContext* codec) {
        while (avcodec_receive_frame(codec, frame) >= 0) {
            if (codec == video.context) {
                if (out.pictures.size() < keep) {
                    std::vector<u8> rgb(size_t(frame->width) * frame->height * 3);
                    // The context is reused while the frame's size and format stay the same.
                    // Source and destination sizes are equal, so only the pixel format changes.
                    scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format),
                                                  frame->width, frame->height, AV_PIX_FMT_RGB24,
                                                  SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
                    u8* planes[1] = {rgb.data()};
                    // Rows are packed with no padding: a 160-wide picture gives 480-byte rows and
                    // 480 × height bytes in all.
                    const int strides[1] = {frame->width * 3};
                    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
                    out.pictures.push_back(std::move(rgb));
                }
                ++out.videoFrames;
            } else {
                out.audioSamples += u64(frame->nb_samples);
            }
            // Unref so the next receive can fill the same frame.
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        // Packets of any other stream get no decoder and are dropped.
        AVCodecContext* codec = packet->stream_index == videoIndex ? video.context
                                : packet->stream_index == audioIndex ? audio.context
                                                                     : nullptr;
        // A packet the decoder rejects is skipped rather than ending the probe.
        if (codec && avcodec_send_packet(codec, packet) >= 0)
            drain(codec);
        av_packet_unref(packet);
    }
    // After the last packet, a null packet puts each decoder into draining mode. The drain then
    // collects the frames it still holds, which would otherwise be missing from the counts and
    // pictures.
    for (AVCodecContext* codec : {video.context, audio.context})
        if (codec) {
            avcodec_send_packet(codec, nullptr);
            drain(codec);
        }
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&format);
    return true;
}
