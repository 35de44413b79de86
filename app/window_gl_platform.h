#pragma once
// The OpenGL backend's platform over the program's window: the context the window carries, its
// drawable size and swaps, and the display's modes.
#include <memory>

#include "platform/gl_context.h"
#include "render/gl/gl_platform.h"

namespace platform {
class Window;
}

class WindowGlPlatform final : public GlPlatform {
public:
    // Null, with `error` saying why, when the window cannot take a 4.5 core context.
    static std::unique_ptr<WindowGlPlatform> create(platform::Window& window, std::string* error);

    void* getProcAddress(const char* name) override { return mContext.getProcAddress(name); }
    bool makeCurrent() override { return mContext.makeCurrent(); }
    void releaseCurrent() override { mContext.releaseCurrent(); }
    bool hasWindow() const override { return true; }
    void drawableSize(u32* width, u32* height) const override;
    bool swapBuffers() override { return mContext.swapBuffers(); }
    void setSwapInterval(int interval) override { mContext.setSwapInterval(interval); }
    RdDisplayMode desktopMode() const override;
    std::vector<RdDisplayMode> displayModes() const override;

private:
    platform::GlContext mContext;
};
