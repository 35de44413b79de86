#pragma once
// What the OpenGL backend needs from whatever owns its context: EGL without a display
// (egl_platform.h), or the application shell's window, which implements the same interface.
#include <memory>
#include <vector>

#include "render/device/device_types.h"

class GlPlatform {
public:
    virtual ~GlPlatform() = default;

    // A core entry point of the current context's driver, or null.
    virtual void* getProcAddress(const char* name) = 0;
    // Makes the context current on the calling thread; false when the context is current on
    // another thread or the driver refuses.
    virtual bool makeCurrent() = 0;
    virtual void releaseCurrent() = 0;

    // True when a window shows the frames: present draws into framebuffer 0 of drawableSize
    // and swaps. False: present draws into an image the backend keeps, and swapBuffers only
    // finishes the frame.
    virtual bool hasWindow() const = 0;
    virtual void drawableSize(u32* width, u32* height) const = 0;
    // False when the window's surface is gone (the device is then lost).
    virtual bool swapBuffers() = 0;
    virtual void setSwapInterval(int interval) = 0;

    // The display: the current desktop mode and every mode a full-screen window may take.
    virtual RdDisplayMode desktopMode() const = 0;
    virtual std::vector<RdDisplayMode> displayModes() const = 0;
};
