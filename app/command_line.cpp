/*
 * Turns argv into a ProgramArguments in one left-to-right pass and supplies the texts for --help
 * and --version. Switches match only as whole arguments. A later "--help" or "--version" overrides
 * an earlier one. The first unknown argument, or an "--area" with no name, stops parsing with
 * REFUSED and an error text. "-sash" also stops parsing, because every argument after it becomes
 * the harness text.
 */
#include "app/command_line.h"

#include <cstring>

#include "app/program_version.h"

ProgramArguments parseProgramArguments(int argc, const char* const* argv)
{
    ProgramArguments result;
    for (int i = 1; i < argc; ++i) {
        // Null entries are read as empty strings, so an empty or null argument falls through to
        // the unknown-argument branch and is refused.
        const char* argument = argv[i] ? argv[i] : "";
        if (!std::strcmp(argument, "-sash")) {
            result.harness = true;
            for (int j = i + 1; j < argc; ++j) {
                // Blanks go only between arguments, so "-sash" alone gives an empty text and a
                // single argument passes through unchanged.
                if (j > i + 1)
                    result.harnessText += ' ';
                result.harnessText += argv[j] ? argv[j] : "";
            }
            // The action set by earlier switches is kept, so "--version -sash x" yields VERSION
            // together with the harness and its text.
            return result;
        }
        if (!std::strcmp(argument, "--area")) {
            if (i + 1 >= argc || !argv[i + 1] || !*argv[i + 1]) {
                result.action = ProgramArguments::REFUSED;
                result.error = "--area needs an area class name";
                return result;
            }
            // The pre-increment consumes the name so the loop does not treat it as an argument;
            // whether the class exists is not checked here.
            result.startArea = argv[++i];
        } else if (!std::strcmp(argument, "--help"))
            result.action = ProgramArguments::HELP;
        else if (!std::strcmp(argument, "--version"))
            result.action = ProgramArguments::VERSION;
        else {
            result.action = ProgramArguments::REFUSED;
            result.error = std::string("unknown argument '") + argument + "'";
            return result;
        }
    }
    return result;
}

std::string programUsage(const char* programName)
{
    // A null or empty program name falls back to the fixed name in the usage text.
    const std::string name = programName && *programName ? programName : "quivertide";
    return "Usage: " + name + " [--help | --version | --area <class> | -sash <plug-in library>[;<plug-in settings>]]\n"
           "\n"
           "A real-time 3D graphics benchmark. Without arguments it opens its window and shows the\n"
           "start menu.\n"
           "\n"
           "  -sash <library>[;<text>]  attach a harness plug-in that runs benchmarks and receives\n"
           "                            the results; every argument after -sash is joined by blanks\n"
           "                            and the text after the first ';' goes to the plug-in (quote\n"
           "                            the ';' in a shell)\n"
           "  --area <class>            start in that area instead of the title, e.g. aSampleMovie\n"
           "                            (the sample movie), aViewer, aSample1 ... aSample4\n"
           "  --help                    show this text\n"
           "  --version                 show the version\n"
           "\n"
           "The bundled plug-in libquivertide-harness.so lies beside the program; its settings are\n"
           "described in the README, e.g.\n"
           "  " + name + " -sash libquivertide-harness.so ';run=bench1; repeat=3; out=results'\n";
}

std::string programVersionText()
{
    return std::string("quivertide (Quivertide Benchmark) ") + kProgramVersion + "\n";
}
