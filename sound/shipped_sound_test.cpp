// The program's own music and interface sounds, as the build made them from content/: the demo's
// stream table and its four looping sections, measured; played through the mixer section after
// section as the demo switches them; the menu music and the interface sounds.
//
// QT_DEMO_MUSIC_WAV=<file> writes what the mixer played to a 16-bit WAV file, and
// QT_DEMO_MUSIC_SECONDS (3 by default) sets how long each section plays there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "resource/resource_system.h"
#include "sound/sound_request.h"
#include "sound/sound_stream_request.h"
#include "sound/sound_testing.h"

using namespace soundtest;

namespace {

// Path of the demo's stream request table, as the resource system looks it up in both demo tests.
constexpr const char* kDemoMusic = "softtmp\\sound\\BGM00000";
// The four section parts, in the order the mixer test plays them; part 8, the fade-out that comes
// before them, is checked on its own.
const s32 kDemoParts[] = {0, 2, 4, 6};

// Converts a linear amplitude to decibels, e.g. 0.5 gives about -6.02 dB; the 1e-12 floor turns
// silence into -240 dB instead of log10(0).
f64 decibels(f64 value) { return 20.0 * std::log10(std::max(value, 1e-12)); }

// Figures that measure derives from one decoded section; the seam step is judged against stepP99,
// so a loop's jump back is compared with the roughness of the music itself.
struct SectionMeasure {
    f64 rmsDb = 0.0;
    f64 seamStep = 0.0;   // the largest step from the loop's last frame to its first, over the channels
    f64 stepP99 = 0.0;    // the 99th percentile of the section's own adjacent-sample steps
    f64 stepMax = 0.0;
};

// Takes interleaved samples and needs at least two frames with loopStart < loopEnd ≤ frames; steps
// are taken per channel between adjacent frames, so 100 stereo frames give 198 steps.
SectionMeasure measure(const std::vector<f32>& samples, u32 channels, s64 loopStart, s64 loopEnd)
{
    SectionMeasure m;
    const size_t frames = samples.size() / channels;
    f64 sum = 0.0;
    for (f32 s : samples)
        sum += f64(s) * s;
    // RMS over all samples of all channels together; full scale is 1.0, so the result is in dBFS.
    m.rmsDb = decibels(std::sqrt(sum / f64(samples.size())));
    std::vector<f32> steps;
    steps.reserve(samples.size());
    for (size_t f = 1; f < frames; ++f)
        for (u32 c = 0; c < channels; ++c)
            steps.push_back(std::fabs(samples[f * channels + c] - samples[(f - 1) * channels + c]));
    // Sorting lets percentiles be read by index: with 198 steps, index 198 * 99 / 100 = 196 holds
    // the 99th percentile and back() the maximum.
    std::sort(steps.begin(), steps.end());
    m.stepP99 = steps[steps.size() * 99 / 100];
    m.stepMax = steps.back();
    // The seam is the jump a looping player makes from frame loopEnd - 1 back to frame loopStart;
    // the largest jump over the channels is kept.
    for (u32 c = 0; c < channels; ++c)
        m.seamStep = std::max<f64>(m.seamStep, std::fabs(samples[size_t(loopEnd - 1) * channels + c] -
                                                          samples[size_t(loopStart) * channels + c]));
    return m;
}

// Opens the built data directory before each test; TearDown destroys the sound system before the
// resource system whose references its voices and queues hold.
class ShippedSound : public SoundFixture {
protected:
    void SetUp() override { resources = std::make_unique<sResource>(QT_BUILT_DATA_DIR); }
    void TearDown() override
    {
        sound.reset();
        resources.reset();
    }
    std::unique_ptr<sResource> resources;
};

} // namespace

// Each section must be a BGM play entry whose record agrees with the opened file on channels and
// frames, must loop as a whole, and must measure above -26 dBFS RMS with a seam no rougher than
// its 99th-percentile step.
TEST_F(ShippedSound, TheDemoMusicHasFourLoudEvenlyLevelledSectionsWithCleanLoops)
{
    auto* table = resources->get<rSoundStreamRequest>(kDemoMusic);
    ASSERT_NE(table, nullptr);
    std::vector<SectionMeasure> sections;
    for (s32 part : kDemoParts) {
        const SoundStreamRequestEntry* e = table->find(part);
        ASSERT_NE(e, nullptr) << "part " << part;
        EXPECT_EQ(e->command, u32(kStreamPlay));
        EXPECT_EQ(e->category, u32(snd::kCategoryBgm));
        const SoundStreamFileRecord* record = table->record(*e);
        ASSERT_NE(record, nullptr);
        rSoundSourceMusic* music = table->acquireStreamFile(*e);
        ASSERT_NE(music, nullptr);
        EXPECT_EQ(record->channels, music->mChannels);
        EXPECT_EQ(record->frames, music->mTotalFrames);
        const SoundLoop loop = music->loop();
        ASSERT_TRUE(loop.loops()) << record->path;
        EXPECT_EQ(loop.start, 0);
        EXPECT_EQ(loop.end, s64(music->mTotalFrames)) << "the whole section loops";
        // The whole section is decoded, and measure gets the loop bounds that the source itself
        // reports.
        const std::vector<f32> samples = decodeOgg(*music);
        const SectionMeasure m = measure(samples, music->mChannels, loop.start, loop.end);
        std::printf("part %d %-30s %5.1f s  RMS %6.2f dBFS  seam step %.4f  steps: 99%% %.4f, max %.4f\n", part,
                    record->path.c_str(), f64(music->mTotalFrames) / music->mSampleRate, m.rmsDb, m.seamStep, m.stepP99,
                    m.stepMax);
        EXPECT_GT(m.rmsDb, -26.0) << record->path << " is too quiet";
        EXPECT_LE(m.seamStep, m.stepP99) << record->path << ": the loop's seam is rougher than its music";
        sections.push_back(m);
        // Each stream file acquired for a section is released before the next one is opened; the
        // table is released after the part 8 check.
        resources->release(music);
    }
    // The sections must sit within 4 dB of each other: -14 and -17.5 dBFS pass, -14 and -18.5
    // fail.
    auto [quietest, loudest] = std::minmax_element(sections.begin(), sections.end(),
                                                   [](auto& a, auto& b) { return a.rmsDb < b.rmsDb; });
    std::printf("loudness spread between the sections: %.2f dB\n", loudest->rmsDb - quietest->rmsDb);
    EXPECT_LT(loudest->rmsDb - quietest->rmsDb, 4.0);
    // The demo starts its part 8 before the first section: it fades out any music still playing.
    const SoundStreamRequestEntry* start = table->find(8);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->command, u32(kStreamFadeOutStop));
    EXPECT_EQ(start->global, 1);
    resources->release(table);
}

// Plays the menu music, then part 8 and the four sections through the mixer at 30 frames per
// simulated second, checking the level of each stretch and that only one stream voice stays
// allocated after each switch.
TEST_F(ShippedSound, TheDemoMusicPlaysSectionAfterSectionThroughTheMixer)
{
    const char* wave = std::getenv("QT_DEMO_MUSIC_WAV");
    const char* secondsText = std::getenv("QT_DEMO_MUSIC_SECONDS");
    // Without the variable each section plays 3 seconds; smaller values, and text that atof reads
    // as 0, are raised to 0.5.
    const f64 seconds = secondsText ? std::max(0.5, std::atof(secondsText)) : 3.0;
    make(2, 1000.0f / 30.0f);
    auto* table = resources->get<rSoundStreamRequest>(kDemoMusic);
    auto* menu = resources->get<rSoundStreamRequest>("softtmp\\sound\\BGM_MENU");
    ASSERT_TRUE(table && menu);
    // Stream commands go through postStream onto the stream queue, not through the effect queue.
    auto post = [this](cResource* t, s32 part, u8 command) {
        SoundCommand c;
        c.command = command;
        c.table = t;
        c.requestNo = part;
        sound->postStream(c);
    };
    // Runs s * 30 frames (2.0 s gives 60) and returns the RMS of only the samples captured during
    // them, in dBFS of 16-bit full scale; the max with 1 keeps an empty capture from dividing by
    // zero.
    auto playFor = [this](f64 s) {
        const size_t first = captured.size();
        for (int f = 0; f < int(s * 30.0); ++f)
            frame();
        f64 sum = 0.0;
        for (size_t i = first; i < captured.size(); ++i)
            sum += f64(captured[i]) * captured[i];
        return decibels(std::sqrt(sum / f64(std::max<size_t>(captured.size() - first, 1))) / 32768.0);
    };
    // The menu's music, then the demo as its area runs it: part 8 at its start, part 0 two seconds
    // later, each section's part stopped and the next started at the timeline's markers.
    post(menu, 0, SoundCommand::PLAY);
    EXPECT_GT(playFor(2.0), -40.0) << "the menu music";
    post(table, 8, SoundCommand::PLAY);
    // The first 2.1 s leave time for the fade; only the 0.5 s after it must be below -80 dBFS.
    playFor(2.1);
    EXPECT_LT(playFor(0.5), -80.0) << "part 8 has faded the menu music out";
    s32 previous = -1;
    for (s32 part : kDemoParts) {
        // From the second section on, the previous part is stopped and the next started in the
        // same frame; runQueue's first pass runs them in posting order, stop first.
        if (previous >= 0)
            post(table, previous, SoundCommand::STOP);
        post(table, part, SoundCommand::PLAY);
        const f64 level = playFor(seconds);
        std::printf("part %d through the mixer: %.1f dBFS RMS\n", part, level);
        EXPECT_GT(level, -30.0) << "part " << part;
        // Counts the allocated stream voices among those in use; exactly one means the previous
        // section was let go while the current one played.
        u32 playing = 0;
        for (u32 i = 0; i < sound->streamVoicesInUse(); ++i)
            playing += sound->streamVoice(i).allocated ? 1 : 0;
        EXPECT_EQ(playing, 1u) << "one section at a time";
        previous = part;
    }
    // Every captured sample goes into the file as 48 kHz stereo, converted back to f32 for
    // writeWave16.
    if (wave) {
        SoundPcm pcm;
        pcm.rate = 48000;
        pcm.channels = 2;
        for (s16 s : captured)
            pcm.samples.push_back(f32(s) / 32768.0f);
        const std::vector<u8> bytes = writeWave16(pcm);
        std::ofstream(wave, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    sound.reset();
    resources->release(table);
    resources->release(menu);
}

// Requests 0 to 3 of the interface table must each resolve to a package split with a source of
// more than 2400 frames; after one frame, all four must hold effect voices and the output must
// contain a sample beyond ±100.
TEST_F(ShippedSound, TheInterfaceSoundsPlayFromTheirRequestTable)
{
    make();
    auto* table = resources->get<rSoundRequest>("softtmp\\sound\\se_menu");
    ASSERT_NE(table, nullptr);
    for (s32 request : {0, 1, 2, 3}) {
        const SoundEffectRequestEntry* e = table->find(request);
        ASSERT_NE(e, nullptr) << request;
        rSoundPackage::Split found;
        ASSERT_NE(table->package(*e), nullptr);
        ASSERT_TRUE(table->package(*e)->find(e->programNo, e->splitNo, found)) << request;
        ASSERT_NE(found.source, nullptr);
        EXPECT_GT(found.source->mTotalFrames, 2400u) << request;
        sound->play(table, request);
    }
    frame();
    u32 playing = 0;
    for (u32 i = 0; i < sound->effectVoicesInUse(); ++i)
        playing += sound->effectVoice(i).allocated ? 1 : 0;
    EXPECT_EQ(playing, 4u);
    bool heard = false;
    for (s16 s : captured)
        heard = heard || std::abs(s) > 100;
    EXPECT_TRUE(heard);
    // The sound system goes first, so it no longer holds the table when the test releases it.
    sound.reset();
    resources->release(table);
}
