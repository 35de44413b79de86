// The sound system as a whole, on a fake clock: voices from start to end, what reaches the
// output sample by sample, loops, streams far faster than real time, commands and settings.
#include "sound/sound_system.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "foundation/temp_folder_testing.h"
#include "platform/environment_testing.h"
#include "sound/output_stage.h"
#include "sound/sound_parameters.h"
#include "sound/sound_testing.h"
#include "tools/sound_pcm.h"

namespace {

using namespace soundtest;
using namespace snd;

class TestTable : public cResource {
    RK_CLASS(TestTable)

public:
    const char* getExtension() const override { return "test"; }
    bool load(RkStream&) override { return true; }
};

} // namespace

RK_REGISTER_CLASS(TestTable, cResource)

namespace {

using SoundSystem = SoundFixture;

// With no device and no threads, the test drives both halves by hand: each loop turn runs the
// frame update with move(), then moves the fake clock on by one frame and lets mixerPass() render
// whatever blocks that time made due.
TEST_F(SoundSystem, WithoutADeviceTheClockPacesTheMixerAndVoicesEndOnTime)
{
    sSoundN::Options options;
    options.clock = &clock;
    options.output = sSoundN::Output::None;
    options.threads = false;
    clock.advancePerRead = 0;
    sound = std::make_unique<sSoundN>(options);
    // A fixed frame time of 1000/30 ms makes each move() advance voice timers and bookings by the
    // same 33.3 ms the loop adds to the clock, so frame numbers and milliseconds line up.
    sound->setFixedFrameTime(1000.0f / 30.0f);
    EXPECT_FALSE(sound->deviceEnabled());

    Held<rSoundSourceSE> held = adpcmSource(sine(4800, 1, 48000, 440.0f)); // 100 ms
    Held<rSoundSourceSE> booked = adpcmSource(sine(4800, 1, 48000, 440.0f));
    SoundVoice* plain = sound->playSource(setupFor(*held.source));
    SoundVoiceSetup setup = setupFor(*booked.source);
    setup.bookingMs = 300; // outlives its sound
    SoundVoice* kept = sound->playSource(setup);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(kept, nullptr);

    u32 plainEnded = 0, keptEnded = 0;
    // Ends are read straight after move(), because the update is where a finished or expired voice
    // is freed. The blocks rendered after it in the same turn are seen only by the next turn's
    // update.
    for (u32 frame = 1; frame <= 30; ++frame) {
        sound->move();
        if (!plain->allocated && !plainEnded)
            plainEnded = frame;
        if (!kept->allocated && !keptEnded)
            keptEnded = frame;
        clock.advanceSeconds(1.0 / 30.0);
        sound->mixerPass();
    }
    // One second of clock: 200 blocks of 5 ms.
    EXPECT_NEAR(f64(sound->blocksRendered()), 200.0, 1.0);
    // 100 ms of sound: it has played out after the third frame's blocks and stops at the next update.
    EXPECT_EQ(plainEnded, 5u);
    // 300 ms of booking: ten frames of 33 ms, then the update after.
    EXPECT_EQ(keptEnded, 11u);
    sound.reset(); // before the sources it plays
}

TEST_F(SoundSystem, TheWaveFileHoldsWhatWasMixed)
{
    TestTempFolder folder;
    const std::string path = folder / "out.wav";
    const SoundPcm pcm = sine(3000, 2, 48000, 500.0f);
    Held<rSoundSourceSE> held = adpcmSource(pcm);
    // The reference is the decoded ADPCM, not the sine it came from, so the comparison checks
    // mixing and output, not the encoder's loss.
    const std::vector<f32> decoded = decodeAdpcm(held.bytes);
    {
        sSoundN::Options options;
        options.clock = &clock;
        options.output = sSoundN::Output::WaveFile;
        options.waveFile = path;
        options.manualPacing = true;
        options.threads = false;
        // The system lives only inside this block, so it is gone before the WAV file is read back
        // at the end of the test.
        sSoundN wave(options);
        EXPECT_TRUE(wave.deviceEnabled());
        ASSERT_NE(wave.playSource(setupFor(*held.source)), nullptr);
        wave.move();
        // 20 blocks of 240 frames give 4800 frames, but the source has only 3000, so the last 1800
        // frames must come out as zeros.
        wave.renderBlocks(20); // 4800 frames
    }
    SoundPcm written;
    std::string error;
    ASSERT_TRUE(readWave(folder.read("out.wav"), written, error)) << error;
    EXPECT_EQ(written.rate, 48000u);
    ASSERT_EQ(written.channels, 2u);
    ASSERT_EQ(written.frames(), 4800u);
    for (u32 f = 0; f < 4800; ++f)
        for (u32 c = 0; c < 2; ++c) {
            // The expectation has no gain factor: the stereo source reaches both output channels
            // unscaled. Each written sample is read back as a float, scaled by 32768 and rounded
            // to recover its 16-bit value.
            const s16 expected = f < 3000 ? OutputStage::toPcm16(decoded[f * 2 + c]) : s16(0);
            ASSERT_EQ(s16(std::lround(written.samples[f * 2 + c] * 32768.0f)), expected) << f << " " << c;
        }
}

TEST_F(SoundSystem, AdpcmLoopsAreSampleExact)
{
    // Six output channels, so each captured frame is six samples and the centre channel sits at
    // kCentre within it.
    make(6);
    const SoundPcm pcm = sine(3000, 1, 48000, 700.0f);
    for (s64 loopStart : {1000, 1001}) { // the loop may start inside a byte
        captured.clear();
        Held<rSoundSourceSE> held = adpcmSource(pcm, loopStart, 2500);
        const std::vector<f32> ref = decodeAdpcm(held.bytes);
        SoundVoice* voice = sound->playSource(setupFor(*held.source));
        ASSERT_NE(voice, nullptr);
        sound->move();
        // The gain is read after move(), because the update computes voice gains. That same factor
        // then scales the reference below.
        const f32 gain = voice->gains[0][kCentre];
        EXPECT_GT(gain, 0.0f);
        sound->renderBlocks(40);
        ASSERT_EQ(captured.size(), 40u * 240 * 6);
        const s64 length = 2500 - loopStart;
        for (s64 n = 0; n < 40 * 240; ++n) {
            // Output frame n plays source frame n until 2500, then wraps into the loop. With
            // loopStart 1000 the loop is 1500 frames long, so n = 4000 gives 1000 + 1500 % 1500 =
            // 1000, the loop's first frame again.
            const s64 f = n < 2500 ? n : loopStart + (n - 2500) % length;
            ASSERT_EQ(captured[size_t(n) * 6 + kCentre], OutputStage::toPcm16(ref[size_t(f)] * gain))
                << "loop from " << loopStart << ", output frame " << n;
        }
        // The voice is stopped and the update run before the next pass, so the next start finds a
        // free voice and the old source is no longer played once its holder goes out of scope.
        sound->stopVoice(*voice);
        sound->move();
    }
    sound.reset(); // before the sources it plays
}

TEST_F(SoundSystem, OggLoopsAreSampleExact)
{
    make();
    Held<rSoundSourceMusic> held = musicSource(sine(20000, 2, 48000, 300.0f), 5000, 15000);
    const std::vector<f32> ref = decodeOgg(*held.source);
    // 20000 stereo frames decode to 40000 interleaved samples.
    ASSERT_EQ(ref.size(), 40000u);
    ASSERT_NE(sound->playSource(setupFor(*held.source)), nullptr);
    sound->move();
    sound->renderBlocks(200); // 48000 frames: the loop four and a half times
    ASSERT_EQ(captured.size(), 200u * 240 * 2);
    for (u32 n = 0; n < 200 * 240; ++n) {
        // Frames 0 to 14999 play straight. After that the loop of 10000 frames repeats from 5000,
        // so n = 25000 gives 5000 + 10000 % 10000 = 5000.
        const u32 f = n < 15000 ? n : 5000 + (n - 15000) % 10000;
        for (u32 c = 0; c < 2; ++c)
            ASSERT_EQ(captured[n * 2 + c], OutputStage::toPcm16(ref[f * 2 + c])) << "frame " << n << " channel " << c;
    }
    sound.reset(); // before the sources it plays
}

TEST_F(SoundSystem, StreamsNeverRunDryHoweverFastBlocksAreAsked)
{
    // The streaming thread runs as well, but blocks asked for by hand decode what they need first.
    sSoundN::Options options;
    options.clock = &clock;
    options.output = sSoundN::Output::Given;
    // The system takes this output (Output::Given), so it is not deleted here.
    options.givenOutput = new CaptureOutput(2, &captured);
    options.manualPacing = true;
    sound = std::make_unique<sSoundN>(options);
    const u32 frames = 6 * 48000;
    Held<rSoundSourceMusic> held = musicSource(sine(frames, 2, 48000, 250.0f, 0.3f));
    const std::vector<f32> ref = decodeOgg(*held.source);
    SoundVoice* voice = sound->playSource(setupFor(*held.source));
    ASSERT_NE(voice, nullptr);
    sound->move();
    // 288000 frames are 1200 blocks. The extra 10 blocks add 2400 frames after the end, which must
    // be silent.
    sound->renderBlocks(frames / 240 + 10); // six seconds at once
    for (u32 n = 0; n < frames; ++n)
        ASSERT_EQ(captured[n * 2], OutputStage::toPcm16(ref[n * 2])) << "frame " << n;
    for (u32 n = frames; n < frames + 2400; ++n)
        ASSERT_EQ(captured[n * 2], 0) << "frame " << n;
    // Played out: the voice stops at the next update.
    sound->move();
    EXPECT_FALSE(voice->allocated);
    sound.reset(); // before the sources it plays
}

TEST_F(SoundSystem, ChangingQualityKeepsTheMasterVolumes)
{
    make();
    Held<rSoundSourceSE> held = adpcmSource(sine(48000, 1, 48000, 440.0f));
    SoundVoice* voice = sound->playSource(setupFor(*held.source));
    sound->move();
    sound->setMasterVolume(kCategoryBgm, 40);
    // A volume above 127 is stored as 127, as the next line checks.
    sound->setMasterVolume(kCategorySe, 300);
    EXPECT_EQ(sound->masterVolume(kCategorySe), 127u);
    // The listener mute and the speed of sound are changed only to show that changing the voice
    // count returns them to their defaults, while the master volumes are kept.
    sound->setListenerMute(0, true);
    sound->mSonicSpeed = 5.0f;
    sound->setSeVoiceNum(64);
    EXPECT_EQ(sound->seVoiceNum(), 64u);
    EXPECT_FALSE(voice->allocated);
    EXPECT_EQ(sound->masterVolume(kCategoryBgm), 40u);
    EXPECT_FALSE(sound->listenerMute(0));
    EXPECT_FLOAT_EQ(sound->mSonicSpeed, 340029.0f);
    sound->setReverbQuality(7);
    EXPECT_EQ(sound->reverbQuality(), 3);
    EXPECT_EQ(sound->masterVolume(kCategoryBgm), 40u);
    sound.reset(); // before the sources it plays
}

TEST_F(SoundSystem, CommandsFindTheirVoices)
{
    make();
    TestTable first, second;
    Held<rSoundSourceSE> held = adpcmSource(sine(48000, 1, 48000, 440.0f));
    struct Start {
        TestTable* table;
        s32 request;
        s64 owner;
    } starts[] = {{&first, 1, 5}, {&first, 2, 6}, {&second, 1, 5}};
    SoundVoice* voices[3];
    for (int i = 0; i < 3; ++i) {
        SoundVoiceSetup setup = setupFor(*held.source);
        setup.table = starts[i].table;
        setup.requestNo = starts[i].request;
        setup.owner = starts[i].owner;
        setup.envelope.releaseMs = 100;
        voices[i] = sound->playSource(setup);
        ASSERT_NE(voices[i], nullptr);
    }
    sound->move();
    // A null table with owner -1 matches on the request alone: request 1 of both tables, voices 0
    // and 2.
    EXPECT_TRUE(sound->setParameter(nullptr, 1, -1, kSetVolume, 20));
    // Request -1 matches any request of the first table, narrowed by owner 6 to voice 1. The pitch
    // add of 5000 is then clamped.
    EXPECT_TRUE(sound->setParameter(&first, -1, 6, kAddPitch, 5000)); // clamped to +2400
    SoundCommand pause;
    pause.table = &second;
    pause.command = SoundCommand::PAUSE;
    sound->post(pause);
    sound->move();
    EXPECT_EQ(voices[0]->volume, 20);
    EXPECT_EQ(voices[1]->volume, 127);
    EXPECT_EQ(voices[2]->volume, 20);
    EXPECT_EQ(voices[1]->pitch, 2400);
    EXPECT_EQ(voices[2]->state, SoundVoice::STATE_PAUSED);

    // Mode 1 sends voice 0 into its 100 ms release, so it stays allocated until four updates
    // later.
    sound->stop(&first, -1, 5, 1); // through the release
    sound->stop(&first, 2, -1, 0); // at once
    sound->move();
    EXPECT_TRUE(voices[0]->allocated);
    EXPECT_TRUE(voices[0]->releasing());
    EXPECT_FALSE(voices[1]->allocated);
    EXPECT_TRUE(voices[2]->allocated);
    for (int i = 0; i < 4; ++i)
        sound->move(); // 133 ms: past the release
    EXPECT_FALSE(voices[0]->allocated);
    EXPECT_TRUE(voices[2]->allocated);

    // A full queue drops what does not fit.
    u32 taken = 0;
    // Each play() posts into the effect queue. The 5000 guard ends the loop even if no post were
    // ever refused.
    while (sound->play(&first, 1) && taken < 5000)
        ++taken;
    // The queue was emptied by the last move(), so exactly its capacity is accepted before the
    // first refusal.
    EXPECT_EQ(taken, sSoundN::kEffectQueueSize);
    sound->move();
    sound.reset(); // before the sources it plays
}

// Plays the first free voice for each play command, at the command's position.
class PlayAtCommand : public SoundRequestHandler {
public:
    rSoundSource* source = nullptr;
    void playEffect(sSoundN& sound, const SoundCommand& c) override
    {
        SoundVoiceSetup setup;
        setup.source = source;
        setup.table = c.table;
        setup.requestNo = c.requestNo;
        setup.pan = -1;
        // The command's mode becomes the position mode, which the playAt() test expects to be
        // Fixed.
        setup.positionMode = SoundPositionMode(c.mode);
        setup.position = c.position;
        setup.dopplerScaler = 1.0f;
        // When no effect voice is free, the command is dropped without a voice.
        if (SoundVoice* v = sound.freeEffectVoice())
            sound.startVoice(*v, setup);
    }
    void runStream(sSoundN&, const SoundCommand&) override {}
};

TEST_F(SoundSystem, PositionedVoicesPanAndShiftWithTheirMotion)
{
    make(6);
    Held<rSoundSourceSE> held = adpcmSource(sine(48000, 1, 48000, 440.0f));
    PlayAtCommand handler;
    handler.source = held.source.get();
    sound->installRequestHandler(&handler);
    TestTable table;
    sound->playAt(&table, 3, RkVec3(0, 0, 100)); // behind the listener
    sound->move();
    SoundVoice& v = sound->effectVoice(0);
    ASSERT_TRUE(v.allocated);
    EXPECT_EQ(v.positionMode, SoundPositionMode::Fixed);
    // A source straight behind gets nothing in the centre and equal gains in both rear channels.
    EXPECT_EQ(v.gains[0][kCentre], 0.0f);
    EXPECT_GT(v.gains[0][kRearLeft], 0.3f);
    EXPECT_FLOAT_EQ(v.gains[0][kRearLeft], v.gains[0][kRearRight]);
    sound->renderBlocks(1);
    // 240 * 6 - 6 is the first sample of the block's last frame.
    EXPECT_NE(captured[240 * 6 - 6 + kRearLeft], 0);
    EXPECT_EQ(captured[240 * 6 - 6 + kCentre], 0);

    // Coming at the listener far faster than sound: held at the ratio 10.
    const f32 step = 2.0f * sound->mSonicSpeed / 30.0f;
    for (int i = 1; i <= 2; ++i) {
        SoundCommand move;
        move.table = &table;
        move.command = SoundCommand::SET_PARAMETER;
        move.code = kSetPosition;
        // The first post moves the source far out along z, and the second moves it one step
        // closer. The second frame thus sees a steady approach of step per frame.
        move.position = RkVec3(0, 0, 100 + 1e6f - i * step);
        sound->post(move);
        sound->move();
    }
    // A Doppler ratio held at 10 gives 1200 * log2(10) ≈ 3986.31 cents. With no other pitch set,
    // the voice's total pitch equals it.
    EXPECT_NEAR(v.dopplerCents, 3986.31f, 0.5f);
    EXPECT_NEAR(v.pitchCents, 3986.31f, 0.5f);

    // A listener that is muted hears nothing; the voice's mask may name another.
    sound->setListenerMute(0, true);
    sound->move();
    EXPECT_EQ(v.gains[0][kRearLeft], 0.0f);
    // Listener 1 is stored as mask bit 1, the value 2. That listener is not muted, so the voice is
    // heard again.
    sound->setParameter(&table, -1, -1, kSetListener, 1);
    sound->move();
    EXPECT_EQ(v.listenerMask, 2u);
    EXPECT_GT(v.gains[0][kRearLeft], 0.0f);
    sound->setParameter(&table, -1, -1, kSetListener, 9); // no such listener: the active one
    sound->move();
    EXPECT_EQ(v.listenerMask, 0u);
    sound.reset(); // before the sources it plays
}

TEST_F(SoundSystem, TheExternalInputIsMixedAsItCame)
{
    make();
    ASSERT_TRUE(sound->acquirePcmInput(42, 2, 16));
    EXPECT_FALSE(sound->acquirePcmInput(43, 2, 16));
    std::vector<s16> samples(480);
    for (u32 i = 0; i < 480; ++i)
        samples[i] = s16(i * 50 - 12000);
    // 960 bytes are 480 samples, that is 240 stereo frames: exactly one 5 ms block.
    EXPECT_EQ(sound->writePcmInput(42, samples.data(), 960), 960u);
    sound->startPcmInput(42);
    sound->renderBlocks(1);
    for (u32 i = 0; i < 480; ++i)
        ASSERT_EQ(captured[i], OutputStage::toPcm16(f32(samples[i]) / 32768.0f)) << i;
    // That one block used up everything written, so nothing is left queued.
    EXPECT_EQ(sound->pcmInputQueued(), 0u);
    sound->releasePcmInput(42);
}

TEST(SoundDevice, TheMixerThreadFeedsADevice)
{
    // SDL's dummy audio driver gives a device that opens and accepts audio without hardware, so
    // the mixer thread has something to feed.
    ScopedEnvironmentVariable driver("SDL_AUDIODRIVER", "dummy");
    sSoundN sound; // the program's own: the device, with its threads
    ASSERT_TRUE(sound.deviceEnabled());
    EXPECT_EQ(sound.outputChannels(), 2u);
    // Twenty blocks are 100 ms of audio. The 20 s deadline only bounds the wait on a slow machine.
    const auto give = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sound.blocksRendered() < 20 && std::chrono::steady_clock::now() < give)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(sound.blocksRendered(), 20u);
}

} // namespace
