/*
 * Starts and stops the SDL video subsystem and answers questions about the display. Each query
 * gives nothing, false or an empty list until startVideo has succeeded. When no display variable
 * is set, it forces the offscreen driver.
 */
#include "platform/video.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

bool set(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

bool startVideo(std::string& error)
{
    // The program's own SIGINT/SIGTERM handling must stay in force.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // An empty variable counts as unset, so "DISPLAY=" on its own still selects offscreen.
    if (!set("SDL_VIDEODRIVER") && !set("DISPLAY") && !set("WAYLAND_DISPLAY"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

void stopVideo()
{
    if (!videoStarted())
        return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // SDL_Quit runs only once no subsystem at all is left initialised.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) // sound may still be using the library
        SDL_Quit();
}

bool videoStarted() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

bool videoHasDisplay()
{
    const char* driver = videoStarted() ? SDL_GetCurrentVideoDriver() : nullptr;
    // The offscreen and dummy drivers both accept windows but show nothing, so neither counts as a
    // display.
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

bool desktopMode(DisplayMode& mode)
{
    SDL_DisplayMode desktop;
    if (!videoStarted() || SDL_GetDesktopDisplayMode(0, &desktop) != 0)
        return false;
    mode = {desktop.w, desktop.h, desktop.refresh_rate};
    return true;
}

std::vector<DisplayMode> displayModes()
{
    std::vector<DisplayMode> modes;
    if (!videoStarted())
        return modes;
    // If SDL returns a negative count on error, the loop is skipped; a mode that cannot be read is
    // left out rather than ending the list.
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0)
            modes.push_back({mode.w, mode.h, mode.refresh_rate});
    }
    return modes;
}

void allowScreenSaver(bool allow)
{
    if (!videoStarted())
        return;
    if (allow)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

void showCursor(bool show)
{
    if (videoStarted())
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

} // namespace platform
