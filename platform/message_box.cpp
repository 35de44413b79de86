/*
 * Shows SDL error boxes only when a display exists and the CI variable is unset or empty, attached
 * to the parent's SDL window when one is given.
 */
#include "platform/message_box.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/video.h"
#include "platform/window.h"

namespace platform {

bool messageBoxesAllowed()
{
    const char* ci = std::getenv("CI");
    return videoHasDisplay() && !(ci && *ci);
}

bool showErrorBox(const char* title, const char* text, const Window* parent)
{
    if (!messageBoxesAllowed())
        return false;
    SDL_Window* window = parent ? static_cast<SDL_Window*>(parent->nativeHandle()) : nullptr;
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, window) == 0;
}

} // namespace platform
