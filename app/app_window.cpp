// The window, the display system and the single-instance lock of the application shell.
#include <cstdio>
#include <string>

#include "app/app.h"
#include "app/skeleton_main.h"
#include "platform/instance_lock.h"
#include "platform/session_lock.h"
#include "platform/video.h"
#include "platform/window.h"

bool sApp::lockInstance(const char* userFolder)
{
    // Named after the main class, so that another program built on the engine is not shut out.
    std::string path = std::string(userFolder) + "/" + sSkeletonMain::sClassInfo.name() + ".lock";
    mpInstanceLock = std::make_unique<platform::InstanceLock>();
    std::string error;
    switch (mpInstanceLock->acquire(path, error)) {
    case platform::InstanceLock::Result::Acquired: return true;
    case platform::InstanceLock::Result::HeldElsewhere:
        std::fprintf(stderr, "%s is already running for this user; only one copy can run at a time.\n", kTitle);
        return false;
    case platform::InstanceLock::Result::Failed: break;
    }
    std::fprintf(stderr, "%s cannot tell whether another copy is running: %s\n", kTitle, error.c_str());
    return false;
}

void sApp::watchSessionLock()
{
    mpLockWatch = std::make_unique<platform::SessionLockWatch>();
    // Without a session or system bus (a bare X server, a container) nothing reports locking.
    if (!mpLockWatch->start())
        mpLockWatch.reset();
}

bool sApp::openWindow()
{
    std::string error;
    if (!platform::startVideo(error)) {
        std::fprintf(stderr, "%s cannot open a display: %s\n", kTitle, error.c_str());
        return false;
    }
    mVideoStarted = true;

    platform::DisplayMode desktop;
    mDesktopSize = platform::desktopMode(desktop) ? RkClientSize{desktop.width, desktop.height} : mWindowSize;
    mWindowSize = rkFitClientSizeToDesktop(mWindowSize, mDesktopSize);
    // The frame is not known before the window exists: the client area takes the rectangle.
    mWindowRect = rkStartWindowRect(mWindowSize, mDesktopSize);

    mpWindow = std::make_unique<platform::Window>();
    platform::WindowPlacement placement{mWindowRect.left, mWindowRect.top, mWindowSize.width, mWindowSize.height};
    if (!mpWindow->create(kTitle, placement, error)) {
        std::fprintf(stderr, "%s cannot make its window: %s\n", kTitle, error.c_str());
        mpWindow.reset();
        return false;
    }
    mpWindow->setSizeLimits(kRkMinimumClientSize.width, kRkMinimumClientSize.height, kRkMaximumClientSize.width,
                            kRkMaximumClientSize.height);
    mpWindow->bringToFront();
    refreshWindowRect();
    mInput.setClientArea(mWindowSize.width, mWindowSize.height);
    // Without a display nothing ever brings the window to the front: it counts as there.
    if (!platform::videoHasDisplay())
        setActive(true);
    else
        watchSessionLock();
    return true;
}

void sApp::refreshWindowRect()
{
    if (!mpWindow || !mpWindow->exists()) {
        mWindowRect.right = mWindowRect.left + mWindowSize.width;
        mWindowRect.bottom = mWindowRect.top + mWindowSize.height;
        return;
    }
    platform::WindowPlacement at = mpWindow->placement();
    int left, top, right, bottom;
    mpWindow->frameSizes(left, top, right, bottom);
    mWindowRect = {at.x - left, at.y - top, at.x + at.width + right, at.y + at.height + bottom};
}

void sApp::CursorControl::showCursor(bool show) { platform::showCursor(show); }

void sApp::CursorControl::confineCursor(bool confine)
{
    if (mApp.mpWindow)
        mApp.mpWindow->confineCursor(confine);
}
