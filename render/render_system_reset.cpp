// Display changes and the device reset path, run at the end of a frame while a change waits.
#include <thread>

#include "render/render_system.h"
#include "render/commands/trans_element.h"

namespace {

// Until the device has worked through everything issued so far.
void waitIdle(RdDevice& device)
{
    RdQuery* query = nullptr;
    if (device.createQuery(RdQueryType::Event, &query) != RdResult::Ok || !query)
        return;
    if (device.issueQuery(query) == RdResult::Ok)
        while (device.getQueryData(query, true) == RdResult::False)
            std::this_thread::yield();
    query->release();
}

struct ResetWork {
    sRender* self;
    bool done;
};

} // namespace

void sRender::requestDisplay(bool fullScreen, u32 width, u32 height)
{
    if (fullScreen && !shell().window)
        fullScreen = false; // no window, nothing to make full screen
    if (fullScreen && width && height) {
        mFullScreenWidth = width;
        mFullScreenHeight = height;
    } else if (!fullScreen && width && height) {
        mWindowWidth = width;
        mWindowHeight = height;
    }
    u32 marks = CHANGE_DISPLAY_SIZE | CHANGE_PLACEMENT;
    if (fullScreen != mFullScreen)
        marks |= CHANGE_SCREEN_MODE | (fullScreen ? 0u : u32(CHANGE_TO_WINDOW));
    mWantFullScreen = fullScreen;
    mPending |= marks;
}

bool sRender::toggleFullScreen()
{
    if (inStartupPreparation())
        return false;
    if (mWantFullScreen)
        requestDisplay(false, mWindowWidth, mWindowHeight);
    else
        requestDisplay(true, mFullScreenWidth, mFullScreenHeight);
    return true;
}

void sRender::runResetPath()
{
    finishInFlight();
    if (!mDevice)
        return;
    u32 display = CHANGE_SCREEN_MODE | CHANGE_REFRESH_RATE | CHANGE_DISPLAY_SIZE | CHANGE_TO_WINDOW | CHANGE_PLACEMENT;
    if (mPending & display) {
        // The window takes its new shape first; the device is then reset to it.
        mFullScreen = mWantFullScreen;
        chooseDisplay();
        if (RenderWindowHost* window = shell().window) {
            if (mPending & (CHANGE_PLACEMENT | CHANGE_SCREEN_MODE | CHANGE_TO_WINDOW))
                window->applyDisplay(mFullScreen, mPresentParams.backBufferWidth, mPresentParams.backBufferHeight,
                                     mRefreshRate);
            window->setKeyboardHook(mFullScreen);
        }
    }
    mPresentParams.vsync = mPresentInterval != 0;
    // The settings already hold the wanted HDR and SLI modes; MSAA falls back while unsupported.
    mMsaaMode = renderMsaaSupported(mCaps, mHdrMode, mStoredMsaaMode) ? mStoredMsaaMode : RENDER_MSAA_NONE;

    // Nothing recorded so far is replayed any more.
    for (cTrans& trans : mTrans)
        trans.clearFrame();
    for (FrameBuffer& frame : mFrames)
        frame.listCount = 0;
    mElements->clearMarks();

    ResetWork work{this, false};
    mThread.run(
        [](void* p) {
            auto* w = static_cast<ResetWork*>(p);
            w->done = w->self->resetDevice();
        },
        &work);
    if (!work.done)
        return; // still lost: tried again at the end of the next frame
    mPending = 0;
    mElements->sweep(0);
    mElements->sweep(1);
    if (RenderWindowHost* window = shell().window)
        window->requestRepaint();
}

// On the rendering thread.
bool sRender::resetDevice()
{
    RdDevice& device = *mDevice;
    RdResult level = device.testCooperativeLevel();
    if (level == RdResult::DeviceLost)
        return false;
    if (level != RdResult::DeviceNotReset)
        rdCheck(level, "device.testCooperativeLevel()");
    if (!mElements->lost()) {
        // The first attempt takes down everything the reset needs gone; a device still lost
        // after that is simply asked again next time.
        device.setGammaRamp(rdIdentityGammaRamp());
        if (mBackBuffer) {
            rdCheck(device.setRenderTarget(0, mBackBuffer), "setRenderTarget(back buffer)");
            rdCheck(device.setDepthStencilSurface(nullptr), "setDepthStencilSurface(none)");
            rdCheck(device.clear(0, nullptr, RD_CLEAR_TARGET, 0xFF000000, 1.0f, 0), "clear(back buffer)");
            rdCheckLost(device.present(), "device.present()");
        }
        waitIdle(device);
        releaseDeviceObjects();
        mElements->loseAll();
        waitIdle(device);
    }
    RdPresentParams params = mPresentParams;
    u32 onlyRefresh = CHANGE_REFRESH_RATE | CHANGE_PLACEMENT;
    if ((mPending & ~onlyRefresh) == 0 && (mPending & CHANGE_REFRESH_RATE)) {
        RdPresentParams first = params;
        first.refreshRate = 0;
        if (rdCheckLost(device.reset(first), "device.reset(params)"))
            return false;
    }
    if (rdCheckLost(device.reset(params), "device.reset(params)"))
        return false;
    mElements->setRenderSize(renderWidth(), renderHeight());
    mElements->restoreAll();
    makeDeviceObjects(device);
    return true;
}
