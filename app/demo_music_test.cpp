// The demo's music: one part at a time, sections by the timeline's markers, no table no music.
#include "app/demo_music.h"

#include <gtest/gtest.h>

#include <vector>

#include "sound/sound_voice.h"

namespace {

std::vector<std::pair<u8, s32>> gPosted;
bool record(const SoundCommand& c)
{
    gPosted.push_back({c.command, c.requestNo});
    return true;
}

TEST(DemoMusic, APartStopsTheOneThatPlaysAndReleaseStopsTheLast)
{
    gPosted.clear();
    int table = 0;
    {
        DemoMusic music;
        music.setTable(reinterpret_cast<cResource*>(&table), record);
        music.play(DemoMusic::kLeadIn);
        music.play(0);
        music.play(0);
    }
    using C = SoundCommand;
    EXPECT_EQ(gPosted, (std::vector<std::pair<u8, s32>>{
                           {C::PLAY, 8}, {C::STOP, 8}, {C::PLAY, 0}, {C::STOP, 0}, {C::PLAY, 0}, {C::STOP, 0}}));
}

TEST(DemoMusic, WithoutATableNothingPlays)
{
    gPosted.clear();
    DemoMusic music;
    EXPECT_FALSE(music.take("softtmp\\sound\\none")); // no resource system here
    music.play(0);
    music.stop();
    EXPECT_TRUE(gPosted.empty());
    EXPECT_EQ(music.playing(), DemoMusic::kNone);
}

TEST(DemoMusic, SectionsAdvanceAtMarkersFourTenAndSixteenOneStepAtATime)
{
    struct Case {
        u32 section, marker, next;
    } cases[] = {
        {0, 0, 0}, {0, 3, 0}, {0, 4, 1}, {0, 12, 1}, {1, 9, 1}, {1, 10, 2}, {2, 16, 3}, {3, 40, 3},
        {0, 0xFFFFFFFFu, 0}, // a timeline without markers stays in the first
    };
    for (const Case& c : cases)
        EXPECT_EQ(DemoMusic::nextSection(c.section, c.marker), c.next) << c.section << " at " << c.marker;
}

} // namespace
