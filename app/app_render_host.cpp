/*
 * Adapts the shell to the render system's window host and item catalogue interfaces. Window
 * queries are answered from sApp and its window, display changes go back through
 * sApp::setFullScreen(), and render items become settings-catalogue entries.
 */
#include "app/app_render_host.h"

#include "app/app.h"
#include "foundation/settings_item.h"
#include "app/window_gl_platform.h"
#include "platform/window.h"

void* AppRenderHost::nativeWindow() const { return mApp.window() ? mApp.window()->nativeHandle() : nullptr; }

void AppRenderHost::drawableSize(u32* width, u32* height) const
{
    // Without a window, or with a negative size, both dimensions come out as 0.
    int w = 0, h = 0;
    if (mApp.window())
        mApp.window()->drawableSize(w, h);
    *width = u32(w > 0 ? w : 0);
    *height = u32(h > 0 ? h : 0);
}

bool AppRenderHost::isFullScreen() const { return mApp.isFullScreen(); }

void AppRenderHost::desktopSize(u32* width, u32* height) const
{
    *width = u32(mApp.desktopSize().width);
    *height = u32(mApp.desktopSize().height);
}

std::unique_ptr<GlPlatform> AppRenderHost::createGlPlatform(std::string* error)
{
    if (!mApp.window()) {
        if (error)
            *error = "there is no window";
        return nullptr;
    }
    return WindowGlPlatform::create(*mApp.window(), error);
}

void AppRenderHost::applyDisplay(bool fullScreen, u32 width, u32 height, u32)
{
    // The size is kept only for a windowed display of non-zero size; the refresh rate is not used.
    if (!fullScreen && width > 0 && height > 0)
        mApp.mWindowSize = {s32(width), s32(height)};
    mApp.setFullScreen(fullScreen);
}

void AppRenderHost::addItem(const RenderItem& item)
{
    sApp::Item* added =
        mApp.addItem(sApp::Item::accessor(item.key, item.type, item.owner, item.get, item.set), item.kind, item.group,
                     item.enabled, item.restart);
    // The catalogue returns null when full or given a null key, and the item is then dropped.
    if (!added)
        return;
    if (item.values)
        added->setValues(item.values);
    if (item.available)
        added->setAvailability(item.available);
}
