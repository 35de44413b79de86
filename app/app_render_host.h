#pragma once
// What the shell gives the render system: the window (its OpenGL platform, size, full screen
// and repaints) and the settings catalogue for the render system's items.
#include "render/render_host.h"

class sApp;

class AppRenderHost final : public RenderWindowHost, public RenderItemCatalogue {
public:
    explicit AppRenderHost(sApp& app) : mApp(app) {}

    void* nativeWindow() const override;
    void drawableSize(u32* width, u32* height) const override;
    bool isFullScreen() const override;
    void desktopSize(u32* width, u32* height) const override;
    std::unique_ptr<GlPlatform> createGlPlatform(std::string* error) override;
    void applyDisplay(bool fullScreen, u32 width, u32 height, u32 refreshRate) override;
    // This platform has no system keys to hold back in full screen.
    void setKeyboardHook(bool) override {}
    void requestRepaint() override { mRepaintRequested = true; }

    void addItem(const RenderItem& item) override;

    // True once after a repaint was asked for.
    bool takeRepaintRequest()
    {
        bool requested = mRepaintRequested;
        mRepaintRequested = false;
        return requested;
    }

private:
    sApp& mApp;
    bool mRepaintRequested = false;
};
