#pragma once
// The program's arguments: "--help", "--version", "--area <class>" (start in that area instead of
// the title: the sample scenes and viewers have no menu entry), or "-sash" followed by the harness
// plug-in's initialisation text. Nothing else is taken.
#include <string>

struct ProgramArguments {
    enum Action { RUN, HELP, VERSION, REFUSED };
    Action action = RUN;
    bool harness = false;    // "-sash" was given
    std::string harnessText; // the arguments after it, joined by single blanks
    std::string startArea;   // "--area": an area class name, checked when the program starts
    std::string error;       // for REFUSED: what was wrong
};

// "-sash" counts only as a whole argument; every argument after it belongs to the harness.
ProgramArguments parseProgramArguments(int argc, const char* const* argv);
// The text of --help and of --version.
std::string programUsage(const char* programName);
std::string programVersionText();
