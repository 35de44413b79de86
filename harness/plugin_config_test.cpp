/*
 * Checks parsePluginConfig on a well-formed mix of statements, on empty text, and on six malformed
 * statements that must each yield exactly one error and leave repeat at 1.
 */
#include "harness/plugin_config.h"

#include <gtest/gtest.h>

namespace {

using harness::parsePluginConfig;
using Settings = std::vector<std::pair<std::string, std::string>>;

TEST(PluginConfig, StatementsAndTheirErrors)
{
    const auto c = parsePluginConfig(" run = bench demo ;run=bench1\nrepeat=3; out = /tmp/r ; set BGM VOLUME = 100;set MSAA=4X;");
    EXPECT_EQ(c.runs, (std::vector<std::string>{"bench demo", "bench1"}));
    EXPECT_EQ(c.repeat, 3u);
    EXPECT_EQ(c.outFolder, "/tmp/r");
    EXPECT_EQ(c.settings, (Settings{{"BGM VOLUME", "100"}, {"MSAA", "4X"}}));
    EXPECT_TRUE(c.errors.empty());

    const auto empty = parsePluginConfig("");
    EXPECT_TRUE(empty.runs.empty());
    EXPECT_EQ(empty.repeat, 1u);
    EXPECT_EQ(empty.outFolder, "quivertide-results");

    // "run" (no "=") and "set =1" (no setting name) fail in different branches of the parser, yet
    // each still yields exactly one error.
    for (const char* bad : {"repeat=0", "repeat=1001", "repeat=2x", "speed=3", "run", "set =1"}) {
        SCOPED_TRACE(bad);
        const auto c2 = parsePluginConfig(bad);
        EXPECT_EQ(c2.errors.size(), 1u);
        EXPECT_EQ(c2.repeat, 1u);
    }
}

} // namespace
