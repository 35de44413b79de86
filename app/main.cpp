// Entry point of the benchmark program.
#include <cstdio>
#include <string>

#include "app/app.h"
#include "app/benchmark_system.h"
#include "app/command_line.h"
#include "app/settings_folder.h"
#include "app/skeleton_main.h"
#include "foundation/fatal.h"
#include "foundation/registry.h"
#include "platform/signals.h"

int main(int argc, char** argv)
{
    const ProgramArguments arguments = parseProgramArguments(argc, argv);
    // Help and version print and exit with 0; refused arguments print the error and exit with 2
    // before anything is set up.
    switch (arguments.action) {
    case ProgramArguments::HELP: std::fputs(programUsage(argv[0]).c_str(), stdout); return 0;
    case ProgramArguments::VERSION: std::fputs(programVersionText().c_str(), stdout); return 0;
    case ProgramArguments::REFUSED:
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", argv[0], arguments.error.c_str(), argv[0]);
        return 2;
    case ProgramArguments::RUN: break;
    }
    // An unknown start area also exits with 2, before the handlers, the settings folder or the app
    // exist.
    if (!arguments.startArea.empty() && !sSkeletonMain::setStartArea(arguments.startArea.c_str())) {
        std::fprintf(stderr, "%s: there is no area class '%s'.\nTry '%s --help'.\n", argv[0], arguments.startArea.c_str(),
                     argv[0]);
        return 2;
    }
    if (arguments.harness)
        sBenchmark::setHarnessText(arguments.harnessText.c_str());

    platform::installTerminationHandlers();

    std::string folder, error;
    // When the folder cannot be made or used, rkFatal is called with the reason.
    if (!rkMakeSettingsFolder(folder, error))
        rkFatal("The settings folder cannot be used: %s", error.c_str());
    RkRegistry& settings = sApp::programSettings();
    // The settings file path is set before sApp is built and initialised.
    settings.setPath(rkSettingsFilePath(folder).c_str());
    settings.setHasFile(true);

    sApp app;
    // A failed initialise returns 1 without running the app.
    if (!app.initialise(folder.c_str()))
        return 1;
    return app.run();
}
