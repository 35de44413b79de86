/*
 * Encodes BGRA pictures and interleaved 16-bit sound into AVI, MP4 or WebM with FFmpeg, writing
 * through its own IO callbacks to either a file descriptor or a byte vector. open checks the
 * setup, builds the muxer, the video encoder, an optional sound encoder with a resampler and a
 * sample queue, and the picture converter, then writes the header. writeFrame and writeAudio then
 * feed the encoders, and close empties them, writes the trailer and frees everything. All of this
 * lives in one State whose address the IO callbacks receive, and open resets that State, so a
 * writer can be opened again after close.
 */
#include "capture/capture_video_writer.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "capture/ffmpeg_io.h"
#include "platform/file_system.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

// For each container: the muxer name and up to two encoder names per stream, tried in order, so a
// build that lacks the first can fall back to the second.
struct Encoders {
    const char* muxer;
    const char* video[2]; // by name, the first this FFmpeg has
    const char* audio[2];
    bool evenSize;        // 4:2:0 encoders that need whole chroma samples
};

const Encoders& encodersFor(CaptureContainer container)
{
    static const Encoders kAvi{"avi", {"ffv1", nullptr}, {"pcm_s16le", nullptr}, false};
    static const Encoders kMp4{"mp4", {"libx264", "h264"}, {"aac", nullptr}, true};
    static const Encoders kWebM{"webm", {"libvpx-vp9", "vp9"}, {"libopus", "opus"}, false};
    // Any container other than Mp4 and WebM gets the AVI set.
    switch (container) {
    case CaptureContainer::Mp4: return kMp4;
    case CaptureContainer::WebM: return kWebM;
    default: return kAvi;
    }
}

// Returns the first named encoder this FFmpeg build has, skipping null entries, or null when there
// is none.
const AVCodec* findEncoder(const char* const (&names)[2])
{
    for (const char* name : names)
        if (name)
            if (const AVCodec* codec = avcodec_find_encoder_by_name(name))
                return codec;
    return nullptr;
}

AVPixelFormat videoFormatOf(const AVCodec* codec)
{
    // RGB without chroma subsampling where the codec keeps it (FFV1), else 4:2:0.
    const AVPixelFormat wanted[] = {AV_PIX_FMT_BGR0, AV_PIX_FMT_YUV420P};
    // The preference order decides: BGR0 before 4:2:0, whichever the codec lists. A codec listing
    // neither gets its first format, and one listing none is given 4:2:0.
    for (AVPixelFormat f : wanted)
        for (const AVPixelFormat* p = codec->pix_fmts; p && *p != AV_PIX_FMT_NONE; ++p)
            if (*p == f)
                return f;
    return codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
}

AVSampleFormat sampleFormatOf(const AVCodec* codec)
{
    // 16-bit integers first, then planar float, then packed float. Otherwise the codec's first
    // format, or 16-bit when it lists none.
    const AVSampleFormat wanted[] = {AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT};
    for (AVSampleFormat f : wanted)
        for (const AVSampleFormat* p = codec->sample_fmts; p && *p != AV_SAMPLE_FMT_NONE; ++p)
            if (*p == f)
                return f;
    return codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
}

AVChannelLayout layoutFor(u32 channels)
{
    // The mixer's six channels: front left, front right, centre, low frequency, rear left, rear right.
    if (channels == 6)
        return AV_CHANNEL_LAYOUT_5POINT1_BACK;
    if (channels == 1)
        return AV_CHANNEL_LAYOUT_MONO;
    return AV_CHANNEL_LAYOUT_STEREO;
}

} // namespace

// Everything an open writer holds: the output target, FFmpeg contexts, converters and counters.
// free returns it all to the closed state.
struct CaptureVideoWriter::State {
    Setup setup;
    // The output file descriptor, used when memory is null; when both are unset, nothing is open.
    int fd = -1;
    std::vector<u8>* memory = nullptr; // instead of the file
    // The write offset into memory, moved by seek; files keep their offset in the descriptor
    // instead.
    u64 position = 0;
    int ioError = 0; // errno of the first failed write
    // The largest size the output has reached. Seeking back to rewrite the header never lowers it.
    u64 fileBytes = 0;
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVAudioFifo* fifo = nullptr;
    std::vector<u8> source; // the picture as BGRA, at the encoded size
    // Rounded up to even for 4:2:0 encoders, otherwise equal to the setup size.
    u32 encodedWidth = 0, encodedHeight = 0;
    // Timestamp of the next picture in units of 1/fps, so it is also the count of pictures sent.
    s64 nextPicture = 0;
    // Timestamp of the next sound frame in samples, including any silence padding.
    s64 nextSample = 0;
    // Input sample frames accepted by writeAudio, counted before encoding.
    u64 audioIn = 0;
    // Set only when open succeeds; without it, writeFrame refuses and close skips flushing.
    bool headerWritten = false;

    // In memory, a write that passes the end grows the vector, and any other write overwrites in
    // place, so the muxer can seek back and patch its header.
    static int writePacket(void* opaque, u8* data, int size)
    {
        auto* s = static_cast<State*>(opaque);
        if (s->memory) {
            if (s->memory->size() < s->position + u64(size))
                s->memory->resize(size_t(s->position + u64(size)));
            std::memcpy(s->memory->data() + s->position, data, size_t(size));
            s->position += u64(size);
            s->fileBytes = s->memory->size();
            return size;
        }
        const s64 done = platform::writeFile(s->fd, data, size_t(size));
        // A short write with no error reported is taken as a full disk (ENOSPC). Only the first
        // error is kept, because drain and close report it by name.
        if (done != size) {
            const int error = done < 0 ? platform::lastError() : ENOSPC;
            if (!s->ioError)
                s->ioError = error;
            return AVERROR(error);
        }
        // The descriptor's offset after the write raises the high mark; a write after a backward
        // seek leaves the mark unchanged.
        const s64 at = platform::tellFile(s->fd);
        if (at > 0 && u64(at) > s->fileBytes)
            s->fileBytes = u64(at);
        return size;
    }

    // Serves FFmpeg's seeks. AVSEEK_SIZE asks for the total size rather than a move, and
    // AVSEEK_FORCE is only a hint, so it is dropped.
    static s64 seek(void* opaque, s64 offset, int whence)
    {
        auto* s = static_cast<State*>(opaque);
        if (s->memory) {
            whence &= ~AVSEEK_FORCE;
            const s64 size = s64(s->memory->size());
            if (whence & AVSEEK_SIZE)
                return size;
            // An unknown whence maps to -1 and is refused. A position past the end is allowed, and
            // the next write fills the gap with zeros when it resizes the vector.
            const s64 base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s64(s->position) : whence == SEEK_END ? size : -1;
            if (base < 0 || base + offset < 0)
                return AVERROR(EINVAL);
            s->position = u64(base + offset);
            return s64(s->position);
        }
        if (whence & AVSEEK_SIZE)
            return platform::fileSize(s->fd);
        whence &= ~AVSEEK_FORCE;
        s64 base = 0;
        if (whence == SEEK_CUR)
            base = platform::tellFile(s->fd);
        else if (whence == SEEK_END)
            base = platform::fileSize(s->fd);
        else if (whence != SEEK_SET)
            return AVERROR(EINVAL);
        if (base < 0 || base + offset < 0)
            return AVERROR(EINVAL);
        const s64 at = platform::seekFile(s->fd, u64(base + offset));
        // A failed seek reports the platform's error code in FFmpeg's negative form.
        return at < 0 ? AVERROR(platform::lastError()) : at;
    }

    // Sends what the encoder gives back to the muxer.
    bool drain(AVCodecContext* codec, AVStream* stream, std::string& error)
    {
        // One frame sent can yield zero, one or several packets. EAGAIN means the encoder needs
        // more input and EOF means a flush is complete; both end the loop as success.
        for (;;) {
            int r = avcodec_receive_packet(codec, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0) {
                error = ffmpegError("encoding", r);
                return false;
            }
            // Encoder timestamps are in the codec's time base, and the muxer may have chosen a
            // different one for the stream when it wrote the header.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            r = av_interleaved_write_frame(format, packet);
            if (r < 0) {
                // When the IO callback failed, its errno supplies the message, so a full disk
                // reads as such rather than as a general FFmpeg error.
                error = ioError ? std::string("writing the video failed: ") + std::strerror(ioError)
                                : ffmpegError("writing the video", r);
                return false;
            }
        }
    }

    // A null frame starts the encoder's flush. EOF from sending means the encoder was already
    // flushed, and that is not treated as failure.
    bool encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string& error)
    {
        const int r = avcodec_send_frame(codec, frame);
        if (r < 0 && r != AVERROR_EOF) {
            error = ffmpegError("encoding", r);
            return false;
        }
        return drain(codec, stream, error);
    }

    // Encodes whole encoder frames of the queued sound; with `last`, the rest as well.
    bool encodeQueuedSound(bool last, std::string& error)
    {
        if (!audio)
            return true;
        // Encoders with no fixed frame size report 0 and get 1024-sample frames. With frameSize
        // 1024, writing 1200 samples encodes one frame and leaves 176 queued.
        const int frameSize = audio->frame_size > 0 ? audio->frame_size : 1024;
        // Whether the encoder accepts a final frame shorter than frameSize; when it does not, the
        // last frame is padded with silence.
        const bool smallLast = audio->codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
        // Without `last`, only whole frames leave the queue; with it, the remainder goes too. For
        // example, 1500 queued at close with frameSize 1024 gives one frame of 1024, then 476
        // samples padded to 1024 with 548 silent ones when smallLast is false.
        while (av_audio_fifo_size(fifo) >= frameSize || (last && av_audio_fifo_size(fifo) > 0)) {
            const int available = av_audio_fifo_size(fifo);
            int count = available < frameSize ? available : frameSize;
            // The encoder may still reference the previous frame, so the frame is unreferenced and
            // given a fresh buffer each time.
            av_frame_unref(sound);
            sound->nb_samples = count < frameSize && !smallLast ? frameSize : count;
            sound->format = audio->sample_fmt;
            sound->sample_rate = audio->sample_rate;
            av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
            int r = av_frame_get_buffer(sound, 0);
            if (r < 0) {
                error = ffmpegError("sound frame", r);
                return false;
            }
            // Silence covers the whole frame first, and the queued samples then overwrite its
            // start.
            if (sound->nb_samples > count)
                av_samples_set_silence(sound->extended_data, 0, sound->nb_samples, audio->ch_layout.nb_channels,
                                       audio->sample_fmt);
            av_audio_fifo_read(fifo, reinterpret_cast<void**>(sound->extended_data), count);
            sound->pts = nextSample;
            // Padding counts toward the timestamps, so the sound stays continuous at its sample
            // rate.
            nextSample += sound->nb_samples;
            if (!encode(audio, audioStream, sound, error))
                return false;
        }
        return true;
    }

    // Releases everything in any state, including a half-built open. Each pointer ends null and fd
    // ends at -1, so a later close returns at once.
    void free()
    {
        sws_freeContext(scaler);
        scaler = nullptr;
        swr_free(&resampler);
        if (fifo)
            av_audio_fifo_free(fifo);
        fifo = nullptr;
        av_frame_free(&picture);
        av_frame_free(&sound);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format) {
            // Detached first, because the IO context and its buffer are freed separately below.
            format->pb = nullptr;
            avformat_free_context(format);
        }
        format = nullptr;
        if (io) {
            // Frees io->buffer rather than the buffer allocated in open, because FFmpeg may
            // replace the buffer while it is in use.
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (fd >= 0)
            platform::closeFile(fd);
        fd = -1;
        // The caller's vector is kept intact and only forgotten.
        memory = nullptr;
        headerWritten = false;
    }
};

CaptureVideoWriter::CaptureVideoWriter() : mState(std::make_unique<State>()) {}

// Finishes any open video; a destructor cannot return the error, so it is dropped.
CaptureVideoWriter::~CaptureVideoWriter()
{
    std::string ignored;
    close(ignored);
}

const char* CaptureVideoWriter::extension(CaptureContainer container)
{
    switch (container) {
    case CaptureContainer::Mp4: return "mp4";
    case CaptureContainer::WebM: return "webm";
    default: return "avi";
    }
}

// Checks the muxer, then the video encoder, then the sound encoder, and names the first one
// missing, using the first name of the encoder pair. The sound encoder is checked even when no
// sound is wanted.
bool CaptureVideoWriter::available(CaptureContainer container, std::string& why)
{
    const Encoders& e = encodersFor(container);
    if (!av_guess_format(e.muxer, nullptr, nullptr)) {
        why = std::string("this FFmpeg cannot write ") + e.muxer + " files";
        return false;
    }
    if (!findEncoder(e.video)) {
        why = std::string("this FFmpeg has no ") + e.video[0] + " encoder";
        return false;
    }
    if (!findEncoder(e.audio)) {
        why = std::string("this FFmpeg has no ") + e.audio[0] + " encoder";
        return false;
    }
    return true;
}

bool CaptureVideoWriter::isOpen() const { return mState->format != nullptr; }
// Pictures handed to the encoder, read from the timestamp counter.
u64 CaptureVideoWriter::framesWritten() const { return u64(mState->nextPicture); }
// Sample frames accepted into the queue, not the ones already encoded.
u64 CaptureVideoWriter::audioFramesWritten() const { return mState->audioIn; }
u64 CaptureVideoWriter::fileBytes() const { return mState->fileBytes; }

bool CaptureVideoWriter::openInMemory(std::vector<u8>* bytes, const Setup& setup, std::string& error)
{
    if (!bytes) {
        error = "nowhere to write the video";
        return false;
    }
    // Emptied first, so the vector ends up holding only this video's bytes.
    bytes->clear();
    return open(std::string(), setup, error, bytes);
}

bool CaptureVideoWriter::open(const std::string& path, const Setup& setup, std::string& error)
{
    return open(path, setup, error, nullptr);
}

bool CaptureVideoWriter::open(const std::string& path, const Setup& setup, std::string& error, std::vector<u8>* bytes)
{
    // Any video already open is closed first, with its error ignored, and the State is then reset
    // to defaults.
    ffmpegQuiet();
    std::string ignored;
    close(ignored);
    State& s = *mState;
    s = State{};
    s.setup = setup;
    s.memory = bytes;
    const Encoders& e = encodersFor(setup.container);
    // The negated comparison also rejects NaN; infinity is rejected separately.
    if (setup.width == 0 || setup.height == 0 || !(setup.fps > 0.0f) || !std::isfinite(setup.fps)) {
        error = "a video needs a size and a frame rate";
        return false;
    }
    if (setup.audioChannels != 0 && setup.audioChannels != 1 && setup.audioChannels != 2 && setup.audioChannels != 6) {
        error = "the sound must have 1, 2 or 6 channels";
        return false;
    }
    if (!available(setup.container, error))
        return false;
    // Every failure after this point goes through fail. It frees what was built and removes the
    // file only when this call created it; a memory target is left as it is.
    auto fail = [&](std::string why) {
        const bool created = s.fd >= 0;
        s.free();
        if (created)
            platform::removeFile(path);
        error = std::move(why);
        return false;
    };

    if (!s.memory) {
        s.fd = platform::openFile(path, platform::FileAccess::Write);
        if (s.fd < 0) {
            error = "cannot create " + path + " (" + std::strerror(platform::lastError()) + ")";
            return false;
        }
    }
    // The muxer is chosen by name, and no file name is passed because the output goes through the
    // custom IO below.
    int r = avformat_alloc_output_context2(&s.format, nullptr, e.muxer, nullptr);
    if (r < 0 || !s.format)
        return fail(ffmpegError("video file", r));
    ffmpegRefuseNestedOpens(s.format);
    constexpr int kIoBuffer = 1 << 16;
    auto* buffer = static_cast<u8*>(av_malloc(kIoBuffer));
    // The callbacks receive &s as their opaque pointer. The State lives behind mState, so its
    // address stays fixed for the life of the writer. The IO is write-only, with no read callback.
    s.io = buffer ? avio_alloc_context(buffer, kIoBuffer, 1, &s, nullptr, State::writePacket, State::seek) : nullptr;
    if (!s.io) {
        av_free(buffer);
        return fail("no memory for the video file's buffer");
    }
    s.format->pb = s.io;
    s.format->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT; // no encoder versions in the file

    // Video.
    const AVCodec* videoCodec = findEncoder(e.video);
    s.video = avcodec_alloc_context3(videoCodec);
    if (!s.video)
        return fail("no memory for the video encoder");
    // 4:2:0 needs even sizes: 161 becomes 162, and 90 stays 90.
    s.encodedWidth = e.evenSize ? (setup.width + 1) & ~1u : setup.width;
    s.encodedHeight = e.evenSize ? (setup.height + 1) & ~1u : setup.height;
    // The int casts need 31 bits. A width of 0xFFFFFFFF rounds up to 0, and the smaller-than-width
    // test catches it.
    if (s.encodedWidth > 0x7FFFFFFF || s.encodedHeight > 0x7FFFFFFF || s.encodedWidth < setup.width)
        return fail("the picture is too large for a video");
    // The frame rate is kept to thousandths: 40 gives 40000/1000 and 29.97 gives 29970/1000. The
    // time base is the inverse, so each timestamp step of one is one picture.
    const AVRational rate{s32(std::lround(f64(setup.fps) * 1000.0)), 1000};
    s.video->width = int(s.encodedWidth);
    s.video->height = int(s.encodedHeight);
    s.video->pix_fmt = videoFormatOf(videoCodec);
    s.video->time_base = av_inv_q(rate);
    s.video->framerate = rate;
    s.video->sample_aspect_ratio = {1, 1};
    // Bit-exact flags on the muxer, encoders and scaler keep the bytes the same from run to run,
    // which the capture tests compare.
    s.video->flags |= AV_CODEC_FLAG_BITEXACT;
    // 4:2:0 output is tagged as limited-range BT.709, to match the conversion set on the scaler
    // below.
    if (s.video->pix_fmt == AV_PIX_FMT_YUV420P) {
        s.video->color_range = AVCOL_RANGE_MPEG;
        s.video->colorspace = AVCOL_SPC_BT709;
        s.video->color_primaries = AVCOL_PRI_BT709;
        s.video->color_trc = AVCOL_TRC_BT709;
    }
    // A muxer with this flag wants the codec's setup data in the file header rather than in the
    // stream.
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER)
        s.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    // The option sets differ by container; for WebM, crf with a zero bit rate asks libvpx for
    // constant quality.
    if (setup.container == CaptureContainer::Mp4) {
        av_dict_set(&options, "crf", "16", 0);
        av_dict_set(&options, "preset", "medium", 0);
    } else if (setup.container == CaptureContainer::WebM) {
        av_dict_set(&options, "crf", "20", 0);
        av_dict_set(&options, "b", "0", 0);
        av_dict_set(&options, "deadline", "good", 0);
        av_dict_set(&options, "cpu-used", "4", 0);
    } else {
        av_dict_set(&options, "level", "3", 0);
        av_dict_set(&options, "context", "1", 0);
        av_dict_set(&options, "g", "1", 0); // every picture a key frame
    }
    r = avcodec_open2(s.video, videoCodec, &options);
    av_dict_free(&options);
    if (r < 0)
        return fail(ffmpegError(videoCodec->name, r));
    s.videoStream = avformat_new_stream(s.format, nullptr);
    if (!s.videoStream || avcodec_parameters_from_context(s.videoStream->codecpar, s.video) < 0)
        return fail("no memory for the video stream");
    // The stream starts in the codec's time base; avformat_write_header may still change it, and
    // drain allows for that.
    s.videoStream->time_base = s.video->time_base;
    s.videoStream->avg_frame_rate = rate;
    s.videoStream->r_frame_rate = rate;

    // Sound.
    if (setup.audioChannels) {
        const AVCodec* audioCodec = findEncoder(e.audio);
        s.audio = avcodec_alloc_context3(audioCodec);
        if (!s.audio)
            return fail("no memory for the sound encoder");
        s.audio->sample_rate = kAudioRate;
        s.audio->sample_fmt = sampleFormatOf(audioCodec);
        AVChannelLayout layout = layoutFor(setup.audioChannels);
        av_channel_layout_copy(&s.audio->ch_layout, &layout);
        s.audio->time_base = {1, int(kAudioRate)};
        s.audio->flags |= AV_CODEC_FLAG_BITEXACT;
        // PCM in AVI has a rate fixed by its format. Other sound encoders get 192 kb/s, or 384
        // kb/s for six channels.
        if (setup.container != CaptureContainer::Avi)
            s.audio->bit_rate = setup.audioChannels > 2 ? 384000 : 192000;
        if (s.format->oformat->flags & AVFMT_GLOBALHEADER)
            s.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        r = avcodec_open2(s.audio, audioCodec, nullptr);
        if (r < 0)
            return fail(ffmpegError(audioCodec->name, r));
        s.audioStream = avformat_new_stream(s.format, nullptr);
        if (!s.audioStream || avcodec_parameters_from_context(s.audioStream->codecpar, s.audio) < 0)
            return fail("no memory for the sound stream");
        s.audioStream->time_base = s.audio->time_base;
        // Input is interleaved 16-bit at the same rate and layout, so the resampler only changes
        // the sample format to the encoder's.
        r = swr_alloc_set_opts2(&s.resampler, &s.audio->ch_layout, s.audio->sample_fmt, int(kAudioRate), &layout,
                                AV_SAMPLE_FMT_S16, int(kAudioRate), 0, nullptr);
        if (r < 0 || swr_init(s.resampler) < 0)
            return fail("the sound cannot be converted for its encoder");
        // The queue starts at 4096 samples and grows as writes need.
        s.fifo = av_audio_fifo_alloc(s.audio->sample_fmt, setup.audioChannels, 4096);
        s.sound = av_frame_alloc();
        if (!s.fifo || !s.sound)
            return fail("no memory for the sound");
    }

    s.picture = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (!s.picture || !s.packet)
        return fail("no memory for the pictures");
    s.picture->format = s.video->pix_fmt;
    s.picture->width = s.video->width;
    s.picture->height = s.video->height;
    // One picture buffer is reused for every frame and made writable again in writeFrame.
    if (av_frame_get_buffer(s.picture, 0) < 0)
        return fail("no memory for the pictures");
    // Input and output are the same size, so the scaler only converts BGRA to the encoder's pixel
    // format.
    s.scaler = sws_getContext(int(s.encodedWidth), int(s.encodedHeight), AV_PIX_FMT_BGRA, int(s.encodedWidth),
                              int(s.encodedHeight), s.video->pix_fmt, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_BITEXACT,
                              nullptr, nullptr, nullptr);
    if (!s.scaler)
        return fail("the pictures cannot be converted for their encoder");
    // Source in full range (1) with default coefficients, target BT.709 in limited range (0);
    // brightness 0, and contrast and saturation of 1 in 16.16 fixed point.
    if (s.video->pix_fmt == AV_PIX_FMT_YUV420P)
        sws_setColorspaceDetails(s.scaler, sws_getCoefficients(SWS_CS_DEFAULT), 1, sws_getCoefficients(SWS_CS_ITU709),
                                 0, 0, 1 << 16, 1 << 16);
    // Zeroed once; each frame overwrites the rows and copies the padding again.
    s.source.assign(size_t(s.encodedWidth) * s.encodedHeight * 4, 0);

    AVDictionary* muxOptions = nullptr;
    // Fragmented MP4 with an empty moov up front: the index goes out with each fragment rather
    // than only at the end.
    if (setup.container == CaptureContainer::Mp4)
        av_dict_set(&muxOptions, "movflags", "+frag_keyframe+empty_moov+default_base_moof", 0);
    r = avformat_write_header(s.format, &muxOptions);
    av_dict_free(&muxOptions);
    if (r < 0)
        return fail(ffmpegError("writing the video header", r));
    // Only from here do writeFrame and writeAudio accept data.
    s.headerWritten = true;
    return true;
}

// rows fills one row of setup.width BGRA pixels at a time; a false from it ends the frame with its
// error.
bool CaptureVideoWriter::writeFrame(const CaptureRowSource& rows, std::string& error)
{
    State& s = *mState;
    if (!s.headerWritten) {
        error = "the video is not open";
        return false;
    }
    const size_t stride = size_t(s.encodedWidth) * 4;
    for (u32 y = 0; y < s.setup.height; ++y) {
        u8* row = &s.source[y * stride];
        if (!rows(y, row, error))
            return false;
        for (u32 x = s.setup.width; x < s.encodedWidth; ++x) // padding repeats the edge
            std::memcpy(row + size_t(x) * 4, row + size_t(s.setup.width - 1) * 4, 4);
    }
    // The extra rows of an even-rounded height copy the last real row. For example, height 91 is
    // encoded as 92, with row 91 a copy of row 90.
    for (u32 y = s.setup.height; y < s.encodedHeight; ++y)
        std::memcpy(&s.source[y * stride], &s.source[(s.setup.height - 1) * stride], stride);
    // The encoder may still hold the previous picture's buffer, so this gives the frame a buffer
    // of its own before it is filled.
    if (av_frame_make_writable(s.picture) < 0) {
        error = "no memory for a picture";
        return false;
    }
    const u8* planes[1] = {s.source.data()};
    const int strides[1] = {int(stride)};
    sws_scale(s.scaler, planes, strides, 0, int(s.encodedHeight), s.picture->data, s.picture->linesize);
    // Timestamps count pictures in units of 1/fps.
    s.picture->pts = s.nextPicture++;
    return s.encode(s.video, s.videoStream, s.picture, error);
}

// `frames` holds count interleaved sample frames of audioChannels samples each. Before open, or
// with no sound stream, the call returns true and writes nothing.
bool CaptureVideoWriter::writeAudio(const s16* frames, u32 count, std::string& error)
{
    State& s = *mState;
    if (!s.headerWritten || !s.audio || count == 0)
        return true;
    u8** converted = nullptr;
    int r = av_samples_alloc_array_and_samples(&converted, nullptr, int(s.setup.audioChannels), int(count),
                                               s.audio->sample_fmt, 0);
    if (r < 0) {
        error = "no memory for the sound";
        return false;
    }
    const u8* in[1] = {reinterpret_cast<const u8*>(frames)};
    // The rate is the same in and out, so at most count frames come back, which the buffer can
    // hold.
    const int got = swr_convert(s.resampler, converted, int(count), in, int(count));
    // A short queue write counts as failure.
    bool ok = got >= 0 && av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(converted), got) == got;
    av_freep(&converted[0]);
    av_freep(&converted);
    if (!ok) {
        error = "the sound could not be queued for its encoder";
        return false;
    }
    s.audioIn += count;
    // Only whole encoder frames are encoded now; the rest waits for later calls or for close.
    return s.encodeQueuedSound(false, error);
}

bool CaptureVideoWriter::close(std::string& error)
{
    State& s = *mState;
    // With nothing open, closing again or closing before any open returns true and does nothing.
    if (!s.format && s.fd < 0 && !s.memory)
        return true;
    bool ok = true;
    if (s.headerWritten) {
        std::string why;
        // After a failed write the encoders are still emptied, so the index covers what is there.
        if (!s.encodeQueuedSound(true, why) || (s.audio && !s.encode(s.audio, s.audioStream, nullptr, why)) ||
            !s.encode(s.video, s.videoStream, nullptr, why)) {
            ok = false;
            error = why;
        }
        // The trailer is written even after a failed flush, so the file ends with an index for
        // what it holds; the first error is the one kept.
        const int r = av_write_trailer(s.format);
        if (r < 0 && ok) {
            ok = false;
            error = s.ioError ? std::string("writing the video failed: ") + std::strerror(s.ioError)
                              : ffmpegError("finishing the video", r);
        }
        // Pushes whatever is still in the 64 KiB IO buffer through writePacket before free closes
        // the descriptor.
        avio_flush(s.io);
    }
    s.free();
    return ok;
}
