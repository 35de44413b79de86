/*
 * Decodes a movie clip with FFmpeg. The demuxer is fed through custom read and seek callbacks,
 * over either the clip's bytes in memory or a file descriptor, so FFmpeg itself opens nothing.
 * open() checks the clip, picks the best video stream and, when asked, an audio stream, and fills
 * Info. next() and nextSound() share one loop in read() that drains decoded frames first, then
 * replays set-aside picture packets, then flushes at the end of input, and otherwise demuxes
 * another packet. Pictures are scaled into YUV 4:2:0 planes and sound is resampled into
 * interleaved 16-bit PCM at kSoundRate, with every FFmpeg object kept in State.
 */
#include "capture/movie_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>

#include "capture/ffmpeg_io.h"
#include "capture/movie_resource.h"
#include "platform/file_system.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// Holds every FFmpeg object and byte position of one open clip. The read, seek and interrupt
// callbacks receive it as their opaque pointer, so it must stay at one address while the format
// context lives; being held through mState on the heap keeps it there.
struct MovieReader::State {
    Info info;
    // Checked by the read callback, the interrupt callback and each pass of read(); when null the
    // reader is never called off.
    const std::atomic<bool>* abort = nullptr;
    // The clip: memory, or a file read through a descriptor.
    const u8* memory = nullptr;
    // Byte size of the clip and the next byte the read callback serves; seek may move position
    // past size, and read then reports end of file.
    u64 size = 0;
    u64 position = 0;
    // -1 when the clip is in memory or nothing is open; free() closes it and puts it back to -1.
    int fd = -1;

    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    // Stream numbers in format, or -1 for a stream that is not used; read() routes each packet by
    // comparing its stream_index with these.
    int videoIndex = -1, audioIndex = -1;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    // The input rate, sample format and layout the resampler was built for; toSound() rebuilds it
    // when a frame differs in any of them.
    int resamplerRate = 0, resamplerFormat = -1;
    AVChannelLayout resamplerLayout{};
    bool demuxEnded = false;
    // Set once a decoder has been sent its flush (null) packet, so it is sent once per pass;
    // rewind() clears them.
    bool videoFlushed = false, audioFlushed = false;
    s64 nextVideoUs = 0, nextAudioUs = 0; // where a sample without a time of its own starts
    std::deque<AVPacket*> setAside;        // pictures read past while looking for sound
    // Sum of the sizes of the packets in setAside, compared with kMaxSetAsideBytes before
    // nextSound() reads further.
    u64 setAsideBytes = 0;

    // Frees each set-aside packet and zeroes the byte count; used by free() and rewind(), since
    // those packets belong to the position they were read from.
    void dropSetAside()
    {
        for (AVPacket*& p : setAside)
            av_packet_free(&p);
        setAside.clear();
        setAsideBytes = 0;
    }

    // False when no flag was given.
    bool aborted() const { return abort && abort->load(std::memory_order_acquire); }

    // AVIO read callback: serves up to count bytes from position, never past size. Example: size
    // 100, position 90 and count 65536 give 10 bytes and position 100; the next call returns
    // AVERROR_EOF.
    static int read(void* opaque, u8* buffer, int count)
    {
        auto* s = static_cast<State*>(opaque);
        if (s->aborted())
            return AVERROR_EXIT;
        if (s->position >= s->size)
            return AVERROR_EOF;
        const u64 left = s->size - s->position;
        const size_t n = size_t(u64(count) < left ? u64(count) : left);
        if (s->memory) {
            std::memcpy(buffer, s->memory + s->position, n);
        } else {
            // From the file, position advances only by what was actually read, which may be less
            // than n; a zero read ends the stream even before size, and a negative one becomes an
            // FFmpeg error from the platform's last error code.
            const s64 got = platform::readFileAt(s->fd, buffer, n, s->position);
            if (got < 0)
                return AVERROR(platform::lastError());
            if (got == 0)
                return AVERROR_EOF;
            s->position += u64(got);
            return int(got);
        }
        s->position += n;
        return int(n);
    }

    // AVIO seek callback. AVSEEK_SIZE only asks for the size and does not move; AVSEEK_FORCE is
    // stripped because it does not change the target.
    static s64 seek(void* opaque, s64 offset, int whence)
    {
        auto* s = static_cast<State*>(opaque);
        if (whence & AVSEEK_SIZE)
            return s64(s->size);
        whence &= ~AVSEEK_FORCE;
        // An unknown whence gives base -1 and so EINVAL, as does a target before byte 0; a target
        // past size is accepted.
        s64 base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s64(s->position) : whence == SEEK_END ? s64(s->size) : -1;
        if (base < 0 || base + offset < 0)
            return AVERROR(EINVAL);
        s->position = u64(base + offset);
        return s64(s->position);
    }

    // FFmpeg's interrupt callback: returning 1 makes blocking work in the format layer give up,
    // which is how abort reaches avformat_open_input and av_read_frame.
    static int interrupt(void* opaque) { return static_cast<State*>(opaque)->aborted() ? 1 : 0; }

    // Converts a stream timestamp to microseconds counted from the stream's start_time (0 when
    // unknown). Example: time base 1/90000, start_time 3600 and timestamp 93600 give 90000 ticks,
    // or 1000000 µs. A missing timestamp passes through as AV_NOPTS_VALUE.
    s64 microseconds(s64 timestamp, int stream) const
    {
        if (timestamp == AV_NOPTS_VALUE)
            return AV_NOPTS_VALUE;
        const AVStream* st = format->streams[stream];
        const s64 start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
        return av_rescale_q(timestamp - start, st->time_base, AVRational{1, 1000000});
    }

    // Finds and opens a decoder for the stream's codec parameters. On success the context goes to
    // *out and the caller must free it; on failure nothing is kept and error says why.
    bool openDecoder(int index, AVCodecContext** out, std::string& error)
    {
        const AVCodecParameters* parameters = format->streams[index]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        if (!codec) {
            error = std::string("no decoder for ") + avcodec_get_name(parameters->codec_id);
            return false;
        }
        AVCodecContext* context = avcodec_alloc_context3(codec);
        if (!context || avcodec_parameters_to_context(context, parameters) < 0) {
            avcodec_free_context(&context);
            error = "no memory for a decoder";
            return false;
        }
        context->thread_count = 0; // as many as the machine has
        const int r = avcodec_open2(context, codec, nullptr);
        if (r < 0) {
            avcodec_free_context(&context);
            error = ffmpegError(codec->name, r);
            return false;
        }
        *out = context;
        return true;
    }

    // Releases in dependency order: converters, frame and packet, decoders, then the format
    // context before the AVIO context it reads through, and the descriptor last. Every pointer is
    // nulled, so free() may run again on a freed State. The AVIO buffer is freed through
    // io->buffer because FFmpeg may have replaced the one given at allocation.
    void free()
    {
        sws_freeContext(scaler);
        scaler = nullptr;
        swr_free(&resampler);
        av_channel_layout_uninit(&resamplerLayout);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        dropSetAside();
        avformat_close_input(&format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (fd >= 0)
            platform::closeFile(fd);
        fd = -1;
        videoIndex = audioIndex = -1;
    }

    // Converts a decoded frame of any size and pixel format into planes sized by Info rather than
    // by the frame, so a frame of another size is scaled to the clip's size. sws_getCachedContext
    // reuses the scaler while source and destination stay the same.
    bool toPlanes(const AVFrame& picture, MoviePlanes& planes, std::string& error)
    {
        const u32 w = info.width, h = info.height, cw = chromaWidth(w), ch = chromaHeight(h);
        planes.y.resize(size_t(w) * h);
        planes.u.resize(size_t(cw) * ch);
        planes.v.resize(size_t(cw) * ch);
        scaler = sws_getCachedContext(scaler, picture.width, picture.height, AVPixelFormat(picture.format), int(w),
                                      int(h), AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!scaler) {
            error = "a picture cannot be converted";
            return false;
        }
        const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(AVPixelFormat(picture.format));
        if (d && (d->flags & AV_PIX_FMT_FLAG_RGB)) // RGB sources come out as BT.709 video levels
            sws_setColorspaceDetails(scaler, sws_getCoefficients(SWS_CS_DEFAULT), 1, sws_getCoefficients(SWS_CS_ITU709),
                                     0, 0, 1 << 16, 1 << 16);
        // Tightly packed planes: each row stride equals its plane's width, with chroma rounded up;
        // a 1919-pixel-wide picture has 960-byte chroma rows.
        u8* out[4] = {planes.y.data(), planes.u.data(), planes.v.data(), nullptr};
        const int strides[4] = {int(w), int(cw), int(cw), 0};
        sws_scale(scaler, picture.data, picture.linesize, 0, picture.height, out, strides);
        return true;
    }

    // Resamples one audio frame to kSoundRate, signed 16-bit, with info.channels interleaved
    // channels, and appends it to sound. The resampler is rebuilt whenever the input rate, format
    // or layout changes, and the new input settings are remembered only after it is initialised.
    bool toSound(const AVFrame& samples, std::vector<s16>& sound, std::string& error)
    {
        if (!resampler || resamplerRate != samples.sample_rate || resamplerFormat != samples.format ||
            av_channel_layout_compare(&resamplerLayout, &samples.ch_layout) != 0) {
            swr_free(&resampler);
            AVChannelLayout outLayout{};
            av_channel_layout_default(&outLayout, int(info.channels));
            if (info.channels == 6)
                outLayout = AV_CHANNEL_LAYOUT_5POINT1_BACK; // the mixer's order
            AVChannelLayout inLayout{};
            // A layout that gives only a channel count gets the default layout for that count so
            // the resampler can map the channels.
            if (samples.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
                av_channel_layout_default(&inLayout, samples.ch_layout.nb_channels);
            else
                av_channel_layout_copy(&inLayout, &samples.ch_layout);
            const int r = swr_alloc_set_opts2(&resampler, &outLayout, AV_SAMPLE_FMT_S16, int(kSoundRate), &inLayout,
                                              AVSampleFormat(samples.format), samples.sample_rate, 0, nullptr);
            av_channel_layout_uninit(&inLayout);
            if (r < 0 || swr_init(resampler) < 0) {
                error = "the sound cannot be converted";
                return false;
            }
            resamplerRate = samples.sample_rate;
            resamplerFormat = samples.format;
            av_channel_layout_uninit(&resamplerLayout);
            av_channel_layout_copy(&resamplerLayout, &samples.ch_layout);
        }
        // An upper bound on output frames for this input, including samples the resampler still
        // holds. The vector grows by that much and is cut back to what swr_convert produced; for
        // example, 1024 frames at 44100 Hz come out as about 1115 at 48000 Hz.
        const int room = swr_get_out_samples(resampler, samples.nb_samples);
        if (room <= 0)
            return true;
        const size_t at = sound.size();
        sound.resize(at + size_t(room) * info.channels);
        u8* out[1] = {reinterpret_cast<u8*>(sound.data() + at)};
        const int got = swr_convert(resampler, out, room, const_cast<const u8**>(samples.extended_data), samples.nb_samples);
        // A negative result cuts the appended room back off, leaving sound as it was before the
        // call.
        sound.resize(at + size_t(got > 0 ? got : 0) * info.channels);
        return got >= 0;
    }
};

MovieReader::MovieReader() : mState(std::make_unique<State>()) {}
// Closing releases the FFmpeg objects and the descriptor.
MovieReader::~MovieReader() { close(); }

const MovieReader::Info& MovieReader::info() const { return mState->info; }

// Also run by open() before each new open, so a reader can be reopened on another clip.
void MovieReader::close()
{
    mState->free();
    mState->info = Info{};
}

// Sets up the byte source (the clip's memory or a descriptor on its file), wires a custom AVIO
// context into a fresh format context, probes the streams and opens the decoders. Every failure
// goes through fail(), which frees everything, so a failed open leaves the reader closed.
bool MovieReader::open(const rMovie& clip, bool wantSound, const std::atomic<bool>* abort, std::string& error)
{
    ffmpegQuiet();
    close();
    State& s = *mState;
    s.abort = abort;
    // The per-pass flags are reset here because close() leaves them as they were.
    s.position = 0;
    s.demuxEnded = s.videoFlushed = s.audioFlushed = false;
    auto fail = [&](std::string why) {
        s.free();
        error = std::move(why);
        return false;
    };
    if (clip.data()) {
        s.memory = clip.data();
        s.size = clip.size();
    } else if (!clip.fileName().empty()) {
        s.memory = nullptr;
        const std::string file = platform::resolvePath(clip.fileName().c_str());
        // A pipe or a device could keep the open (and whoever closes the player) waiting forever.
        platform::FileStatus status;
        // When the stat itself fails the open is still tried and fails on its own if the file is
        // not there.
        if (platform::statPath(file, status) && (status.kind & (platform::kFileSpecial | platform::kFileDirectory)))
            return fail(clip.fileName() + " is not a regular file");
        s.fd = platform::openFile(file, platform::FileAccess::Read);
        if (s.fd < 0)
            return fail("cannot open " + clip.fileName() + " (" + std::strerror(platform::lastError()) + ")");
        const s64 size = platform::fileSize(s.fd);
        // A size of 0 or an error leaves size 0, so the read callback reports end of file at once.
        s.size = size > 0 ? u64(size) : 0;
    } else {
        return fail("the clip is not loaded");
    }

    s.format = avformat_alloc_context();
    constexpr int kIoBuffer = 1 << 16;
    auto* buffer = static_cast<u8*>(av_malloc(kIoBuffer));
    // Write flag 0 and no write callback make the context read-only. The context takes over the
    // buffer, so the buffer is freed by hand only when the context could not be made.
    s.io = buffer ? avio_alloc_context(buffer, kIoBuffer, 0, &s, State::read, nullptr, State::seek) : nullptr;
    if (!s.format || !s.io) {
        if (!s.io)
            av_free(buffer);
        return fail("no memory for the clip's reader");
    }
    s.format->pb = s.io;
    // With CUSTOM_IO, avformat_close_input leaves s.io alone; free() releases it itself.
    s.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    s.format->interrupt_callback = {State::interrupt, &s};
    ffmpegRefuseNestedOpens(s.format);
    // No file name: every byte comes through the AVIO callbacks.
    int r = avformat_open_input(&s.format, "", nullptr, nullptr);
    if (r < 0) {
        s.format = nullptr; // freed by the failed open
        return fail(s.aborted() ? "the open was called off" : ffmpegError("not a movie FFmpeg reads", r));
    }
    r = avformat_find_stream_info(s.format, nullptr);
    if (r < 0)
        return fail(ffmpegError("reading the clip's streams", r));

    s.videoIndex = av_find_best_stream(s.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (s.videoIndex < 0)
        return fail("the clip has no picture");
    const AVCodecParameters* v = s.format->streams[s.videoIndex]->codecpar;
    // Example: 4096 x 4096 passes kMaxSide but its 16777216 pixels exceed kMaxPixels (9437184), so
    // it is refused.
    if (v->width <= 0 || v->height <= 0 || u32(v->width) > kMaxSide || u32(v->height) > kMaxSide ||
        u64(v->width) * u64(v->height) > kMaxPixels)
        return fail("pictures of " + std::to_string(v->width) + " x " + std::to_string(v->height) +
                    " pixels are not played (4096 x 2304 at most)");
    if (!s.openDecoder(s.videoIndex, &s.video, error))
        return fail(error);
    Info& info = s.info;
    info.width = u32(v->width);
    info.height = u32(v->height);
    // 0 when the rate is unknown; read() then gives pictures without a packet duration no duration
    // of their own.
    const AVRational rate = av_guess_frame_rate(s.format, s.format->streams[s.videoIndex], nullptr);
    info.frameRate = rate.num > 0 && rate.den > 0 ? f32(av_q2d(rate)) : 0.0f;
    // duration is in AV_TIME_BASE units (microseconds) and becomes seconds; an unknown duration
    // leaves 0.
    if (s.format->duration != AV_NOPTS_VALUE && s.format->duration > 0)
        info.duration = f32(f64(s.format->duration) / AV_TIME_BASE);
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(AVPixelFormat(v->format));
    const bool rgb = d && (d->flags & AV_PIX_FMT_FLAG_RGB);
    // BT.709 for RGB sources (toPlanes converts them to BT.709), for streams tagged BT.709, and
    // for untagged pictures 720 rows or taller; every other picture is BT.601.
    info.bt709 = rgb || v->color_space == AVCOL_SPC_BT709 ||
                 (v->color_space == AVCOL_SPC_UNSPECIFIED && v->height >= 720);
    // Full range only for YUV sources tagged with JPEG range or in the YUVJ420P format; RGB is
    // converted to video levels.
    info.fullRange = !rgb && (v->color_range == AVCOL_RANGE_JPEG || v->format == AV_PIX_FMT_YUVJ420P);

    if (wantSound) {
        // The stream related to the chosen video. A missing or unopenable sound stream loses only
        // the sound; the open still succeeds.
        s.audioIndex = av_find_best_stream(s.format, AVMEDIA_TYPE_AUDIO, -1, s.videoIndex, nullptr, 0);
        std::string soundError;
        if (s.audioIndex >= 0 && s.openDecoder(s.audioIndex, &s.audio, soundError)) {
            const int channels = s.format->streams[s.audioIndex]->codecpar->ch_layout.nb_channels;
            // The mixer's input takes one, two or six channels; other layouts are mixed to two.
            info.channels = channels == 1 || channels == 2 || channels == 6 ? u32(channels) : 2;
            info.hasSound = true;
        } else {
            if (s.audioIndex >= 0)
                std::fprintf(stderr, "Movie: the clip's sound is not played (%s).\n", soundError.c_str());
            s.audioIndex = -1;
        }
    }
    s.packet = av_packet_alloc();
    s.frame = av_frame_alloc();
    if (!s.packet || !s.frame)
        return fail("no memory for the clip's reader");
    return true;
}

MovieReader::Sample MovieReader::next(MoviePlanes& planes, std::vector<s16>& sound, s64& timeUs, s64& durationUs,
                                      std::string& error)
{
    return read(&planes, sound, timeUs, durationUs, error);
}

MovieReader::Sample MovieReader::nextSound(std::vector<s16>& sound, s64& timeUs, s64& durationUs, std::string& error)
{
    // Without an audio decoder nextSound() has nothing to wait for, so it ends at once rather than
    // setting pictures aside.
    if (!mState->audio)
        return Sample::End;
    return read(nullptr, sound, timeUs, durationUs, error);
}

// The step loop shared by next() and nextSound(). Each pass tries, in order: a frame a decoder has
// ready, a set-aside picture packet (next() only), the end-of-input flush, and a newly demuxed
// packet. It goes on until a sample, End, Full or Error comes out.
MovieReader::Sample MovieReader::read(MoviePlanes* planes, std::vector<s16>& sound, s64& timeUs, s64& durationUs,
                                      std::string& error)
{
    State& s = *mState;
    if (!s.format)
        return Sample::End;
    const bool soundOnly = planes == nullptr;
    for (;;) {
        if (s.aborted()) {
            error = "called off";
            return Sample::Error;
        }
        // What the decoders have ready comes first.
        for (AVCodecContext* codec : {soundOnly ? nullptr : s.video, s.audio}) {
            if (!codec)
                continue;
            const int r = avcodec_receive_frame(codec, s.frame);
            // EAGAIN means the decoder needs more input and EOF that a flushed decoder is drained;
            // either way the next decoder is tried.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                continue;
            if (r < 0) {
                error = ffmpegError("decoding", r);
                return Sample::Error;
            }
            const bool picture = codec == s.video;
            const int stream = picture ? s.videoIndex : s.audioIndex;
            timeUs = s.microseconds(s.frame->best_effort_timestamp, stream);
            s64& nextUs = picture ? s.nextVideoUs : s.nextAudioUs;
            // A frame without a time starts where the previous sample of its kind ended.
            if (timeUs == AV_NOPTS_VALUE)
                timeUs = nextUs;
            if (picture) {
                // Packet duration when known, otherwise one frame period: 25 fps gives 40000 µs; 0
                // when the rate is unknown too.
                durationUs = s.frame->pkt_duration > 0
                                 ? av_rescale_q(s.frame->pkt_duration, s.format->streams[stream]->time_base, {1, 1000000})
                                 : (s.info.frameRate > 0 ? s64(1e6 / s.info.frameRate) : 0);
                nextUs = timeUs + durationUs;
                const bool ok = s.toPlanes(*s.frame, *planes, error);
                av_frame_unref(s.frame);
                if (!ok)
                    return Sample::Error;
                return Sample::Picture;
            }
            // Example: 1024 samples at 48000 Hz last 21333 µs after integer division.
            durationUs = s.frame->sample_rate > 0 ? s64(s.frame->nb_samples) * 1000000 / s.frame->sample_rate : 0;
            nextUs = timeUs + durationUs;
            const bool ok = s.toSound(*s.frame, sound, error);
            av_frame_unref(s.frame);
            if (!ok)
                return Sample::Error;
            return Sample::Sound;
        }
        // Pictures set aside go to the decoder before anything read after them.
        if (!soundOnly && s.video && !s.setAside.empty()) {
            AVPacket* queued = s.setAside.front();
            s.setAside.pop_front();
            s.setAsideBytes -= u64(queued->size);
            const int r = avcodec_send_packet(s.video, queued);
            av_packet_free(&queued);
            if (r < 0 && r != AVERROR(EAGAIN) && r != AVERROR_INVALIDDATA) {
                error = ffmpegError("decoding", r);
                return Sample::Error;
            }
            continue;
        }
        // Input has ended. Sound-only mode flushes just the audio decoder. next() flushes each
        // open decoder once and returns End on a later pass, after the loop's first step has found
        // every decoder drained.
        if (s.demuxEnded) {
            if (soundOnly) {
                if (s.audioFlushed)
                    return Sample::End;
                avcodec_send_packet(s.audio, nullptr);
                s.audioFlushed = true;
                continue;
            }
            // Flushed and drained: nothing is left.
            if ((!s.video || s.videoFlushed) && (!s.audio || s.audioFlushed))
                return Sample::End;
            if (s.video && !s.videoFlushed) {
                avcodec_send_packet(s.video, nullptr);
                s.videoFlushed = true;
            }
            if (s.audio && !s.audioFlushed) {
                avcodec_send_packet(s.audio, nullptr);
                s.audioFlushed = true;
            }
            continue;
        }
        // In sound-only mode, once the set-aside pictures reach kMaxSetAsideBytes (64 MiB), Full
        // tells the caller to take pictures with next() before more sound is read.
        if (soundOnly && s.setAsideBytes >= kMaxSetAsideBytes)
            return Sample::Full;
        int r = av_read_frame(s.format, s.packet);
        if (r == AVERROR_EOF) {
            s.demuxEnded = true;
            continue;
        }
        if (r < 0) {
            error = s.aborted() ? "called off" : ffmpegError("reading the clip", r);
            return Sample::Error;
        }
        // The picture packet's data moves into a new packet that keeps its place in order, and
        // s.packet is left empty for the next read.
        if (soundOnly && s.packet->stream_index == s.videoIndex) {
            AVPacket* kept = av_packet_alloc();
            if (!kept) {
                av_packet_unref(s.packet);
                error = "no memory for the clip's pictures";
                return Sample::Error;
            }
            av_packet_move_ref(kept, s.packet);
            s.setAsideBytes += u64(kept->size);
            s.setAside.push_back(kept);
            continue;
        }
        // Packets of streams that are not decoded are only unreferenced.
        AVCodecContext* codec = s.packet->stream_index == s.videoIndex   ? s.video
                                : s.packet->stream_index == s.audioIndex ? s.audio
                                                                         : nullptr;
        if (codec) {
            r = avcodec_send_packet(codec, s.packet);
            // A damaged packet is skipped; the decoder goes on with the next.
            if (r < 0 && r != AVERROR(EAGAIN) && r != AVERROR_INVALIDDATA) {
                av_packet_unref(s.packet);
                error = ffmpegError("decoding", r);
                return Sample::Error;
            }
        }
        av_packet_unref(s.packet);
    }
}

// Seeks to the start, then discards decoder and resampler state and the set-aside pictures, and
// clears the pass flags and next-sample times so the following reads begin a fresh pass.
bool MovieReader::rewind(std::string& error)
{
    State& s = *mState;
    if (!s.format) {
        error = "the clip is not open";
        return false;
    }
    // All streams, target 0 in AV_TIME_BASE units, with no lower limit: the nearest seek point at
    // or before the start.
    const int r = avformat_seek_file(s.format, -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BACKWARD);
    if (r < 0) {
        // Formats without an index go back by byte.
        if (av_seek_frame(s.format, -1, 0, AVSEEK_FLAG_BYTE) < 0) {
            error = ffmpegError("going back to the start", r);
            return false;
        }
    }
    if (s.video)
        avcodec_flush_buffers(s.video);
    if (s.audio)
        avcodec_flush_buffers(s.audio);
    swr_free(&s.resampler); // its delayed samples belong to the old position
    s.dropSetAside();
    s.demuxEnded = s.videoFlushed = s.audioFlushed = false;
    s.nextVideoUs = s.nextAudioUs = 0;
    return true;
}
