#pragma once
// The application shell: the one window and its message loop, the settings catalogue and its
// file, and the main object that owns every other system. One instance, on the stack of main().
#include <memory>
#include <vector>

#include "app/client_size.h"
#include "app/idle_countdown.h"
#include "foundation/settings_catalogue.h"
#include "foundation/system.h"
#include "input/input_state.h"
#include "platform/window_event.h"

class AppRenderHost;
class RkProperty;
class RkRegistry;
class sSkeletonMain;

namespace platform {
class InstanceLock;
class SessionLockWatch;
class Window;
} // namespace platform

class sApp : public cSystem {
    RK_CLASS(sApp)
    RK_ALLOCATE_FROM(RkCategory::Default) // made before the category heaps exist

public:
    using Item = RkSettingsItem;
    static constexpr u32 kMaxItems = RkSettingsCatalogue::kMaxItems;
    static constexpr const char* kTitle = "Quivertide Benchmark";
    static inline sApp* sInstance = nullptr;

    // `settings` is the settings file the catalogue is loaded from and saved to; null means
    // programSettings(). Reads the "Resolution" setting and the user's language.
    explicit sApp(RkRegistry* settings = nullptr);
    ~sApp() override;
    sApp(const sApp&) = delete;
    sApp& operator=(const sApp&) = delete;

    // The program's settings file: main() points it at the user's "config.ini".
    static RkRegistry& programSettings();

    // Refuses a second copy for the same user (the lock lives in `userFolder`), opens the
    // window, creates the main object and loads and saves the settings. False, after saying
    // why on standard error, when the program cannot start.
    bool initialise(const char* userFolder);
    // The message loop, until the window closes or SIGINT/SIGTERM arrives: the exit code.
    int run();
    // One pass of the loop over the events that arrived: handles them, then runs a frame when
    // the idle rule allows. False once the loop is to end.
    bool step(const std::vector<platform::WindowEvent>& events);
    // Creates the main object (whose systems register their items), then loads the settings
    // and writes them back at once, so that the file always holds every item.
    bool createMain();

    // The settings catalogue, installed for the systems' registerItem() while the shell lives.
    Item* addItem(const RkProperty& member, u8 kind, u16 group, bool (*enable)(RkObject*) = nullptr,
                  u8 restart = 0)
    {
        return mCatalogue.addItem(member, kind, group, enable, restart);
    }
    static Item* registerItem(const RkProperty& member, u8 kind, u16 group, bool (*enable)(RkObject*) = nullptr,
                              u8 restart = 0)
    {
        return RkSettingsCatalogue::registerItem(member, kind, group, enable, restart);
    }
    RkSettingsCatalogue& catalogue() { return mCatalogue; }
    u32 itemCount() const { return mCatalogue.itemCount(); }
    Item* item(u32 index) const { return mCatalogue.item(index); }
    Item* findItem(const char* key, u16 groupMask = 0xFFFF) const { return mCatalogue.findItem(key, groupMask); }
    // The catalogue from and to the settings file.
    void loadSettings() { mCatalogue.load(*mpSettings); }
    bool saveSettings() { return mCatalogue.save(*mpSettings); }

    // Window events. Keys, buttons and the mouse go on to the input state.
    void handleEvent(const platform::WindowEvent& event);
    // Windowed at mWindowSize, or covering the desktop.
    void setFullScreen(bool fullScreen);
    bool isFullScreen() const { return mFullScreen; }
    // As the user closing the window: the main object is told to exit and the loop ends with
    // code 0, unless the main object refuses to quit.
    void requestClose();

    void addProperties(RkPropertyList& list) override;
    void addMenuProperties(RkPropertyList& list) override;

    sSkeletonMain* mainObject() const { return mpMain; }
    platform::Window* window() const { return mpWindow.get(); }
    RkInputState& input() { return mInput; }
    bool isActive() const { return mActive; }
    bool isMinimised() const { return mMinimised; }
    bool quitRequested() const { return mQuit; }
    u64 framesRun() const { return mFramesRun; }
    RkClientSize desktopSize() const { return mDesktopSize; }

    bool mBackgroundMove = false; // frames keep running while another program is in front
    RkWindowRect mWindowRect;     // outer window rectangle in windowed mode
    RkClientSize mWindowSize = kRkDefaultClientSize; // client size in windowed mode
    s32 mLanguage = 0;            // RkLanguage

private:
    class CursorControl : public RkCursorControl {
    public:
        explicit CursorControl(sApp& app) : mApp(app) {}
        void showCursor(bool show) override;
        void confineCursor(bool confine) override;

    private:
        sApp& mApp;
    };

    bool lockInstance(const char* userFolder);
    bool openWindow();
    // Starts telling the game system when the desktop session locks and unlocks.
    void watchSessionLock();
    void setActive(bool active);
    void clientResized(s32 width, s32 height);
    void refreshWindowRect();
    void endLoop();
    // Alt+Enter: through the render system once it runs, which redoes the display.
    void toggleFullScreen();
    // The frame's render start-up and repaints; false while frames must wait.
    bool renderReady();
    void updatePresentArea();
    void addConfigPage(RkPropertyList& list);
    static void showFatalError(const char* message);

    RkSystemPointer<sApp> mGlobal{this};
    RkRegistry* mpSettings;
    bool mActive = false;
    bool mMinimised = false;
    bool mMaximised = false;
    bool mFullScreen = false;
    RkClientSize mDesktopSize;
    RkSettingsCatalogue mCatalogue;
    sSkeletonMain* mpMain = nullptr;

    std::unique_ptr<platform::InstanceLock> mpInstanceLock;
    bool mVideoStarted = false;
    std::unique_ptr<platform::Window> mpWindow;
    // Tells the game system when the desktop session locks; only beside a real window.
    std::unique_ptr<platform::SessionLockWatch> mpLockWatch;
    std::unique_ptr<AppRenderHost> mpRenderHost;
    RkInputState mInput;
    CursorControl mCursorControl{*this};
    RkIdleCountdown mIdle;
    bool mQuit = false;
    int mQuitCode = 0;
    u64 mFramesRun = 0;
};
