/*
 * A single table drives parseProgramArguments with argument lists placed after a fixed program
 * name. Each row checks the action, the harness flag and text, that an error text is present
 * exactly when the action is REFUSED, and, for a lone "--area <name>" that runs, the start area.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(CommandLine, OnlyTheThreeSwitchesAreTakenAndSashOnlyWhole)
{
    struct Case {
        std::vector<const char*> args; // after the program's name
        ProgramArguments::Action action;
        bool harness;
        const char* text;
    } cases[] = {
        {{}, ProgramArguments::RUN, false, ""},
        {{"--help"}, ProgramArguments::HELP, false, ""},
        {{"--version"}, ProgramArguments::VERSION, false, ""},
        {{"-sash"}, ProgramArguments::RUN, true, ""},
        {{"-sash", "./lib.so;run=bench1"}, ProgramArguments::RUN, true, "./lib.so;run=bench1"},
        // The arguments after the switch are the plug-in's, joined by single blanks.
        {{"-sash", "lib.so", ";", "run=bench demo", "--help"}, ProgramArguments::RUN, true, "lib.so ; run=bench demo --help"},
        {{"--version", "-sash", "x"}, ProgramArguments::VERSION, true, "x"},
        // Part of another argument is no switch.
        {{"--sash"}, ProgramArguments::REFUSED, false, ""},
        {{"x-sash", "lib.so"}, ProgramArguments::REFUSED, false, ""},
        {{"-sashlib.so"}, ProgramArguments::REFUSED, false, ""},
        {{"--verbose"}, ProgramArguments::REFUSED, false, ""},
        {{"--area", "aSampleMovie"}, ProgramArguments::RUN, false, ""},
        {{"--area"}, ProgramArguments::REFUSED, false, ""},
        {{"--area", ""}, ProgramArguments::REFUSED, false, ""},
    };
    for (const Case& c : cases) {
        // The program name comes first because the parser starts reading at index 1.
        std::vector<const char*> argv{"quivertide"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // The trace prints the whole argument list, so a failing row can be identified among the
        // cases.
        SCOPED_TRACE(::testing::PrintToString(std::vector<std::string>(argv.begin(), argv.end())));
        const ProgramArguments parsed = parseProgramArguments(int(argv.size()), argv.data());
        EXPECT_EQ(parsed.action, c.action);
        EXPECT_EQ(parsed.harness, c.harness);
        EXPECT_EQ(parsed.harnessText, c.text);
        // Ties the error text to REFUSED both ways: every refusal carries a message, and no other
        // outcome carries one.
        EXPECT_EQ(parsed.error.empty(), c.action != ProgramArguments::REFUSED);
        // Only two-argument "--area" rows that run have a name to compare; refused "--area" rows
        // leave startArea unchecked.
        if (c.args.size() == 2 && !std::strcmp(c.args[0], "--area") && c.action == ProgramArguments::RUN)
            EXPECT_EQ(parsed.startArea, c.args[1]);
    }
}

} // namespace
