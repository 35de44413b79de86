/*
 * Names and writes a capture's files. AVI, MP4 and WebM frames go through a CaptureVideoWriter.
 * BMP and TGA frames are written one picture per frame, with the sound in a WAV file beside them.
 * open must come before writeFrame: it closes any earlier output, checks canWrite, records the
 * names and size, makes the folder and sets up the writers. For a video, sound blocks go through
 * VideoSound into the same writer. VideoSound keeps its first failure in `mSoundError`, and
 * takeSoundError hands that over once.
 */
#include "capture/capture_output.h"

#include <cstdio>

#include "platform/file_system.h"
#include "sound/sound_output.h"

namespace {

const char* imageExtension(u32 format) { return format == CAPTURE_TGA ? "tga" : "bmp"; }

CaptureContainer containerOf(u32 format)
{
    // Any format other than MP4 or WebM maps to AVI.
    return format == CAPTURE_MP4 ? CaptureContainer::Mp4 : format == CAPTURE_WEBM ? CaptureContainer::WebM : CaptureContainer::Avi;
}

// Any format other than TGA maps to BMP.
CaptureImageFormat imageFormatOf(u32 format) { return format == CAPTURE_TGA ? CaptureImageFormat::Tga : CaptureImageFormat::Bmp; }

// The engine path is resolved to a native path before the stat. A successful stat counts as the
// file existing.
bool fileExists(const std::string& enginePath)
{
    platform::FileStatus status;
    return platform::statPath(platform::resolvePath(enginePath.c_str()), status);
}

} // namespace

// The mixer's blocks into the video's sound stream.
class CaptureOutput::VideoSound final : public SoundOutput {
public:
    VideoSound(CaptureVideoWriter& writer, u32 channels, std::string& error)
        : mWriter(writer), mChannels(channels), mError(error)
    {
    }
    u32 channels() const override { return mChannels; }
    // Only the first failure is kept in the shared error string. Later failures still return false
    // but leave that message in place.
    bool write(const s16* frames, u32 count) override
    {
        std::string why;
        if (mWriter.writeAudio(frames, count, why))
            return true;
        if (mError.empty())
            mError = why;
        return false;
    }
    const char* driverName() const override { return "capture"; }

private:
    CaptureVideoWriter& mWriter;
    u32 mChannels;
    std::string& mError;
};

CaptureOutput::CaptureOutput() = default;

CaptureOutput::~CaptureOutput()
{
    std::string ignored;
    close(ignored);
}

std::string CaptureOutput::videoPath(const std::string& folder, const std::string& prefix, u32 index, u32 format)
{
    char name[32];
    // For example, index 7 gives "0007" followed by the container's extension. Indices past 9999
    // simply print wider.
    std::snprintf(name, sizeof name, "%04u.%s", index, CaptureVideoWriter::extension(containerOf(format)));
    return folder + "\\" + prefix + name;
}

std::string CaptureOutput::imagePath(const std::string& folder, const std::string& prefix, u32 index, u32 frame,
                                     u32 format)
{
    char name[40];
    // For example, index 7, frame 12 as TGA gives "0007-00012.tga".
    std::snprintf(name, sizeof name, "%04u-%05u.%s", index, frame, imageExtension(format));
    return folder + "\\" + prefix + name;
}

std::string CaptureOutput::soundPath(const std::string& folder, const std::string& prefix, u32 index)
{
    char name[16];
    std::snprintf(name, sizeof name, "%04u.wav", index);
    return folder + "\\" + prefix + name;
}

u32 CaptureOutput::firstFreeIndex(const std::string& folder, const std::string& prefix, u32 format)
{
    // Only frame 0's picture is checked for picture formats. If every index below 1000000 is
    // taken, 1000000 is returned.
    u32 n = 0;
    for (; n < 1000000; ++n) {
        const std::string first = isVideo(format) ? videoPath(folder, prefix, n, format) : imagePath(folder, prefix, n, 0, format);
        if (!fileExists(first))
            break;
    }
    return n;
}

bool CaptureOutput::canWrite(u32 format, u32 width, u32 height, std::string& error)
{
    if (!knownFormat(format)) {
        error = "mFormat must be 0 (AVI), 1 (BMP), 2 (TGA), 3 (MP4) or 4 (WebM)";
        return false;
    }
    // Video formats are checked for availability only; the size is not checked here.
    if (isVideo(format))
        return CaptureVideoWriter::available(containerOf(format), error);
    return captureImageFits(imageFormatOf(format), width, height, error);
}

bool CaptureOutput::open(const std::string& folder, const std::string& prefix, u32 index, u32 format, u32 width,
                         u32 height, f32 fps, u32 soundChannels, std::string& error)
{
    std::string ignored;
    close(ignored);
    if (!canWrite(format, width, height, error))
        return false;
    mFolder = folder;
    mPrefix = prefix;
    mIndex = index;
    mFormat = format;
    mWidth = width;
    mHeight = height;
    mSoundError.clear();
    // The result of making the folder is not checked here.
    platform::makeDirectory(platform::resolvePath(folder.c_str()));
    if (isVideo(format)) {
        mFileName = platform::resolvePath(videoPath(folder, prefix, index, format).c_str());
        mpVideo = std::make_unique<CaptureVideoWriter>();
        CaptureVideoWriter::Setup setup;
        setup.container = containerOf(format);
        setup.width = width;
        setup.height = height;
        setup.fps = fps;
        setup.audioChannels = soundChannels;
        // When the writer cannot open, it is dropped and `mOpen` stays false.
        if (!mpVideo->open(mFileName, setup, error)) {
            mpVideo.reset();
            return false;
        }
        // VideoSound refers to `*mpVideo` and `mSoundError`, so it must go before the writer;
        // close resets it first.
        if (soundChannels)
            mpSound = std::make_unique<VideoSound>(*mpVideo, soundChannels, mSoundError);
    } else {
        // For pictures, `mFileName` names frame 0's file.
        mFileName = platform::resolvePath(imagePath(folder, prefix, index, 0, format).c_str());
        if (soundChannels) {
            const std::string wave = platform::resolvePath(soundPath(folder, prefix, index).c_str());
            mpSound = WaveFileOutput::create(wave, soundChannels, error);
            if (!mpSound)
                return false;
        }
    }
    mOpen = true;
    return true;
}

bool CaptureOutput::writeFrame(u32 frame, const CaptureRowSource& rows, std::string& error)
{
    if (!mOpen) {
        error = "the capture's output is not open";
        return false;
    }
    // Video frames go to the writer in call order; `frame` is used only for picture file names.
    if (mpVideo)
        return mpVideo->writeFrame(rows, error);
    const std::string path = platform::resolvePath(imagePath(mFolder, mPrefix, mIndex, frame, mFormat).c_str());
    return writeCaptureImage(imageFormatOf(mFormat), path, mWidth, mHeight, rows, error);
}

std::string CaptureOutput::takeSoundError()
{
    std::string error;
    // Swapping leaves `mSoundError` empty, so each failure is reported once.
    error.swap(mSoundError);
    return error;
}

u64 CaptureOutput::frameBytesBound() const
{
    if (!isVideo(mFormat))
        return captureImageBytes(imageFormatOf(mFormat), mWidth, mHeight);
    // A lossless frame of noise may come out a little larger than the raw picture.
    return u64(mWidth) * mHeight * 4 + (1 << 20);
}

bool CaptureOutput::close(std::string& error)
{
    bool ok = true;
    mpSound.reset(); // a WAV file writes its final sizes here
    if (mpVideo) {
        ok = mpVideo->close(error);
        mpVideo.reset();
    }
    // The output counts as closed even when closing the video fails.
    mOpen = false;
    return ok;
}
