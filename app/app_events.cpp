// What the application shell does with the window's events.
#include "app/app.h"
#include "app/app_render_host.h"
#include "app/game_system.h"
#include "app/skeleton_main.h"
#include "render/render_system.h"
#include "platform/video.h"
#include "platform/window.h"

// Event types not handled below, key releases and mouse events among them, go straight to the
// input state. Alt+Return and Alt+Keypad Enter go there too after toggling.
void sApp::handleEvent(const platform::WindowEvent& event)
{
    using platform::WindowEventType;
    switch (event.type) {
    case WindowEventType::CloseRequested: requestClose(); break;
    case WindowEventType::FocusGained: setActive(true); break;
    case WindowEventType::FocusLost: setActive(false); break;
    case WindowEventType::Minimised: mMinimised = true; break;
    case WindowEventType::Maximised: mMaximised = true; break;
    case WindowEventType::Restored:
        mMinimised = false;
        mMaximised = false;
        break;
    case WindowEventType::Resized: clientResized(event.a, event.b); break;
    case WindowEventType::Moved:
        if (!mFullScreen && !mMinimised && !mMaximised)
            refreshWindowRect();
        break;
    case WindowEventType::SessionLocked:
    case WindowEventType::SessionUnlocked:
        if (sGame::sInstance)
            sGame::sInstance->setLocked(event.type == WindowEventType::SessionLocked);
        break;
    case WindowEventType::Exposed: // the render system presents its last frame again
        if (mpRenderHost)
            mpRenderHost->requestRepaint();
        break;
    case WindowEventType::KeyDown:
        // Repeats are ignored, so holding the keys does not flip back and forth.
        if ((event.code == platform::kKeyReturn || event.code == platform::kKeyNumpadEnter) && event.alt &&
            !event.repeat)
            toggleFullScreen();
        mInput.apply(event);
        break;
    default: mInput.apply(event); break;
    }
}

void sApp::setActive(bool active)
{
    mActive = active;
    mInput.setActive(active);
    if (active) {
        // Regaining focus in full screen asks the render system for full-screen display again, or
        // the window directly when there is no render system. Losing focus minimises a full-screen
        // window.
        if (mFullScreen && sRender::sInstance)
            sRender::sInstance->requestDisplay(true, 0, 0);
        else if (mFullScreen && mpWindow)
            mpWindow->setFullScreen(true, mWindowSize.width, mWindowSize.height);
        platform::allowScreenSaver(false);
    } else {
        if (mFullScreen) {
            if (mpWindow)
                mpWindow->minimise();
            mMinimised = true;
        }
        platform::allowScreenSaver(true);
    }
}

void sApp::clientResized(s32 width, s32 height)
{
    // The stored windowed size takes only positive sizes from the plain windowed state. The
    // input's client area follows every size, so in full screen the picture fills what there is.
    if (!mFullScreen && !mMinimised && !mMaximised && width > 0 && height > 0) {
        mWindowSize = {width, height};
        refreshWindowRect();
    }
    mInput.setClientArea(width, height);
}

void sApp::setFullScreen(bool fullScreen)
{
    // Only a repeated full-screen request is skipped; a windowed request runs again so a new
    // mWindowSize is applied. Without a window only the flag changes, and a refused switch leaves
    // it unchanged.
    if (fullScreen && mFullScreen)
        return;
    // Windowed, also at a new size: the client area takes the render size, as far as the desktop
    // allows.
    const bool window = mpWindow && mpWindow->exists();
    if (window && !fullScreen)
        mWindowSize = rkFitClientSizeToDesktop(mWindowSize, mDesktopSize);
    if (window && !mpWindow->setFullScreen(fullScreen, mWindowSize.width, mWindowSize.height))
        return;
    mFullScreen = fullScreen;
}

void sApp::requestClose()
{
    if (mpMain) {
        // The main object may veto the close, and the loop then keeps running.
        if (!mpMain->canQuit())
            return;
        mpMain->requestExit();
    }
    endLoop();
}

void sApp::toggleFullScreen()
{
    sRender* render = sRender::sInstance;
    if (!render) {
        setFullScreen(!mFullScreen);
        return;
    }
    // Not while the shaders are prepared or data is loading: the device reset would stall it.
    if (render->inStartupPreparation() || (sResource::sInstance && sResource::sInstance->isLoading()))
        return;
    render->toggleFullScreen();
}
