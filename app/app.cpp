/*
 * Runs the application shell. The constructor picks the settings registry, installs the
 * fatal-error handler and the settings catalogue, and sizes the window from the stored resolution.
 * initialise() then locks the instance, opens the window and creates the main object. run()
 * gathers window and session-lock events and passes each batch to step(), which handles them,
 * applies the idle rule and moves the main object one frame. The destructor saves settings once
 * the main object exists and undoes the setup in reverse order.
 */
#include "app/app.h"

#include <cstdio>

#include "foundation/settings_item.h"
#include "app/app_render_host.h"
#include "app/benchmark_system.h"
#include "app/language.h"
#include "app/skeleton_main.h"
#include "foundation/fatal.h"
#include "foundation/property.h"
#include "foundation/registry.h"
#include "platform/clock.h"
#include "platform/instance_lock.h"
#include "platform/session_lock.h"
#include "platform/message_box.h"
#include "platform/signals.h"
#include "platform/user_locale.h"
#include "platform/video.h"
#include "platform/window.h"
#include "render/render_system.h"

RK_REGISTER_CLASS(sApp, cSystem)

RkRegistry& sApp::programSettings()
{
    // A function-local static, built on first call and shared by every shell constructed without
    // its own registry.
    static RkRegistry settings;
    return settings;
}

sApp::sApp(RkRegistry* settings) : mpSettings(settings ? settings : &programSettings())
{
    rkSetFatalHandler(&showFatalError);
    mInput.setCursorControl(&mCursorControl);
    // Without a settings file an empty string is passed. That, unknown text and unusable sizes all
    // give the default client size, 1280x720 in the settings tests.
    RkString resolution = mpSettings->hasFile() ? mpSettings->getString("Resolution", "DISPLAY", "") : RkString();
    mWindowSize = rkClientSizeOfResolution(resolution.c_str());
    mLanguage = rkLanguageOfLocale(platform::userLocale().c_str());
    // From here on, the systems' static registerItem() calls add to this shell's catalogue.
    RkSettingsCatalogue::install(&mCatalogue);
}

sApp::~sApp()
{
    if (mpMain)
        saveSettings();
    // The items were registered by systems the main object owns, so the catalogue is emptied
    // before those systems are deleted.
    mCatalogue.clear();
    delete mpMain;
    mpMain = nullptr;
    // The render shell holds raw pointers to the render host, so it is reset to an empty shell
    // before the host is destroyed.
    sRender::setShell(RenderShell{});
    mpRenderHost.reset();
    mpLockWatch.reset();
    mpWindow.reset();
    if (mVideoStarted)
        platform::stopVideo();
    mpInstanceLock.reset();
    rkSetFatalHandler(nullptr);
}

void sApp::showFatalError(const char* message)
{
    // The text has gone to standard error already; a person at the screen sees it too.
    sApp* app = sInstance;
    if (app && app->mpWindow && app->mpWindow->exists())
        platform::showErrorBox("Fatal error.", message, app->mpWindow.get());
}

bool sApp::initialise(const char* userFolder) { return lockInstance(userFolder) && openWindow() && createMain(); }

bool sApp::createMain()
{
    if (mpMain)
        return true;
    // The render system draws into the window (headless without one) and publishes its items.
    mpRenderHost = std::make_unique<AppRenderHost>(*this);
    // The window host is passed only for a real window; null leaves the render system headless.
    // The item catalogue is passed in either case.
    sRender::setShell(RenderShell{mpWindow && mpWindow->exists() ? mpRenderHost.get() : nullptr, mpRenderHost.get(),
                                  mpSettings});
    mpMain = rkCast<sSkeletonMain>(sSkeletonMain::sClassInfo.newInstance());
    if (!mpMain || !mpMain->isComplete())
        rkFatal("The engine could not reserve its memory.");
    loadSettings();
    saveSettings();
    return true;
}

int sApp::run()
{
    std::vector<platform::WindowEvent> events;
    do {
        events.clear();
        if (mpWindow)
            mpWindow->pollEvents(events);
        if (mpLockWatch)
            mpLockWatch->pollEvents(events);
    } while (step(events));
    return mQuitCode;
}

bool sApp::step(const std::vector<platform::WindowEvent>& events)
{
    for (const platform::WindowEvent& event : events) {
        // Once the loop has ended, the rest of this pass's events are ignored.
        if (mQuit)
            break;
        handleEvent(event);
    }
    if (!mQuit && platform::terminationRequested()) {
        // A harness session cut short has not given what was asked of it.
        const sBenchmark* harnessed = sBenchmark::sInstance;
        // Exit status is 1 only when the mSASHEnable flag is set, 0 otherwise.
        const int status = harnessed && harnessed->mSASHEnable ? 1 : 0;
        if (status)
            std::fprintf(stderr, "ERROR: %s\n", "The harness session was interrupted.");
        if (mpMain)
            mpMain->requestExit(status);
        endLoop();
        // Assigned after endLoop(), which resets the code to 0.
        mQuitCode = mpMain ? mpMain->exitStatus() : status;
    }
    if (mQuit)
        return false;
    // A harness drives the program unattended: its frames never wait for the window's focus.
    const sBenchmark* benchmark = sBenchmark::sInstance;
    const bool harnessDriving = benchmark && benchmark->mSASHEnable;
    if (!mIdle.allowFrame(mActive, mBackgroundMove || harnessDriving)) {
        // A pass without a frame sleeps 1 ms so the loop does not spin.
        platform::sleepMilliseconds(1);
        return true;
    }
    if (mpMain) {
        if (!renderReady()) {
            platform::sleepMilliseconds(1);
            return true;
        }
        mpMain->move();
        updatePresentArea();
        ++mFramesRun;
        if (mpMain->isExiting()) { // the tool menu's "Exit", or the harness
            endLoop();
            mQuitCode = mpMain->exitStatus();
        }
    }
    return !mQuit;
}

void sApp::endLoop()
{
    if (mpWindow)
        mpWindow->destroy();
    mQuit = true;
    mQuitCode = 0;
}

void sApp::addConfigPage(RkPropertyList& list)
{
    list.addPageBegin("Config");
    // Groups follow kRkSettingsGroups order. A group's sub-page opens only when an item's group
    // bits match its mask, so empty groups get no page and an item matching several masks appears
    // under each.
    for (const RkSettingsGroup& group : kRkSettingsGroups) {
        bool opened = false;
        for (u32 i = 0; i < itemCount(); ++i) {
            if (!(item(i)->group() & group.mask))
                continue;
            if (!opened)
                list.addPageBegin(group.name);
            opened = true;
            item(i)->addProperties(list);
        }
        if (opened)
            list.addPageEnd();
    }
    list.addPageEnd();
}

void sApp::addProperties(RkPropertyList& list)
{
    addConfigPage(list);
    list.addPageBegin("Windows");
    list.add("mLanguage", RK_PT_S32, &mLanguage, this);
    list.add("mBackgroundMove", RK_PT_BOOL, &mBackgroundMove, this);
    list.add("mWindowSize", RK_PT_SIZE, &mWindowSize, this);
    list.add("mWindowRect", RK_PT_RECT, &mWindowRect, this);
    list.addPageEnd();
}

void sApp::addMenuProperties(RkPropertyList& list) { addConfigPage(list); }

bool sApp::renderReady()
{
    sRender* render = sRender::sInstance;
    if (!render)
        return true;
    if (mpRenderHost && mpRenderHost->takeRepaintRequest())
        render->represent();
    return render->startupStep();
}

void sApp::updatePresentArea()
{
    sRender* render = sRender::sInstance;
    if (!render)
        return;
    const RdRect& rect = render->presentRect();
    RkPresentArea area;
    area.left = rect.left;
    area.top = rect.top;
    area.right = rect.right;
    area.bottom = rect.bottom;
    area.renderWidth = s32(render->renderWidth());
    area.renderHeight = s32(render->renderHeight());
    // An empty rectangle leaves the previous area in place.
    if (area.right > area.left && area.bottom > area.top)
        mInput.setPresentArea(area);
}
