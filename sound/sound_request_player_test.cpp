// Request playback through the sound system: limits and priorities, group release and stop,
// links, random picks, the stream commands, and the curves by distance and by angle.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "foundation/shared_random.h"
#include "sound/sound_curve_set.h"
#include "sound/sound_request.h"
#include "sound/sound_stream_request.h"
#include "sound/sound_table_testing.h"
#include "sound/sound_testing.h"
#include "tools/ogg_writer.h"

using namespace soundtest;

namespace {

// Builds a play entry from package 0 with the given program, group id1, priority, priority mode
// and limit. All other fields keep their defaults.
SoundEffectRequestEntry effect(u16 reqNo, s16 program, s16 id1, u8 priority, u8 prioMode, u32 limit)
{
    SoundEffectRequestEntry e;
    e.reqNo = reqNo;
    e.programNo = program;
    e.id1 = id1;
    e.priority = priority;
    e.prioMode = prioMode;
    e.limit = limit;
    e.package = 0;
    return e;
}

// Builds a non-play entry for group id1 (release, stop or random). An id1 of -1 matches any group.
SoundEffectRequestEntry command(u16 reqNo, u32 command, s16 id1)
{
    SoundEffectRequestEntry e;
    e.reqNo = reqNo;
    e.command = command;
    e.id1 = id1;
    return e;
}

class RequestPlayback : public SoundFixture {
protected:
    void SetUp() override
    {
        make();
        world.write("t/pack.spc", packageFile(3, 48000, 0, 200));
        // Random table entry 1 has a single slot, request 4 at 100 percent, so its pick is always
        // 4.
        SoundRandomEntry pick;
        pick.reqNo = 1;
        pick.requests[0] = 4;
        pick.percents[0] = 100;
        world.write("t/random.srd", encodeSoundRandomFile({pick}));
        SoundRequestImage image;
        image.packages = {"t\\pack"};
        image.randomTable = "t\\random";
        // Group id1 1 holds requests 1-3 with limit 2, priorities 10, 10 and 20, and request 2 in
        // mode 1. Group 2 holds requests 4-6 with no limit (0) and priorities 10, 30 and 5.
        // Requests 7 and 8 release or stop group 1. Requests 9, 12 and 13 test links, 14 is the
        // random entry, and 15 has the booking timer.
        image.entries = {effect(1, 0, 1, 10, 0, 2), effect(2, 1, 1, 10, 1, 2), effect(3, 2, 1, 20, 0, 2),
                         effect(4, 0, 2, 10, 0, 0), effect(5, 1, 2, 30, 0, 0), effect(6, 2, 2, 5, 1, 0),
                         command(7, kRequestReleaseGroup, 1), command(8, kRequestStopGroup, 1),
                         effect(9, 0, 3, 10, 0, 0), effect(12, 1, 3, 10, 0, 0), effect(13, 2, 3, 10, 0, 0),
                         command(14, kRequestRandom, -1), effect(15, 0, 4, 10, 0, 0)};
        // These indexes are vector positions, not request numbers: [8] is request 9, [9] is 12,
        // [10] is 13, [11] is 14 and [12] is 15.
        image.entries[8].link = 9;   // itself
        image.entries[9].link = 13;  // 12 -> 13 -> 12 ...
        image.entries[10].link = 12;
        image.entries[11].randomReqNo = 1;
        image.entries[12].bookingTimer = 1000;
        world.write("t/req.srq", encodeSoundRequestFile(image));
        table = world.load<rSoundRequest>("t\\req");
        ASSERT_NE(table, nullptr);
    }
    void TearDown() override
    {
        sound.reset();
        world.release(table);
    }

    // Allocated voices by request number, and how many of them release.
    std::map<s32, u32> voices(u32* releasing = nullptr) const
    {
        std::map<s32, u32> out;
        if (releasing)
            *releasing = 0;
        // Only allocated voices are counted, keyed by the request number they were started for.
        // Released voices that are still fading are counted too.
        for (u32 i = 0; i < sound->effectVoicesInUse(); ++i) {
            const SoundVoice& v = sound->effectVoice(i);
            if (!v.allocated)
                continue;
            ++out[v.requestNo];
            if (releasing && v.releasing())
                ++*releasing;
        }
        return out;
    }

    TableWorld world;
    rSoundRequest* table = nullptr;
};

} // namespace

TEST_F(RequestPlayback, RequestsCompeteForVoicesByTheirRules)
{
    struct Case {
        const char* name;
        u32 voices;                  // effect voices in use (0: all)
        std::vector<s32> plays;      // one a frame
        std::map<s32, u32> expected; // allocated voices by request
        u32 releasing;
    };
    // Sixteen plays of request 4 (priority 10, no limit) fill a sixteen-voice pool before the last
    // play of a case arrives.
    const std::vector<s32> sixteen(16, 4);
    auto with = [](std::vector<s32> v, s32 last) {
        v.push_back(last);
        return v;
    };
    // Tracing the priority cases: the third play of 1 finds two equal mode-0 voices and fails.
    // Request 2 (mode 1) releases the older voice of 1, which stays counted and releasing. Request
    // 3 (priority 20) outranks one voice of 1. In a full pool, 5 (priority 30) frees a voice of 4
    // at once. Request 6 (priority 5) and another 4 (mode 0) find no stopping voice and are
    // refused.
    const Case cases[] = {
        {"limit 2, equal priority: the third fails", 0, {1, 1, 1}, {{1, 2}}, 0},
        {"equal priority with mode 1 releases the oldest", 0, {1, 1, 2}, {{1, 2}, {2, 1}}, 1},
        {"higher priority releases one", 0, {1, 1, 3}, {{1, 2}, {3, 1}}, 1},
        {"a group is released", 0, {1, 2, 7}, {{1, 1}, {2, 1}}, 2},
        {"a group is stopped at once", 0, {1, 2, 8}, {}, 0},
        {"a full pool gives the weakest voice to a stronger request", 16, with(sixteen, 5), {{4, 15}, {5, 1}}, 0},
        {"a full pool refuses a weaker request", 16, with(sixteen, 6), {{4, 16}}, 0},
        {"a full pool refuses an equal one without mode 1", 16, with(sixteen, 4), {{4, 16}}, 0},
        {"a link to itself plays once", 0, {9}, {{9, 1}}, 0},
        {"a chain of links that loops plays each entry once", 0, {12}, {{12, 1}, {13, 1}}, 0},
        {"a booking timer keeps the group from playing again", 0, {15, 15}, {{15, 1}}, 0},
        {"a random entry plays its pick", 0, {14}, {{4, 1}}, 0},
    };
    for (const Case& c : cases) {
        // A voice count of 0 in a case means the whole pool of 128.
        sound->setSeVoiceNum(c.voices ? c.voices : 128);
        for (s32 request : c.plays) {
            sound->play(table, request);
            sound->move();
        }
        u32 releasing = 0;
        EXPECT_EQ(voices(&releasing), c.expected) << c.name;
        EXPECT_EQ(releasing, c.releasing) << c.name;
        // Cleanup between cases keeps one case's voices from counting against the next.
        sound->cleanup();
    }
}

// The random request and a plain request are played in the same frame. Only the picked voice
// carries randomRequestNo 1, while the plain voice keeps -1 and is checked for the package's
// release time, category SE and pan 64.
TEST_F(RequestPlayback, AVoiceCarriesItsRandomEntryAndThePackageShapesIt)
{
    sound->play(table, 14);
    sound->play(table, 1);
    sound->move();
    const SoundVoice* picked = nullptr;
    const SoundVoice* plain = nullptr;
    for (u32 i = 0; i < sound->effectVoicesInUse(); ++i) {
        const SoundVoice& v = sound->effectVoice(i);
        if (v.allocated)
            (v.requestNo == 4 ? picked : plain) = &v;
    }
    ASSERT_NE(picked, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(picked->randomRequestNo, 1);
    EXPECT_EQ(plain->randomRequestNo, -1);
    EXPECT_EQ(plain->shape.releaseMs, 200u);
    EXPECT_EQ(plain->category, u32(snd::kCategorySe));
    EXPECT_EQ(plain->pan, 64);
    frame();
    bool heard = false;
    for (s16 s : captured)
        heard = heard || s != 0;
    EXPECT_TRUE(heard);
}

TEST(SoundRandomTables, PicksFollowTheirWeightsAndNeverRepeatOutsideSimpleMode)
{
    // A fixed seed keeps the counts below the same on every run.
    rkSeedSharedRandom(7);
    SoundRandomEntry weighted;
    weighted.requests[0] = 10;
    weighted.percents[0] = 30;
    weighted.requests[1] = 11;
    weighted.percents[1] = 70;
    weighted.simple = true;
    SoundRandomEntry varied = weighted;
    varied.simple = false;
    varied.requests[2] = 12;
    // The varied entry now draws 10, 11 and 12 at 30, 20 and 50 percent, outside simple mode.
    varied.percents[1] = 20;
    varied.percents[2] = 50;
    SoundRandomEntry only;
    only.requests[5] = 3;
    only.percents[5] = 100;
    SoundRandomEntry short100;
    short100.requests[0] = 8;
    short100.percents[0] = 20; // draws above 20 find nothing and draw again

    std::map<u32, u32> counts;
    for (int i = 0; i < 10000; ++i)
        ++counts[soundRandomPick(weighted)];
    // With 10,000 draws, a tolerance of 200 allows two percent either way around 30 and 70
    // percent.
    EXPECT_NEAR(counts[10], 3000, 200);
    EXPECT_NEAR(counts[11], 7000, 200);

    u32 last = soundRandomPick(varied);
    for (int i = 0; i < 3000; ++i) {
        const u32 next = soundRandomPick(varied);
        // Outside simple mode, a pick never equals the one before it, checked over 3,000
        // consecutive draws.
        ASSERT_NE(next, last) << "draw " << i;
        last = next;
    }
    // One pick only, outside simple mode: it repeats instead of drawing forever.
    EXPECT_EQ(soundRandomPick(only), 3u);
    EXPECT_EQ(soundRandomPick(only), 3u);
    // A single weight of 20 still returns its request: draws that land above 20 are drawn again.
    EXPECT_EQ(soundRandomPick(short100), 8u);
}

TEST(SoundCurveSets, FactorsByDistanceAndAngle)
{
    TableWorld world;
    world.write("t/curves.scs", encodeSoundCurveSetFile(curveSet()));
    world.write("t/dirs.sds", encodeSoundDirectionalSetFile(directionalSet()));
    auto* curves = world.load<rSoundCurveSet>("t\\curves");
    auto* dirs = world.load<rSoundDirectionalSet>("t\\dirs");
    ASSERT_TRUE(curves && dirs);
    struct Distance {
        s32 row;
        int which; // 0 volume, 1 effect, 2 low frequency
        f32 distance, expected;
    } distances[] = {
        {0, 0, 0.0f, 1.0f},     {0, 0, 250.0f, 0.625f}, {0, 0, 500.0f, 0.25f},   {0, 0, 1000.0f, 0.0f},
        {0, 0, 9000.0f, 0.0f},  {0, 1, 100.0f, 0.6f},   {0, 2, 50.0f, 1.0f},      {1, 2, 750.0f, 0.125f},
        {2, 0, 0.0f, 0.75f},    {2, 0, 10.0f, 0.75f},   {-1, 0, 10.0f, 1.0f},     {3, 0, 10.0f, 1.0f},
    };
    for (const Distance& d : distances) {
        const f32 got = d.which == 0 ? curves->volumeFactor(d.row, d.distance)
                        : d.which == 1 ? curves->effectFactor(d.row, d.distance)
                                       : curves->lowFrequencyFactor(d.row, d.distance);
        EXPECT_NEAR(got, d.expected, 1e-5f) << "row " << d.row << " curve " << d.which << " at " << d.distance;
    }
    struct Angle {
        s32 id;
        f32 position, expected;
    } angles[] = {{0, 0.0f, 1.0f}, {0, 0.25f, 0.95f}, {0, 0.5f, 0.9f}, {0, 1.0f, 0.5f}, {0, -1.0f, 1.0f},
                  {0, 2.0f, 0.5f}, {5, 0.5f, 0.625f}, {9, 0.5f, 1.0f},  {3, 0.5f, 1.0f}};
    for (const Angle& a : angles)
        EXPECT_NEAR(dirs->directionalFactor(a.id, a.position), a.expected, 1e-5f) << "id " << a.id << " at " << a.position;
    world.release(curves);
    world.release(dirs);
}

namespace {

class StreamPlayback : public SoundFixture {
protected:
    void SetUp() override
    {
        make();
        std::vector<u8> ogg;
        std::string error;
        OggWriteOptions options;
        options.loopStart = 0;
        ASSERT_TRUE(writeOggVorbis(sine(48000, 2, 48000, 330.0f, 0.3f), options, ogg, error)) << error;
        world.write("t/music.sngw", ogg);
        SoundStreamRequestImage image;
        // Two records point at the same two-channel file, and the second says one channel. Entry
        // 20 uses that second record to reach the channel check.
        image.files = {{"t\\music", u32(ogg.size()), 48000, 2, 0, -1}, {"t\\music", u32(ogg.size()), 48000, 1, 0, -1}};
        // Every stream entry shares global 1, id1 1, priority 64, mode 1 and limit 1. A new start
        // in the group therefore outranks and replaces the voice already playing. Only entry 2
        // gets readType 1.
        auto entry = [](u16 reqNo, u32 command, s32 file, s16 vol, u32 time) {
            SoundStreamRequestEntry e;
            e.reqNo = reqNo;
            e.command = command;
            e.category = snd::kCategoryBgm;
            e.global = 1;
            e.id1 = 1;
            e.priority = 64;
            e.prioMode = 1;
            e.limit = 1;
            e.streamFile = file;
            e.vol = vol;
            e.time = time;
            e.readType = reqNo == 2 ? 1 : 0;
            return e;
        };
        image.entries = {entry(0, kStreamPlay, 0, 100, 300),       entry(2, kStreamFadeInPlay, 0, 127, 300),
                         entry(3, kStreamPause, -1, 0, 0),          entry(6, kStreamFadeOutStop, -1, 0, 300),
                         entry(7, kStreamFadeTo, -1, 40, 0),        entry(8, kStreamFadeBy, -1, -20, 0),
                         entry(9, kStreamFadePercent, -1, 50, 0),   entry(10, kStreamPrepare, 0, 100, 0),
                         entry(11, kStreamResume, -1, 0, 0),        entry(20, kStreamPlay, 1, 100, 0)};
        world.write("t/bgm.stq", encodeSoundStreamRequestFile(image));
        table = world.load<rSoundStreamRequest>("t\\bgm");
        ASSERT_NE(table, nullptr);
    }
    void TearDown() override
    {
        sound.reset();
        world.release(table);
    }
    // Each call posts one PLAY stream command and runs one frame, so its effect shows immediately
    // after.
    void run(s32 request)
    {
        SoundCommand c;
        c.command = SoundCommand::PLAY;
        c.table = table;
        c.requestNo = request;
        sound->postStream(c);
        frame();
    }
    SoundVoice* voiceOf(s32 request) const
    {
        for (u32 i = 0; i < sound->streamVoicesInUse(); ++i)
            if (sound->streamVoice(i).allocated && sound->streamVoice(i).requestNo == request)
                return &sound->streamVoice(i);
        return nullptr;
    }
    f32 volumeOf(s32 request) const
    {
        const SoundVoice* v = voiceOf(request);
        // A missing voice reads as -1, which no real volume can equal.
        return v ? f32(v->volume) * v->fadeLevel : -1.0f;
    }

    TableWorld world;
    rSoundStreamRequest* table = nullptr;
};

} // namespace

TEST_F(StreamPlayback, StreamCommandsStartFadePauseAndStop)
{
    run(0);
    ASSERT_NE(voiceOf(0), nullptr);
    EXPECT_EQ(voiceOf(0)->category, u32(snd::kCategoryBgm));
    EXPECT_FLOAT_EQ(volumeOf(0), 100.0f);
    run(7); // fade to 40 at once
    EXPECT_NEAR(volumeOf(0), 40.0f, 1e-3f);
    run(8); // 20 less
    EXPECT_NEAR(volumeOf(0), 20.0f, 1e-3f);
    // The percent fade is taken from the voice's volume of 100, not from the present 20, so it
    // rises to 50.
    run(9); // half of the voice's own volume
    EXPECT_NEAR(volumeOf(0), 50.0f, 1e-3f);
    run(3);
    EXPECT_EQ(voiceOf(0)->state, SoundVoice::STATE_PAUSED);
    run(11);
    EXPECT_EQ(voiceOf(0)->state, SoundVoice::STATE_PLAYING);

    // The group holds one: the fading-in voice (read from disk as it plays) takes over, the old one
    // is released over its time.
    run(2);
    ASSERT_NE(voiceOf(2), nullptr);
    EXPECT_LT(voiceOf(2)->fadeLevel, 0.2f);
    ASSERT_NE(voiceOf(0), nullptr);
    EXPECT_TRUE(voiceOf(0)->releasing());
    for (int i = 0; i < 12; ++i)
        frame(); // 400 ms
    EXPECT_EQ(voiceOf(0), nullptr);
    EXPECT_FLOAT_EQ(voiceOf(2)->fadeLevel, 1.0f);
    run(6);
    for (int i = 0; i < 12; ++i)
        frame();
    EXPECT_EQ(voiceOf(2), nullptr);
}

TEST_F(StreamPlayback, APreparedStreamWaitsForItsResumeAndAWrongRecordIsRefused)
{
    run(10);
    ASSERT_NE(voiceOf(10), nullptr);
    // Four frames later, the prepared voice is still paused; only the resume entry starts it.
    for (int i = 0; i < 4; ++i)
        frame();
    EXPECT_EQ(voiceOf(10)->state, SoundVoice::STATE_PAUSED);
    run(11);
    EXPECT_EQ(voiceOf(10)->state, SoundVoice::STATE_PLAYING);
    sound->cleanup();

    // The refused request's message goes to stderr and is captured to check its text.
    testing::internal::CaptureStderr();
    run(20); // its record says one channel; the file has two
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(voiceOf(20), nullptr);
    EXPECT_NE(said.find("gives 1 channels"), std::string::npos) << said;
}
