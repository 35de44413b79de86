/*
 * Builds small sound table fixtures for tests: ADPCM sine files from the FWSE writer, packages
 * encoded from them, and request, stream, curve, directional and random tables. Fields vary from
 * entry to entry so that a value read from the wrong place shows up. Each builder reports a failed
 * encode through a gtest EXPECT and still returns what it made.
 */
#include "sound/sound_table_testing.h"

#include <gtest/gtest.h>

#include "sound/sound_testing.h"
#include "tools/fwse_writer.h"

namespace soundtest {

std::vector<u8> adpcmFile(u32 frames, f32 hz)
{
    std::vector<u8> bytes;
    std::string error;
    // The source is mono at 48 kHz, and both loop arguments are -1, the same as adpcmSource's
    // defaults.
    EXPECT_TRUE(writeFwse(sine(frames, 1, 48000, hz), -1, -1, bytes, error)) << error;
    return bytes;
}

std::vector<u8> packageFile(u32 programs, u32 frames, u32 attackMs, u32 releaseMs)
{
    std::vector<std::vector<u8>> sources;
    std::vector<SoundPackageProgram> p;
    std::vector<SoundPackageSplit> s;
    for (u32 i = 0; i < programs; ++i) {
        // Each program gets its own source at a distinct pitch: program i plays 220 * (i + 1) Hz,
        // so three programs play 220, 440 and 660 Hz.
        sources.push_back(adpcmFile(frames, 220.0f * f32(i + 1)));
        p.push_back({i, 1, 127, 0, 0});
        SoundPackageSplit split;
        split.programID = i;
        split.attackTime = attackMs;
        split.releaseTime = releaseMs;
        // The split's source is a position in `sources`, which is why the source, the program and
        // the split are pushed in the same loop turn.
        split.source = s32(i);
        s.push_back(split);
    }
    std::vector<u8> out;
    std::string error;
    EXPECT_TRUE(encodeSoundPackageFile(sources, p, s, out, error)) << error;
    return out;
}

SoundSpeakerTables speakerTables()
{
    SoundSpeakerTables t;
    t.sets = {{0, 2, 0}, {1, 1, 2}};
    // The third speaker has no curve (kNone), so tests see both a curve index and its absence.
    t.speakers = {{RkVec3(-1, 0, -2), RkVec3(0, 0.5f, 0), 0},
                  {RkVec3(1, 0, -2), RkVec3(0, -0.5f, 0), 1},
                  {RkVec3(0, 3, 0), RkVec3(0.1f, 0.2f, 0.3f), SoundSpeakerTables::kNone}};
    t.curves = {{1.0f, 0.25f, 0, 2}, {0.8f, 0.4f, 2, 0}};
    t.points = {{0.25f, 0.9f}, {0.75f, 0.5f}};
    return t;
}

SoundRequestImage requestImage()
{
    SoundRequestImage image;
    // Paths use backslashes, the form the tables hold; the XML test's roundTrip turns them into
    // slashes only for file names on disk.
    image.packages = {"pkg\\first", "pkg\\second"};
    image.randomTable = "pkg\\random";
    image.speakers = speakerTables();
    for (u16 i = 0; i < 3; ++i) {
        SoundEffectRequestEntry e;
        e.reqNo = u16(10 + i);
        e.category = i;
        e.command = 1 + i;
        // For i = 0, 1, 2: global alternates 0, 1, 0 and only entry 0 links (to 11). Pan is -1
        // only for entry 2, and pitch shift runs -300, -200, -100.
        e.global = u8(i & 1);
        e.id1 = s16(i);
        e.id2 = -1;
        e.id3 = s16(7 - i);
        e.priority = u8(50 + i);
        e.prioMode = 1;
        e.limit = i;
        e.link = i == 0 ? 11 : -1;
        e.pan = s16(i == 2 ? -1 : 64);
        e.pitchShift = -300 + 100 * i;
        e.effectSend = 30;
        e.lfeSend = 20;
        e.randomReqNo = 4;
        e.delayTimer = 100 * i;
        e.bookingTimer = 50;
        e.centerVolume = 90;
        e.volumeCurveID = 1;
        e.effectCurveID = -1;
        e.lfeCurveID = 0;
        e.directionalCurveID = 2;
        e.eqNo = 1;
        e.eqEffectNo = -1;
        e.effectNo = 2;
        e.interiorDistance = 1.5f;
        e.dopplerScaler = 0.75f;
        for (int k = 0; k < 8; ++k)
            e.freeArea[k] = k * 1000 - i;
        e.randomVolumeMax = 10;
        e.randomVolumeMin = -5;
        e.randomPitchMax = 50;
        e.randomPitchMin = 50;
        // Only entry 1 uses speaker set 1, and only entry 2 has no package (-1), so both
        // references and their absence are covered.
        e.speakerSet = i == 1 ? 1 : -1;
        e.programNo = s16(i);
        e.splitNo = 0;
        e.vol = u8(100 + i);
        e.package = i == 2 ? -1 : i;
        image.entries.push_back(e);
    }
    return image;
}

SoundStreamRequestImage streamImage()
{
    SoundStreamRequestImage image;
    // Two stream file records with different values in every field; the second ends in -1.
    image.files = {{"music\\one", 123456, 480000, 2, 0, 480000}, {"music\\two", 999, 4800, 1, 1200, -1}};
    image.speakers = speakerTables();
    for (u16 i = 0; i < 3; ++i) {
        SoundStreamRequestEntry e;
        e.reqNo = u16(2 * i);
        e.category = 1;
        // Entry 2 fades out and stops while entries 0 and 1 play, and entry 2 also has no stream
        // file (-1).
        e.command = i == 2 ? kStreamFadeOutStop : kStreamPlay;
        e.global = 1;
        e.id1 = 1;
        e.priority = 64;
        e.limit = 1;
        e.link = -1;
        e.pitchShift = 25 * i;
        e.centerVolume = 100;
        // readType alternates 0, 1, 0 and diskLocationWIN 2, 3, 2.
        e.readType = i & 1;
        e.diskLocationWIN = 2 + (i & 1);
        e.vol = s16(120 - i);
        e.time = 1500 + i;
        e.freeArea[3] = -7;
        e.randomPitchMin = -3;
        e.streamFile = i == 2 ? -1 : i;
        e.speakerSet = i == 0 ? 0 : -1;
        image.entries.push_back(e);
    }
    return image;
}

SoundCurveSetImage curveSet()
{
    SoundCurveSetImage set;
    set.curves = {{1000.0f, 1.0f, 0.0f, {{0.5f, 0.25f}}}, {200.0f, 0.2f, 1.0f, {}}, {0.0f, 0.5f, 0.75f, {}}};
    // The first number of each row is its id (7, 8, 9); the rest are indices into `curves` or -1.
    // Only curve 0 has a point.
    set.rows = {{7, 0, 1, -1}, {8, -1, -1, 0}, {9, 2, -1, -1}};
    return set;
}

SoundDirectionalSetImage directionalSet()
{
    SoundDirectionalSetImage set;
    set.curves = {{1.0f, 0.5f, {{0.5f, 0.9f}}}, {0.25f, 1.0f, {}}};
    // Each pair maps an id to a directional curve index, and id 9 has none (-1).
    set.pairs = {{0, 0}, {5, 1}, {9, -1}};
    return set;
}

std::vector<SoundRandomEntry> randomEntries()
{
    SoundRandomEntry a;
    a.reqNo = 4;
    // Entry a splits between requests 10 and 11 at 30 and 70 percent. Entry b fills only slot 3,
    // at 100 percent, and sets simple and lastPick, so later slots and the flags hold values other
    // than their defaults.
    a.requests[0] = 10;
    a.percents[0] = 30;
    a.requests[1] = 11;
    a.percents[1] = 70;
    SoundRandomEntry b;
    b.reqNo = 5;
    b.requests[3] = 12;
    b.percents[3] = 100;
    b.simple = true;
    b.lastPick = 12;
    return {a, b};
}

} // namespace soundtest
