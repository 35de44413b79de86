/*
 * Wraps a window's GL context as the renderer's platform and turns the platform's display modes
 * into device modes, each reported as X8R8G8B8.
 */
#include "app/window_gl_platform.h"

#include "platform/video.h"
#include "platform/window.h"

std::unique_ptr<WindowGlPlatform> WindowGlPlatform::create(platform::Window& window, std::string* error)
{
    auto result = std::make_unique<WindowGlPlatform>();
    std::string why;
    // On failure, the context's reason goes to error only when the caller passed one.
    if (!result->mContext.create(window, why)) {
        if (error)
            *error = why;
        return nullptr;
    }
    return result;
}

void WindowGlPlatform::drawableSize(u32* width, u32* height) const
{
    int w = 0, h = 0;
    mContext.drawableSize(w, h);
    *width = u32(w > 0 ? w : 0);
    *height = u32(h > 0 ? h : 0);
}

namespace {
RdDisplayMode toDevice(const platform::DisplayMode& mode)
{
    return RdDisplayMode{u32(mode.width), u32(mode.height), u32(mode.refreshRate), RdFormat::X8R8G8B8};
}
} // namespace

RdDisplayMode WindowGlPlatform::desktopMode() const
{
    platform::DisplayMode mode;
    if (!platform::desktopMode(mode))
        mode = {1280, 720, 60};
    return toDevice(mode);
}

std::vector<RdDisplayMode> WindowGlPlatform::displayModes() const
{
    std::vector<RdDisplayMode> modes;
    for (const platform::DisplayMode& mode : platform::displayModes())
        modes.push_back(toDevice(mode));
    if (modes.empty()) // a virtual display lists no modes: its desktop is the one it has
        modes.push_back(desktopMode());
    return modes;
}
