/*
 * Builds sound files from a settings text and an optional WAV. readSource parses the settings and
 * takes the samples from the WAV, or, when the WAV bytes are empty, synthesises tones and noise
 * from the settings; it then reads the loop and the quality. The ADPCM and Ogg builders hand the
 * resulting samples to their writers.
 */
#include "tools/sound_source_build.h"

#include <cmath>
#include <random>

#include "tools/fwse_writer.h"
#include "tools/ogg_writer.h"
#include "tools/source_settings.h"

namespace {

// The keys given to the settings parser, shared by WAV-based and synthesised sources.
const std::vector<std::string> kKeys = {"loop_start", "loop_end", "quality", "seconds", "frames", "rate",
                                        "channels",   "amplitude", "tone",   "noise",   "decay"};

bool synthesise(const SourceSettings& s, SoundPcm& pcm, std::string& error)
{
    u32 rate = 48000, channels = 1, frames = 0, seed = 0;
    f32 seconds = 0.0f, amplitude = 0.5f, decay = 0.0f;
    if (!s.unsignedValue("rate", 1000, 192000, rate, error) || !s.unsignedValue("channels", 1, 6, channels, error) ||
        !s.unsignedValue("frames", 1, 0x7FFFFFFF, frames, error) || !s.reals("seconds", 1, &seconds, error) ||
        !s.reals("amplitude", 1, &amplitude, error) || !s.reals("decay", 1, &decay, error) ||
        !s.unsignedValue("noise", 0, 0xFFFFFFFF, seed, error))
        return false;
    if (channels != 1 && channels != 2 && channels != 6) {
        error = "channels must be 1, 2 or 6";
        return false;
    }
    // frames wins when both keys are given; otherwise the length is seconds times rate, rounded,
    // so 1.5 s at 48000 Hz gives 72000 frames.
    if (!s.has("frames")) {
        if (!(seconds > 0.0f) || seconds > 3600.0f) {
            error = "a sound without a WAV needs seconds (up to 3600) or frames";
            return false;
        }
        frames = u32(std::lround(f64(seconds) * rate));
    }
    std::vector<f32> tones;
    for (const std::string& word : s.words("tone")) {
        char* end = nullptr;
        const f32 hz = std::strtof(word.c_str(), &end);
        // strtof must consume the whole word, and the tone must lie below half the rate, so 24000
        // fails at 48000 Hz.
        if (*end != 0 || !(hz > 0.0f) || hz >= f32(rate) / 2) {
            error = "tone \"" + word + "\" is not a frequency below half the rate";
            return false;
        }
        tones.push_back(hz);
    }
    if (tones.empty() && !s.has("noise")) {
        error = "a sound without a WAV needs tone or noise";
        return false;
    }
    pcm.rate = rate;
    pcm.channels = channels;
    pcm.samples.assign(size_t(frames) * channels, 0.0f);
    std::mt19937 random(seed);
    std::uniform_real_distribution<f32> white(-1.0f, 1.0f);
    // Each tone and the noise get an equal share of the amplitude, so their sum never exceeds it:
    // two tones plus noise at 0.5 give 0.5/3 to each source.
    const f32 share = amplitude / f32(tones.size() + (s.has("noise") ? 1 : 0));
    for (u32 f = 0; f < frames; ++f) {
        const f64 t = f64(f) / rate;
        // The fade is exp(-t/decay), so after one decay time the level is about 0.37 of its start.
        const f32 envelope = decay > 0.0f ? f32(std::exp(-t / decay)) : 1.0f;
        f32 tone = 0.0f;
        for (f32 hz : tones)
            tone += f32(std::sin(2.0 * 3.14159265358979323846 * hz * t));
        for (u32 c = 0; c < channels; ++c)
            pcm.samples[size_t(f) * channels + c] =
                (tone + (s.has("noise") ? white(random) : 0.0f)) * share * envelope;
    }
    return true;
}

// The sound and its loop from the two files.
bool readSource(const std::string& settings, const std::string& wave, SoundPcm& pcm, s64& loopStart, s64& loopEnd,
                f32& quality, std::string& error)
{
    SourceSettings s;
    if (!s.parse(settings, kKeys, error))
        return false;
    if (!wave.empty()) {
        if (!readWave(wave, pcm, error))
            return false;
    } else if (!synthesise(s, pcm, error)) {
        return false;
    }
    u32 start = 0, end = 0;
    if (!s.unsignedValue("loop_start", 0, 0x7FFFFFFF, start, error) ||
        !s.unsignedValue("loop_end", 1, 0x7FFFFFFF, end, error) || !s.reals("quality", 1, &quality, error))
        return false;
    // -1 marks an absent key; a start without an end leaves loopEnd at -1.
    loopStart = s.has("loop_start") ? s64(start) : -1;
    loopEnd = s.has("loop_end") ? s64(end) : -1;
    if (!s.has("loop_start") && s.has("loop_end")) {
        error = "loop_end without loop_start";
        return false;
    }
    return true;
}

} // namespace

bool buildAdpcmSoundSource(const std::string& settings, const std::string& wave, std::vector<u8>& out,
                           std::string& error)
{
    SoundPcm pcm;
    s64 loopStart, loopEnd;
    f32 quality = 0.5f;
    return readSource(settings, wave, pcm, loopStart, loopEnd, quality, error) &&
           writeFwse(pcm, loopStart, loopEnd, out, error);
}

bool buildOggSoundSource(const std::string& settings, const std::string& wave, std::vector<u8>& out,
                         std::string& error)
{
    SoundPcm pcm;
    OggWriteOptions options;
    if (!readSource(settings, wave, pcm, options.loopStart, options.loopEnd, options.quality, error))
        return false;
    // WAV input can carry other channel counts, which this Ogg path refuses, while the ADPCM path
    // passes them on to writeFwse.
    if (pcm.channels != 1 && pcm.channels != 2 && pcm.channels != 6) {
        error = std::to_string(pcm.channels) + " channels: music and ambience have 1, 2 or 6";
        return false;
    }
    return writeOggVorbis(pcm, options, out, error);
}
