/*
 * Wraps one SDL window with an OpenGL surface and turns the shared SDL event queue into engine
 * WindowEvents. Only events carrying this window's id are kept. Key scancodes, mouse buttons and
 * wheel steps are converted to the engine's numbering. Until create() succeeds, the methods do
 * nothing, return false or report zeros.
 */
#include "platform/window.h"

#include <SDL.h>

#include "platform/keyboard_codes.h"

namespace platform {

namespace {

SDL_Window* sdl(void* window) { return static_cast<SDL_Window*>(window); }

// The toolkit counts buttons 1 left, 2 middle, 3 right, 4 and 5 the side buttons; the engine
// counts 0 left, 1 right, 2 middle, 3 and 4 the side buttons.
int engineButton(int button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    // Side buttons 4 and 5 become 3 and 4, and any higher toolkit number likewise moves down by
    // one.
    default: return button - 1;
    }
}

// Returns false for window events the engine has no type for, so the caller drops them; size and
// move events carry their two values in a and b.
bool translateWindowEvent(const SDL_WindowEvent& e, WindowEvent& out)
{
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE: out.type = WindowEventType::CloseRequested; return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED: out.type = WindowEventType::FocusGained; return true;
    case SDL_WINDOWEVENT_FOCUS_LOST: out.type = WindowEventType::FocusLost; return true;
    case SDL_WINDOWEVENT_MINIMIZED: out.type = WindowEventType::Minimised; return true;
    case SDL_WINDOWEVENT_MAXIMIZED: out.type = WindowEventType::Maximised; return true;
    case SDL_WINDOWEVENT_RESTORED: out.type = WindowEventType::Restored; return true;
    case SDL_WINDOWEVENT_EXPOSED: out.type = WindowEventType::Exposed; return true;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        out.type = WindowEventType::Resized;
        out.a = e.data1;
        out.b = e.data2;
        return true;
    case SDL_WINDOWEVENT_MOVED:
        out.type = WindowEventType::Moved;
        out.a = e.data1;
        out.b = e.data2;
        return true;
    default: return false;
    }
}

} // namespace

bool Window::create(const char* title, const WindowPlacement& at, std::string& error)
{
    // Any earlier window is destroyed first, so a second create() leaves only the new window.
    destroy();
    SDL_Window* window =
        SDL_CreateWindow(title, at.x, at.y, at.width, at.height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window) {
        error = SDL_GetError();
        return false;
    }
    mpWindow = window;
    // The stored id is what pollEvents filters on, because the SDL queue holds events for every
    // window.
    mId = SDL_GetWindowID(window);
    // No input-method composition or candidate windows over the picture.
    SDL_StopTextInput();
    return true;
}

void Window::destroy()
{
    if (!mpWindow)
        return;
    SDL_DestroyWindow(sdl(mpWindow));
    mpWindow = nullptr;
    mId = 0;
}

void Window::pollEvents(std::vector<WindowEvent>& out)
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        WindowEvent event;
        switch (e.type) {
        // SDL_QUIT carries no window id, so it becomes a close request for this window.
        case SDL_QUIT: event.type = WindowEventType::CloseRequested; break;
        case SDL_WINDOWEVENT:
            if (e.window.windowID != mId || !translateWindowEvent(e.window, event))
                continue;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Key events with window id 0, which arrive when no window has keyboard focus, are
            // still accepted.
            if (e.key.windowID != mId && e.key.windowID != 0)
                continue;
            event.type = e.type == SDL_KEYDOWN ? WindowEventType::KeyDown : WindowEventType::KeyUp;
            event.code = keyboardCodeOfUsage(e.key.keysym.scancode);
            event.alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            event.repeat = e.key.repeat != 0;
            // A scancode that keyboardCodeOfUsage maps to 0 has no engine key, so the event is
            // dropped.
            if (event.code == 0)
                continue;
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.windowID != mId || e.motion.which == SDL_TOUCH_MOUSEID)
                continue;
            event.type = WindowEventType::Motion;
            event.a = e.motion.x;
            event.b = e.motion.y;
            event.c = e.motion.xrel;
            event.d = e.motion.yrel;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int button = engineButton(e.button.button);
            // Buttons outside 0..7 after conversion are dropped; toolkit button 0, for example,
            // gives -1.
            if (e.button.windowID != mId || e.button.which == SDL_TOUCH_MOUSEID || button < 0 || button > 7)
                continue;
            event.type = e.type == SDL_MOUSEBUTTONDOWN ? WindowEventType::ButtonDown : WindowEventType::ButtonUp;
            event.code = uint8_t(button);
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.windowID != mId || e.wheel.which == SDL_TOUCH_MOUSEID)
                continue;
            // A flipped wheel reports y reversed, so it is negated; flipped y 1 gives -1 detent,
            // which is then scaled by kWheelDetent.
            int detents = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            event.type = WindowEventType::Wheel;
            event.a = detents * kWheelDetent;
            break;
        }
        case SDL_DROPFILE:
        case SDL_DROPTEXT:
            // SDL gives the caller ownership of the dropped string, so it must be freed even
            // though it is unused.
            SDL_free(e.drop.file); // dropped files are not used
            continue;
        default: continue;
        }
        out.push_back(event);
    }
}

bool Window::setFullScreen(bool fullScreen, int clientWidth, int clientHeight)
{
    if (!mpWindow)
        return false;
    // Desktop full screen covers the screen at the current desktop mode instead of switching video
    // modes.
    if (SDL_SetWindowFullscreen(sdl(mpWindow), fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        return false;
    if (!fullScreen)
        SDL_SetWindowSize(sdl(mpWindow), clientWidth, clientHeight);
    return true;
}

bool Window::isFullScreen() const
{
    // The FULLSCREEN bit is part of the desktop full-screen flag too, so either kind counts.
    return mpWindow && (SDL_GetWindowFlags(sdl(mpWindow)) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Window::minimise()
{
    if (mpWindow)
        SDL_MinimizeWindow(sdl(mpWindow));
}

void Window::bringToFront()
{
    if (!mpWindow)
        return;
    SDL_RaiseWindow(sdl(mpWindow));
    // Without a window manager nobody else hands out the keyboard.
    SDL_SetWindowInputFocus(sdl(mpWindow));
}

void Window::setSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    if (!mpWindow)
        return;
    SDL_SetWindowMinimumSize(sdl(mpWindow), minWidth, minHeight);
    SDL_SetWindowMaximumSize(sdl(mpWindow), maxWidth, maxHeight);
}

void Window::confineCursor(bool confine)
{
    if (mpWindow)
        SDL_SetWindowGrab(sdl(mpWindow), confine ? SDL_TRUE : SDL_FALSE);
}

WindowPlacement Window::placement() const
{
    WindowPlacement at;
    if (mpWindow) {
        SDL_GetWindowPosition(sdl(mpWindow), &at.x, &at.y);
        SDL_GetWindowSize(sdl(mpWindow), &at.width, &at.height);
    }
    return at;
}

void Window::frameSizes(int& left, int& top, int& right, int& bottom) const
{
    left = top = right = bottom = 0;
    // SDL takes the borders in the order top, left, bottom, right; on failure all four are set
    // back to zero.
    if (mpWindow && SDL_GetWindowBordersSize(sdl(mpWindow), &top, &left, &bottom, &right) != 0)
        left = top = right = bottom = 0;
}

void Window::drawableSize(int& width, int& height) const
{
    width = height = 0;
    // The drawable size in pixels can differ from the window size on high-density displays, so
    // sizes for GL rendering come from here.
    if (mpWindow)
        SDL_GL_GetDrawableSize(sdl(mpWindow), &width, &height);
}

} // namespace platform
