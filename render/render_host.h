#pragma once
// What the application shell gives the render system, and how the render system's settings
// reach the shell's settings catalogue. The shell fills a RenderShell and hands it to
// sRender::setShell before it makes the main system; without one the render system runs
// headless (no window, no stored settings).
#include <memory>
#include <string>

#include "foundation/named_value.h"
#include "foundation/property.h"

class GlPlatform;
class RkRegistry;

// The program's window.
class RenderWindowHost {
public:
    virtual ~RenderWindowHost() = default;

    // The native window handle, for the shell's own platform code.
    virtual void* nativeWindow() const = 0;
    // The client area in pixels: the render size while windowed.
    virtual void drawableSize(u32* width, u32* height) const = 0;
    virtual bool isFullScreen() const = 0;
    // The primary screen's size at start.
    virtual void desktopSize(u32* width, u32* height) const = 0;
    // An OpenGL 4.5 core platform over the window (render/gl/gl_platform.h); null, with `error`
    // saying why, when none can be had. Called once, on the main thread.
    virtual std::unique_ptr<GlPlatform> createGlPlatform(std::string* error) = 0;
    // Puts the window into full screen at a display mode, or into a window of a client size,
    // and redoes its style and placement. Called on the main thread between frames.
    virtual void applyDisplay(bool fullScreen, u32 width, u32 height, u32 refreshRate) = 0;
    // The keyboard's system-key hook: on while the display is full screen, off in a window.
    virtual void setKeyboardHook(bool on) = 0;
    // Asks for the window to be painted soon; the shell's paint handling then calls
    // sRender::represent().
    virtual void requestRepaint() = 0;
};

// One user setting the render system publishes, for the shell's item catalogue. The member is
// reached through `get` and `set` with `owner` (the render system); the setter validates.
using RenderItemValue = RkNamedValue;

struct RenderItem {
    enum : u8 { KIND_ENUMERATION = 1, KIND_INTEGER = 4, KIND_ON_OFF = 5 };
    enum : u16 { GROUP_GRAPHICS = 0x02, GROUP_DISPLAY = 0x08, GROUP_CPU = 0x40 };

    const char* key;   // the settings-file key and the property name
    u8 kind;
    u16 group;
    u8 restart;        // changing it takes a device reset
    u16 type;          // RK_PT_BOOL for on/off items, RK_PT_S32 for the others
    RkProperty::Getter get;
    RkProperty::Setter set;
    RkObject* owner;
    // Enumerations: the value names; the tables of "Resolution" and "RefreshRate" live in the
    // render system and change when the mode list is built again.
    const RenderItemValue* values;
    // Enumerations: bit v set when value v may be chosen; null when every value may.
    u32 (*available)(RkObject* owner);
    // Null, or false while the item cannot be changed at all.
    bool (*enabled)(RkObject* owner);
};

class RenderItemCatalogue {
public:
    virtual ~RenderItemCatalogue() = default;
    // Called from the render system's constructor, once per item, in catalogue order.
    virtual void addItem(const RenderItem& item) = 0;
};

struct RenderShell {
    RenderWindowHost* window = nullptr;   // null: headless
    RenderItemCatalogue* items = nullptr; // null: the settings are not published
    RkRegistry* settings = nullptr;       // "config.ini", read at device creation; null: defaults
    u32 headlessWidth = 1280, headlessHeight = 720; // the render size without a window
};
