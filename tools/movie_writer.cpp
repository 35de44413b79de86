/*
 * Generates a synthetic test movie from a small settings text. Every picture carries its frame
 * number as a binary strip along the top and a moving gradient below. Every marker-th picture adds
 * a white square. The optional sound is a steady tone, with a 1000 Hz beep over the same marked
 * pictures. parseMovieSource validates the settings, drawMoviePicture and makeMovieSound produce
 * each picture and the whole sound, and buildMovie feeds them picture by picture to an in-memory
 * CaptureVideoWriter.
 */
#include "tools/movie_writer.h"

#include <cmath>
#include <cstring>

#include "capture/capture_video_writer.h"
#include "tools/source_settings.h"

namespace {

constexpr u32 kSoundRate = CaptureVideoWriter::kAudioRate;
constexpr f64 kTwoPi = 6.283185307179586;

} // namespace

// One eighth of the height, but never under 8 rows: 1080 gives 135, and 48 gives 8.
u32 movieCodeHeight(u32 height) { return height / 8 > 8 ? height / 8 : 8; }

bool parseMovieSource(const std::string& text, MovieSource& out, std::string& error)
{
    SourceSettings settings;
    if (!settings.parse(text, {"width", "height", "fps", "frames", "codec", "sound", "tone", "marker"}, error))
        return false;
    // out is reset to its defaults before any value is read; keys outside the list above are
    // refused by parse.
    out = MovieSource{};
    if (!settings.unsignedValue("width", 2, 1920, out.width, error) ||
        !settings.unsignedValue("height", 2, 1080, out.height, error) ||
        !settings.unsignedValue("fps", 1, 120, out.fps, error) ||
        !settings.unsignedValue("frames", 1, 36000, out.frames, error) ||
        !settings.unsignedValue("tone", 20, 20000, out.tone, error) ||
        !settings.unsignedValue("marker", 0, 36000, out.marker, error))
        return false;
    // The code strip may take at most half the height, and each of the kMovieCodeCells cells needs
    // at least one pixel column.
    if (out.height < movieCodeHeight(out.height) * 2 || out.width < kMovieCodeCells) {
        error = "the picture is too small for its number (at least 12 x 16 pixels)";
        return false;
    }
    if (settings.has("codec")) {
        out.codec = SourceSettings::lower(settings.text("codec"));
        if (out.codec != "vp9" && out.codec != "h264" && out.codec != "ffv1") {
            error = "codec must be vp9, h264 or ffv1";
            return false;
        }
    }
    if (settings.has("sound")) {
        const std::string on = SourceSettings::lower(settings.text("sound"));
        if (on != "on" && on != "off") {
            error = "sound must be on or off";
            return false;
        }
        out.sound = on == "on";
    }
    return true;
}

void drawMoviePicture(const MovieSource& source, u32 frame, std::vector<u8>& bgra)
{
    const u32 w = source.width, h = source.height;
    // The fill sets the alpha byte to 255, and nothing below changes it.
    bgra.assign(size_t(w) * h * 4, 255);
    const u32 codeHeight = movieCodeHeight(h);
    // A marker of 0 turns marking off and also keeps the modulo from dividing by zero.
    const bool marked = source.marker && frame % source.marker == 0;
    const u32 markerSide = h / 4;
    for (u32 y = 0; y < h; ++y) {
        for (u32 x = 0; x < w; ++x) {
            u8* p = &bgra[(size_t(y) * w + x) * 4];
            if (y < codeHeight) {
                // Cell 0 at the left shows the lowest bit of the frame number, white for 1 and
                // black for 0. Example: frame 5 lights cells 0 and 2.
                const u32 cell = x * kMovieCodeCells / w;
                const u8 level = (frame >> cell & 1) ? 255 : 0;
                p[0] = p[1] = p[2] = level;
            } else if (marked && x >= w - markerSide && y >= h - markerSide) {
                p[0] = p[1] = p[2] = 255;
            } else {
                // A gradient that moves four pixels a picture, in a colour that turns slowly.
                const u32 moved = x + frame * 4;
                // The three bytes stay within 64–191, 48–143 and 96–191, so the gradient is never
                // pure black or white like the code cells.
                p[0] = u8(64 + (moved * 128 / w) % 128);
                p[1] = u8(48 + y * 96 / h);
                p[2] = u8(96 + (frame * 3) % 96);
            }
        }
    }
}

std::vector<s16> makeMovieSound(const MovieSource& source)
{
    // Sound length follows picture time: frames × rate / fps sample frames, rounded down. Example:
    // 90 pictures at 30 fps give 3 × kSoundRate. Each sample frame holds the same value on two
    // interleaved channels.
    const u64 frames = u64(source.frames) * kSoundRate / source.fps;
    std::vector<s16> sound(size_t(frames) * 2);
    for (u64 i = 0; i < frames; ++i) {
        const f64 t = f64(i) / kSoundRate;
        f64 value = 0.1 * std::sin(kTwoPi * source.tone * t);
        // The picture this sample falls in, so the beep spans exactly the marked picture's time.
        const u64 picture = i * source.fps / kSoundRate;
        if (source.marker && picture % source.marker == 0)
            value += 0.6 * std::sin(kTwoPi * 1000.0 * t);
        // Peaks reach 0.1 + 0.6 = 0.7 of full scale, so the conversion to s16 never overflows.
        const s16 sample = s16(std::lround(value * 32767.0));
        sound[size_t(i) * 2] = sample;
        sound[size_t(i) * 2 + 1] = sample;
    }
    return sound;
}

bool buildMovie(const MovieSource& source, std::vector<u8>& out, std::string& error)
{
    CaptureVideoWriter writer;
    CaptureVideoWriter::Setup setup;
    // h264 goes to MP4 and ffv1 to AVI; anything else, which after parsing is vp9, goes to WebM.
    setup.container = source.codec == "h264" ? CaptureContainer::Mp4
                      : source.codec == "ffv1" ? CaptureContainer::Avi
                                               : CaptureContainer::WebM;
    setup.width = source.width;
    setup.height = source.height;
    setup.fps = f32(source.fps);
    setup.audioChannels = source.sound ? 2 : 0;
    if (!writer.openInMemory(&out, setup, error))
        return false;
    const std::vector<s16> sound = source.sound ? makeMovieSound(source) : std::vector<s16>{};
    std::vector<u8> picture;
    u64 soundFrames = 0;
    const u64 totalSound = sound.size() / 2;
    for (u32 frame = 0; frame < source.frames; ++frame) {
        drawMoviePicture(source, frame, picture);
        const size_t stride = size_t(source.width) * 4;
        if (!writer.writeFrame(
                [&](u32 y, u8* row, std::string&) {
                    // Each row is copied whole from the drawn picture; y × stride is where row y
                    // starts.
                    std::memcpy(row, &picture[y * stride], stride);
                    return true;
                },
                error))
            return false;
        // The sound of this picture's time, so the muxer interleaves as it goes.
        const u64 until = u64(frame + 1) * totalSound / source.frames;
        if (until > soundFrames && !writer.writeAudio(&sound[size_t(soundFrames) * 2], u32(until - soundFrames), error))
            return false;
        soundFrames = until;
    }
    // Closing finishes the container in out; its failure is the build's failure.
    return writer.close(error);
}

bool buildMovieSource(const std::string& settings, std::vector<u8>& out, std::string& error)
{
    MovieSource source;
    return parseMovieSource(settings, source, error) && buildMovie(source, out, error);
}
