#pragma once
// The program's one top-level window. It is made able to take an OpenGL context, which the
// graphics device creates later on its own thread from nativeHandle(); the window makes none.
#include <string>
#include <vector>

#include "platform/window_event.h"

namespace platform {

struct WindowPlacement {
    int x = 0, y = 0;          // the client area's top-left corner on the desktop
    int width = 0, height = 0; // client size
};

class Window {
public:
    Window() = default;
    ~Window() { destroy(); }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // A visible, fixed-size window with a title bar, windowed at `placement`. Needs startVideo().
    // False, with `error` saying why, when the system refuses.
    bool create(const char* title, const WindowPlacement& placement, std::string& error);
    void destroy();
    bool exists() const { return mpWindow != nullptr; }

    // Appends what happened since the last call, in order. Events of other windows are dropped.
    void pollEvents(std::vector<WindowEvent>& out);

    // Full screen covers the desktop at its own mode; windowed goes back to `clientWidth` x
    // `clientHeight`.
    bool setFullScreen(bool fullScreen, int clientWidth, int clientHeight);
    bool isFullScreen() const;
    void minimise();
    // Brings the window to the front and gives it the keyboard.
    void bringToFront();
    // The smallest and largest client sizes the user may give it.
    void setSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight);
    // Keeps the cursor inside the client area while `confine` is true.
    void confineCursor(bool confine);

    WindowPlacement placement() const;
    // The frame the window manager draws around the client area (0 when it draws none).
    void frameSizes(int& left, int& top, int& right, int& bottom) const;
    // Pixels an OpenGL context on this window draws into (the client size unless scaled).
    void drawableSize(int& width, int& height) const;
    // The toolkit's window (SDL_Window*), for the graphics device to make its context on.
    void* nativeHandle() const { return mpWindow; }

private:
    void* mpWindow = nullptr;
    unsigned mId = 0;
};

} // namespace platform
