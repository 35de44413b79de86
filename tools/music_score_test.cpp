// The music score: notes, chords, lengths, phrases and sections as the text says them, every
// mistake refused with its line; and a rendered loop that joins without a seam.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/music_render.h"
#include "tools/music_score.h"

// The first section spans two bars of 384 ticks (four quarters of 96). The lead's phrase fills bar
// one exactly: four eighths of 48 ticks, then a half of 192.
TEST(MusicScore, NotesChordsPhrasesAndSectionsAreTimedAsWritten)
{
    // The soft phrases only repeat a loudness, a bar check and a hold share, 1000 times at each of
    // three levels. The test expects parsing to finish with those repeats adding no notes.
    const std::string text = "tempo 120\n"
                             "meter 4\n"
                             "instrument lead program 73 gate 0.5\n"
                             "instrument low program 33\n"
                             "instrument kit drums\n"
                             "define up = c4:8 d4 e4 f4\n"
                             "define up += g4:2 |\n"
                             "define soft = v60 | %50\n"
                             "define softer = @soft*1000\n"
                             "define softest = @softer*1000\n"
                             "define hush = @softest*1000\n"
                             "section one bars 2 level -12 tail 1\n"
                             "  lead: @up+12 v100 [c5 e5 g5]:4. r:8 c#5:16 eb5 %100 f5:8 r:4 |\n"
                             "  low: c2:1+2 r:4t r r\n"
                             "  low/upper: r:2 bb3:2\n"
                             "  kit: kick:4 [snare hat]:4\n"
                             "  mix lead volume 90 reverb 10\n"
                             "end\n"
                             "section beep bars 1 kind sew\n"
                             "  lead: @hush*1000 a5:32\n"
                             "end\n";
    MusicScore score;
    std::string error;
    ASSERT_TRUE(parseMusicScore(text, score, error)) << error;
    ASSERT_EQ(score.sections.size(), 2u);
    // Only a5 remains in the second section, and its loudness must come from the repeated v60
    // rather than the starting 80.
    ASSERT_EQ(score.sections[1].notes.size(), 1u);
    EXPECT_LE(score.sections[1].notes[0].velocity, 63u) << "repeats of a phrase without notes set it once";
    const MusicSection& one = score.sections[0];
    // Two bars of four quarters at 96 ticks give 768.
    EXPECT_EQ(one.lengthTicks(), 2u * 4 * 96);
    EXPECT_EQ(one.kind, MusicSection::Loop);
    EXPECT_EQ(score.sections[1].kind, MusicSection::Once);
    // lead takes channel 0 and low channel 1, while the drum instrument gets channel 9 although it
    // is declared third.
    EXPECT_EQ(score.instruments[2].channel, 9u) << "the drums' channel";
    EXPECT_EQ(score.instruments[1].channel, 1u);
    // The mix line yields one controller per setting, in written order: volume first, then reverb
    // as controller 91.
    ASSERT_EQ(one.mix.size(), 2u);
    EXPECT_EQ(one.mix[1].controller, 91u);

    // Finds a note by exact start, key and channel. Keys count from c4 = 60, so c5 is 72 and c2 is
    // 36.
    auto noteAt = [&](u64 tick, u32 key, u32 channel = 0) -> const MusicNote* {
        for (const MusicNote& n : one.notes)
            if (n.tick == tick && n.key == key && n.channel == channel)
                return &n;
        return nullptr;
    };
    // The phrase an octave up: c5 at 0, g5 (a half) from 192; held for the gate.
    ASSERT_NE(noteAt(0, 72), nullptr);
    // An eighth of 48 ticks held for lead's gate of 0.5 gives 24.
    EXPECT_EQ(noteAt(0, 72)->length, 24u);
    ASSERT_NE(noteAt(192, 79), nullptr);
    // The chord of the second bar, dotted: three notes at 384, then c#5 after a rest at 384+144+48.
    EXPECT_NE(noteAt(384, 76), nullptr);
    EXPECT_GE(noteAt(384, 76)->velocity, 97u);
    // The dotted-quarter chord takes 144 ticks and the eighth rest 48, so c#5 (key 73) starts at
    // 384 + 192 = 576 and lasts a 16th of 24 ticks.
    ASSERT_NE(noteAt(576, 73), nullptr);
    ASSERT_NE(noteAt(600, 75), nullptr) << "eb5 takes the 16th before it";
    // f5 starts after two 16ths, at 624. Its eighth plus the quarter rest ends at 768, the
    // section's end.
    ASSERT_NE(noteAt(624, 77), nullptr);
    EXPECT_EQ(noteAt(624, 77)->length, 48u) << "%100 holds the whole eighth";
    ASSERT_NE(noteAt(0, 36, 1), nullptr);
    // c2:1+2 is 384 + 192 = 576 ticks, cut by low's default gate of 0.9 to 518 in whole ticks.
    EXPECT_EQ(noteAt(0, 36, 1)->length, 576u * 9 / 10) << "c2 lasts a whole and a half";
    EXPECT_NE(noteAt(192, 58, 1), nullptr) << "the second line of an instrument";
    // The kit lands on channel 9: kick (36) at 0, then snare (38) and hat (42) together at 96. The
    // kit's 192 ticks leave the rest of the section resting.
    EXPECT_NE(noteAt(0, 36, 9), nullptr);
    EXPECT_NE(noteAt(96, 38, 9), nullptr);
    EXPECT_NE(noteAt(96, 42, 9), nullptr);
    // Notes come sorted by start tick across every part and every line.
    for (size_t i = 1; i < one.notes.size(); ++i)
        EXPECT_LE(one.notes[i - 1].tick, one.notes[i].tick);
}

TEST(MusicScore, MistakesAreRefusedWithTheirLine)
{
    const std::string head = "instrument a program 0\ninstrument k drums\n";
    // In the first case a whole plus a quarter is 480 ticks in a bar of 384, so 96 ticks past. In
    // the last case 32 notes of 12 ticks fill the bar, and the 33rd ends at 396, 12 ticks past.
    struct Case {
        const char* body;
        const char* reason;
    } cases[] = {
        {"section s bars 1\n  a: c4:1 c4:4\nend\n", "runs 96 ticks past"},
        {"section s bars 2\n  a: c4:2 | c4:2\nend\n", "a bar line 192 ticks into bar 1"},
        {"section s bars 1\n  a: h4:4\nend\n", "no pitch"},
        {"section s bars 1\n  a: :4\nend\n", "no pitch"},
        {"section s bars 1\n  a: c4:3\nend\n", "no length"},
        {"section s bars 1\n  a: a9:4\nend\n", "outside the 128 keys"},
        {"section s bars 1\n  a: @nothing\nend\n", "no phrase"},
        {"define x = @x\nsection s bars 1\n  a: @x\nend\n", "nest more than"},
        {"section s bars 1\n  b: c4:4\nend\n", "neither"},
        {"section s bars 1\n  a: v0 c4:4\nend\n", "loudness"},
        {"section s\nend\n", "needs its number of bars"},
        {"section s bars 1\n", "has no \"end\""},
        {"soundfont ../../etc/passwd\n", "soundfont takes"},
        {"instrument k2 drums\n", "one drum instrument"},
        {"tempo 1\n", "tempo takes"},
        {"tempo\n", "tempo takes"},
        {"meter 4 4\n", "meter takes"},
        {"wobble\n", "unknown statement"},
        {"define x1 = c4:32\ndefine x2 = @x1*1000\ndefine x3 = @x2*1000\ndefine x4 = @x3*1000\n"
         "define x5 = @x4*1000\ndefine x6 = @x5*1000\nsection s bars 1\n  a: @x6\nend\n",
         "runs 12 ticks past"},
    };
    for (const Case& c : cases) {
        MusicScore score;
        std::string error;
        EXPECT_FALSE(parseMusicScore(head + c.body, score, error)) << c.body;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.body << " -> " << error;
        // rfind from position 0 checks only that the message starts with "line ".
        EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
    }
}

// At tempo 120, one bar of four quarters lasts 2 s. 96000 frames for it means 48000 frames a
// second, and the 2 s tail adds no frames.
TEST(MusicRender, ALoopJoinsWhereItsRingingEndMeetsItsStart)
{
    MusicScore score;
    std::string error;
    ASSERT_TRUE(parseMusicScore("tempo 120\ninstrument pad program 49 reverb 100 gate 1\n"
                                "section loop bars 1 level -18 tail 2\n  pad: [d4 a4]:2 [c4 g4]:2 |\nend\n",
                                score, error))
        << error;
    RenderedSection a, b;
    ASSERT_TRUE(renderMusicSection(score, score.sections[0], a, error)) << error;
    ASSERT_TRUE(renderMusicSection(score, score.sections[0], b, error)) << error;
    EXPECT_EQ(a.pcm.samples, b.pcm.samples) << "the same score renders the same sound";
    ASSERT_EQ(a.pcm.channels, 2u);
    EXPECT_EQ(a.loopStart, 0);
    EXPECT_EQ(a.loopEnd, 96000) << "one bar of 2 s";
    EXPECT_EQ(a.pcm.frames(), 96000u);
    // The step from the last frame to the first is no larger than the music's own steps.
    const std::vector<f32>& s = a.pcm.samples;
    // The samples are interleaved stereo, so s[i] - s[i - 2] is the step between neighbouring
    // frames of one channel.
    f32 largest = 0.0f, rms = 0.0f;
    for (size_t i = 2; i < s.size(); ++i) {
        largest = std::max(largest, std::fabs(s[i] - s[i - 2]));
        rms += s[i] * s[i];
    }
    // The RMS of all samples in dB must lie within 0.5 dB of the section's level of -18.
    EXPECT_NEAR(20.0f * std::log10(std::sqrt(rms / f32(s.size()))), -18.0f, 0.5f);
    // The last frame's left and right samples are compared with the first frame's.
    for (u32 c = 0; c < 2; ++c)
        EXPECT_LE(std::fabs(s[s.size() - 2 + c] - s[c]), largest);
}
