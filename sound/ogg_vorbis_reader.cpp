/*
 * Decodes Ogg Vorbis from an rSoundSource through the libvorbisfile callback interface. The
 * reader, not the source, holds the read position, so each reader reads independently. open()
 * pairs the source's beginReading() with endReading() on failure or in close(), and ov_clear()
 * runs only after a successful open. Queries return neutral values (0, -1 or 0.0) while nothing is
 * open. read() hands back decoder-owned planar buffers and refuses a chained link whose channel
 * count differs from the first.
 */
#include "sound/ogg_vorbis_reader.h"

#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>

#include "sound/sound_loop.h"
#include "sound/sound_source.h"

// The decoder struct is allocated once and reused by every open() of this reader.
OggVorbisReader::OggVorbisReader() : mpFile(new OggVorbis_File) {}

OggVorbisReader::~OggVorbisReader()
{
    close();
    delete mpFile;
}

size_t OggVorbisReader::readCallback(void* out, size_t size, size_t count, void* self)
{
    OggVorbisReader& r = *static_cast<OggVorbisReader*>(self);
    // Guards the division by `size` below as well as the empty request.
    if (size == 0 || count == 0)
        return 0;
    const size_t got = r.mpSource->read(r.mPosition, size * count, out);
    r.mPosition += got;
    // The library counts in elements of `size` bytes, so a short read reports whole elements only,
    // while the position still advances by every byte read.
    return got / size;
}

int OggVorbisReader::seekCallback(void* self, s64 offset, int origin)
{
    OggVorbisReader& r = *static_cast<OggVorbisReader*>(self);
    const s64 size = s64(r.mpSource->mFileSize);
    // An unknown origin fails the seek.
    s64 base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? s64(r.mPosition) : origin == SEEK_END ? size : -1;
    if (base < 0)
        return -1;
    // Positions before the start or past the end stop there.
    s64 target = offset > size - base ? size : offset < -base ? 0 : base + offset;
    r.mPosition = u64(target);
    return 0;
}

int OggVorbisReader::closeCallback(void*) { return 0; } // the source stays with its owner

// Position in bytes, as the decoder expects from a tell call.
long OggVorbisReader::tellCallback(void* self) { return long(static_cast<OggVorbisReader*>(self)->mPosition); }

bool OggVorbisReader::open(rSoundSource& source, std::string& error)
{
    // Re-opening first releases any stream this reader had open.
    close();
    mpSource = &source;
    mPosition = 0;
    // Reading must begin before ov_open_callbacks, which already reads the headers through
    // readCallback.
    source.beginReading();
    const ov_callbacks callbacks = {readCallback, seekCallback, closeCallback, tellCallback};
    const int result = ov_open_callbacks(this, mpFile, nullptr, 0, callbacks);
    if (result != 0) {
        source.endReading();
        mpSource = nullptr;
        error = result == OV_ENOTVORBIS ? "not an Ogg Vorbis stream"
                : result == OV_EVERSION ? "an Ogg Vorbis version this decoder does not read"
                : result == OV_EREAD    ? "the stream cannot be read"
                                        : "a damaged Ogg Vorbis header";
        return false;
    }
    mOpen = true;
    // Recorded from the first link; read() compares every later link against it.
    mChannels = channels();
    return true;
}

void OggVorbisReader::close()
{
    if (!mOpen)
        return;
    ov_clear(mpFile);
    mpSource->endReading();
    mpSource = nullptr;
    mOpen = false;
}

u32 OggVorbisReader::channels() const
{
    // Link -1 asks for the current link's info; a missing or non-positive count gives 0.
    const vorbis_info* info = mOpen ? ov_info(mpFile, -1) : nullptr;
    return info && info->channels > 0 ? u32(info->channels) : 0;
}

u32 OggVorbisReader::rate() const
{
    const vorbis_info* info = mOpen ? ov_info(mpFile, -1) : nullptr;
    return info && info->rate > 0 ? u32(info->rate) : 0;
}

u32 OggVorbisReader::nominalBitRate() const
{
    const vorbis_info* info = mOpen ? ov_info(mpFile, -1) : nullptr;
    return info && info->bitrate_nominal > 0 ? u32(info->bitrate_nominal) : 0;
}

s64 OggVorbisReader::totalFrames() { return mOpen ? s64(ov_pcm_total(mpFile, -1)) : -1; }

f64 OggVorbisReader::totalSeconds() { return mOpen ? ov_time_total(mpFile, -1) : 0.0; }

void OggVorbisReader::loopComments(s64& start, s64& end)
{
    // Both are -1 unless the comment parser finds loop points.
    start = end = -1;
    vorbis_comment* comment = mOpen ? ov_comment(mpFile, -1) : nullptr;
    if (comment && comment->user_comments && comment->comments > 0)
        soundLoopFromComments(comment->user_comments, comment->comments, start, end);
}

long OggVorbisReader::read(f32**& planes, int frames)
{
    if (!mOpen)
        return -1;
    // Capped so callers never get more frames than kMaxFramesPerCall.
    if (frames > kMaxFramesPerCall)
        frames = kMaxFramesPerCall;
    int section = 0;
    // Retries up to 64 holes in a row, then reports the stream as damaged.
    for (int holes = 0; holes < 64; ++holes) { // gaps in the data are skipped, as the decoder advises
        const long got = ov_read_float(mpFile, &planes, frames, &section);
        if (got == OV_HOLE)
            continue;
        // A chained stream may change its channel count: the caller's buffers are made for the first.
        const vorbis_info* info = ov_info(mpFile, section);
        // Checked only when frames came back, so the end of the stream (0) and decoder errors pass
        // through unchanged.
        if (got > 0 && (!info || u32(info->channels) != mChannels))
            return -1;
        return got;
    }
    return -1;
}

// Fails when nothing is open or the decoder cannot reach the frame.
bool OggVorbisReader::seek(s64 frame) { return mOpen && ov_pcm_seek(mpFile, frame) == 0; }
