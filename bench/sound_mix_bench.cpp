// The mixer's cost per 5 ms block with every effect voice playing: 128 ADPCM voices at assorted
// rates and pitches, positioned and not, through the category equalisers, effect equalisers and
// the reverberation of all four effect buses, and the limiter. Reported as the CPU time of one
// block as a share of the block's 5 ms ("share_of_5ms"): what one core spends to keep up.
#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

#include "foundation/memory_stream.h"
#include "sound/multiband_eq.h"
#include "sound/reverb_unit.h"
#include "sound/sound_source_adpcm.h"
#include "sound/sound_system.h"
#include "tools/fwse_writer.h"

namespace {

// Keeps the encoded bytes in the same object as the source loaded from them, so both live as long
// as the entry in sources.
struct Source {
    std::vector<u8> bytes;
    std::unique_ptr<rSoundSourceSE> source = std::make_unique<rSoundSourceSE>();
};

// Two seconds of a tone with some noise, looping.
std::unique_ptr<Source> makeSource(u32 rate, u32 channels, f32 hz, u32 seed)
{
    SoundPcm pcm;
    pcm.rate = rate;
    pcm.channels = channels;
    // Two seconds of frames; at 22050 Hz stereo that is 44,100 frames and 88,200 samples, each a
    // 0.3 sine plus noise within ±0.05.
    const u32 frames = rate * 2;
    pcm.samples.resize(size_t(frames) * channels);
    // Seeded by the caller, so each source's noise is the same on every run.
    std::mt19937 random(seed);
    std::uniform_real_distribution<f32> noise(-0.05f, 0.05f);
    for (u32 f = 0; f < frames; ++f)
        for (u32 c = 0; c < channels; ++c)
            pcm.samples[size_t(f) * channels + c] = 0.3f * std::sin(6.2831853f * hz * f / rate) + noise(random);
    auto s = std::make_unique<Source>();
    std::string error;
    // Returns nullptr when encoding or loading fails.
    if (!writeFwse(pcm, 0, frames, s->bytes, error))
        return nullptr;
    RkMemoryStream stream(s->bytes.data(), s->bytes.size());
    return s->source->load(stream) ? std::move(s) : nullptr;
}

void mix(benchmark::State& state, bool effects)
{
    // With no output, manual pacing and threads off, blocks are mixed only by the renderBlocks
    // calls below.
    sSoundN::Options options;
    options.output = sSoundN::Output::None;
    options.manualPacing = true;
    options.threads = false;
    sSoundN sound(options);
    sound.setReverbQuality(effects ? sSoundN::RQ_HIGH : sSoundN::RQ_NONE);
    sound.setCategoryEq(effects);
    if (effects) {
        // Buses 1 to 3 get reverb times of 1.2, 1.6 and 2.0; bus 0 keeps its defaults.
        for (u32 bus = 1; bus < 4; ++bus) {
            SoundReverbSettings reverb;
            reverb.time = 0.8f + 0.4f * f32(bus);
            sound.setReverbSettings(bus, reverb);
        }
        for (u32 i = 0; i < 4; ++i) {
            sSoundN::MultiBandEQUnit& eq = sound.categoryEqualiser(i);
            eq.setBand(eq.LOW, {true, 1, 120.0f, 0.7f, 3.0f});
            eq.setBand(eq.MID_LOW, {true, 0, 500.0f, 1.2f, -2.0f});
            eq.setBand(eq.HIGH, {true, 3, 6000.0f, 0.7f, 2.0f});
            eq.setEnable(true);
            sSoundN::MultiBandEQUnit& send = sound.effectEqualiser(i, 0);
            send.setBand(send.LOW, {true, 2, 200.0f, 0.7f, 0.0f});
            send.setEnable(true);
        }
    }
    std::vector<std::unique_ptr<Source>> sources;
    const u32 rates[] = {48000, 44100, 32000, 22050};
    // Eight sources cycling through the four rates, stereo when i % 3 == 2 (i = 2 and 5), with
    // tones from 220 to 1760 Hz.
    for (u32 i = 0; i < 8; ++i)
        sources.push_back(makeSource(rates[i % 4], i % 3 == 2 ? 2 : 1, 220.0f * f32(i + 1), i));
    std::mt19937 random(99);
    // Voices take the sources in turn (v % 8), pitches from -600 to 599, and x and z from -1000 to
    // 999; odd voices use pan -1, even ones a random pan from 0 to 255.
    for (u32 v = 0; v < sound.effectVoicesInUse(); ++v) {
        SoundVoiceSetup setup;
        setup.source = sources[v % sources.size()]->source.get();
        setup.pitch = s32(random() % 1200) - 600;
        setup.volume = 60;
        setup.effectSend = effects ? 50 : 0;
        setup.effectNo = s32(v % 4);
        // With effects on, only odd voices use effect equaliser 0.
        setup.effectEqNo = effects && v % 2 ? 0 : -1;
        setup.eqNo = effects ? s32(v % 4) : -1;
        setup.pan = v % 2 ? -1 : s32(random() % 256);
        setup.positionMode = SoundPositionMode::Fixed;
        setup.position = RkVec3(f32(s32(random() % 2000) - 1000), 0, f32(s32(random() % 2000) - 1000));
        setup.interiorDistance = 300.0f;
        // A voice that fails to start ends the run before anything is timed.
        if (!sound.playSource(setup)) {
            state.SkipWithError("a voice did not start");
            return;
        }
    }
    sound.move();
    sound.renderBlocks(40); // past the first blocks of every voice
    // std::clock counts the process's CPU time, so the counter is CPU time per block over 5 ms:
    // 1.25 ms a block gives 0.25.
    const std::clock_t start = std::clock();
    for (auto _ : state)
        sound.renderBlocks(1);
    const f64 cpu = f64(std::clock() - start) / CLOCKS_PER_SEC;
    state.counters["share_of_5ms"] = cpu / f64(state.iterations()) / 0.005;
    sound.cleanup();
}

void BM_Mix128VoicesWithReverbAndEqualisers(benchmark::State& state) { mix(state, true); }
void BM_Mix128VoicesDry(benchmark::State& state) { mix(state, false); }

} // namespace

BENCHMARK(BM_Mix128VoicesWithReverbAndEqualisers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mix128VoicesDry)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
