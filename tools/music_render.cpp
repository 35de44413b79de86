#include "tools/music_render.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

struct SettingsDeleter {
    void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
};
struct SynthDeleter {
    void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
};

void quietLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, nullptr, nullptr);
    });
}

// A note event in frames.
struct Event {
    u64 frame;
    bool on;
    u32 channel, key, velocity;
};

u64 framesAt(u64 ticks, f64 tempo)
{
    return u64(std::llround(f64(ticks) * 60.0 / tempo / f64(MusicScore::kTicksPerQuarter) * kMusicRate));
}

void setUpChannels(fluid_synth_t* synth, int font, const MusicScore& score, const MusicSection& section)
{
    for (const MusicInstrument& i : score.instruments) {
        const int channel = int(i.channel);
        if (i.drums)
            fluid_synth_program_select(synth, channel, font, 128, 0);
        else if (fluid_synth_program_select(synth, channel, font, i.bank, i.program) != FLUID_OK)
            fluid_synth_program_select(synth, channel, font, 0, i.program);
        fluid_synth_cc(synth, channel, 7, int(i.volume));
        fluid_synth_cc(synth, channel, 10, int(i.pan));
        fluid_synth_cc(synth, channel, 91, int(i.reverb));
        fluid_synth_cc(synth, channel, 93, int(i.chorus));
    }
    for (const MusicController& c : section.mix)
        fluid_synth_cc(synth, int(c.channel), int(c.controller), int(c.value));
}

// Renders frames [from, to) into the interleaved stereo `out` from frame `from` on.
void renderSpan(fluid_synth_t* synth, std::vector<f32>& out, u64 from, u64 to)
{
    constexpr u64 kChunk = 1024;
    f32 left[kChunk], right[kChunk];
    while (from < to) {
        const u64 n = std::min(kChunk, to - from);
        fluid_synth_write_float(synth, int(n), left, 0, 1, right, 0, 1);
        for (u64 i = 0; i < n; ++i) {
            out[2 * (from + i)] = left[i];
            out[2 * (from + i) + 1] = right[i];
        }
        from += n;
    }
}

// Brings the sound to `levelDb` RMS, its peaks no higher than -1 dB of full scale.
void normalise(std::vector<f32>& samples, f32 levelDb)
{
    f64 sum = 0.0, peak = 0.0;
    for (f32 s : samples) {
        sum += f64(s) * s;
        peak = std::max(peak, f64(std::fabs(s)));
    }
    if (samples.empty() || peak <= 0.0)
        return;
    const f64 rms = std::sqrt(sum / f64(samples.size()));
    const f64 gain = std::min(std::pow(10.0, levelDb / 20.0) / rms, 0.891 / peak);
    for (f32& s : samples)
        s = f32(s * gain);
}

// The synthesizer draws on the C library's one random sequence; sections rendered side by side
// would take turns from it in whatever order the threads ran and sound a little different on
// every build. One section at a time from a fixed seed renders the same sound every time.
std::mutex gSynthesis;
constexpr unsigned kSynthesisSeed = 1;

} // namespace

bool renderMusicSection(const MusicScore& score, const MusicSection& section, RenderedSection& out, std::string& error)
{
    quietLibrary();
    std::lock_guard<std::mutex> lock(gSynthesis);
    std::srand(kSynthesisSeed);
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings(new_fluid_settings());
    fluid_settings_setnum(settings.get(), "synth.sample-rate", kMusicRate);
    fluid_settings_setint(settings.get(), "synth.threadsafe-api", 0);
    fluid_settings_setint(settings.get(), "synth.polyphony", 256);
    fluid_settings_setnum(settings.get(), "synth.gain", 0.5);
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth(new_fluid_synth(settings.get()));
    const std::string fontPath = std::string(kSoundFontFolder) + "/" + score.soundFont;
    const int font = synth ? fluid_synth_sfload(synth.get(), fontPath.c_str(), 1) : FLUID_FAILED;
    if (font == FLUID_FAILED) {
        error = "the sound font " + fontPath + " cannot be loaded (Debian's timgm6mb-soundfont provides it)";
        return false;
    }
    fluid_synth_set_reverb_group_roomsize(synth.get(), -1, 0.7);
    fluid_synth_set_reverb_group_damp(synth.get(), -1, 0.4);
    fluid_synth_set_reverb_group_width(synth.get(), -1, 0.9);
    fluid_synth_set_reverb_group_level(synth.get(), -1, 0.8);
    setUpChannels(synth.get(), font, score, section);

    std::vector<Event> events;
    events.reserve(section.notes.size() * 2);
    for (const MusicNote& n : section.notes) {
        const u64 end = std::min(n.tick + n.length, section.lengthTicks());
        events.push_back({framesAt(n.tick, section.tempo), true, n.channel, n.key, n.velocity});
        events.push_back({framesAt(end, section.tempo), false, n.channel, n.key, 0});
    }
    // At one frame, notes end before they start again.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.frame != b.frame ? a.frame < b.frame : (!a.on && b.on);
    });
    const u64 body = framesAt(section.lengthTicks(), section.tempo);
    const u64 tail = u64(section.tail * kMusicRate);
    std::vector<f32> sound(2 * (body + tail), 0.0f);
    u64 at = 0;
    for (const Event& e : events) {
        renderSpan(synth.get(), sound, at, e.frame);
        at = std::max(at, e.frame);
        if (e.on)
            fluid_synth_noteon(synth.get(), int(e.channel), int(e.key), int(e.velocity));
        else
            fluid_synth_noteoff(synth.get(), int(e.channel), int(e.key));
    }
    renderSpan(synth.get(), sound, at, body + tail);

    out = {};
    out.pcm.rate = kMusicRate;
    if (section.kind == MusicSection::Loop) {
        // What rings past the end plays again over the beginning, as it would after the loop.
        for (u64 i = 0; i < 2 * tail; ++i)
            sound[i % (2 * body)] += sound[2 * body + i];
        sound.resize(2 * body);
        out.pcm.channels = 2;
        out.loopStart = 0;
        out.loopEnd = s64(body);
    } else {
        // One channel: interface sounds are placed by the mixer, not by the score.
        std::vector<f32> mono(body + tail);
        for (u64 i = 0; i < mono.size(); ++i)
            mono[i] = 0.5f * (sound[2 * i] + sound[2 * i + 1]);
        u64 end = mono.size();
        while (end > 1 && std::fabs(mono[end - 1]) < 1e-4f)
            --end;
        mono.resize(std::max<u64>(end, 1));
        sound = std::move(mono);
        out.pcm.channels = 1;
    }
    normalise(sound, section.level);
    out.pcm.samples = std::move(sound);
    return true;
}
