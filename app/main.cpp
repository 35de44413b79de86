// Entry point of the benchmark program.
#include <string>

#include "app/app.h"
#include "app/settings_folder.h"
#include "foundation/fatal.h"
#include "foundation/registry.h"
#include "platform/signals.h"

int main()
{
    platform::installTerminationHandlers();

    std::string folder, error;
    if (!rkMakeSettingsFolder(folder, error))
        rkFatal("The settings folder cannot be used: %s", error.c_str());
    RkRegistry& settings = sApp::programSettings();
    settings.setPath(rkSettingsFilePath(folder).c_str());
    settings.setHasFile(true);

    sApp app;
    if (!app.initialise(folder.c_str()))
        return 1;
    return app.run();
}
