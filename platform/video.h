#pragma once
// The display system: started once before the window is made, stopped after it is gone.
//
// With no display at all (neither DISPLAY nor WAYLAND_DISPLAY set, and no SDL_VIDEODRIVER chosen
// by the user) the program runs headless on the toolkit's offscreen driver: windows exist and
// can take an OpenGL context, but nothing is shown and no message box ever opens.
#include <string>
#include <vector>

namespace platform {

// False, with `error` saying why, when no video driver could be started.
bool startVideo(std::string& error);
void stopVideo();
bool videoStarted();
// True when windows reach a screen a person can see (not the offscreen or dummy driver).
bool videoHasDisplay();

struct DisplayMode {
    int width = 0, height = 0;
    int refreshRate = 0; // hertz; 0 when the system does not say
};

// The primary display's desktop mode; false before startVideo() or when the system cannot tell.
bool desktopMode(DisplayMode& mode);
// The primary display's full-screen modes, largest first.
std::vector<DisplayMode> displayModes();

// The screen saver is held off while the program is in front and allowed while it is not.
void allowScreenSaver(bool allow);
// Shows or hides the mouse cursor over the program's windows.
void showCursor(bool show);

} // namespace platform
