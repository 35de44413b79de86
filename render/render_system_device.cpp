// Device creation: the display settings, the render size, the mode list, the capabilities and
// the device with everything made on it.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render/shader_system.h"
#include "foundation/fatal.h"
#include "foundation/file.h"
#include "foundation/file_stream.h"
#include "foundation/registry.h"
#include "platform/processor.h"
#include "render/gl/gl_driver.h"
#include "render/null/null_device.h"
#include "render/render_system.h"
#include "render/commands/trans_buffers.h"
#include "resource/resource_system.h"

namespace {

// Null until setDriverFactory sets it; createDevice then calls it in place of defaultDriver.
sRender::DriverFactory gDriverFactory = nullptr;

// With a shell window, the result is OpenGL through the platform that the window makes, and a
// failure there returns null, which createDevice treats as fatal. Without a window,
// QT_RENDER_DEVICE decides. The fallback message reads `error`, so callers must pass a real
// string.
std::unique_ptr<RdDriver> defaultDriver(std::string* error)
{
    if (RenderWindowHost* window = sRender::shell().window) {
        std::unique_ptr<GlPlatform> platform = window->createGlPlatform(error);
        if (!platform)
            return nullptr;
        return GlDriver::create(std::move(platform), error);
    }
    const char* choice = std::getenv("QT_RENDER_DEVICE");
    if (choice && std::strcmp(choice, "null") == 0)
        return std::make_unique<RdNullDriver>();
    std::unique_ptr<RdDriver> gl = glCreateHeadlessDriver(error);
    // Naming "gl" explicitly turns a failed headless context into a null result, and so into a
    // fatal error in createDevice, instead of the null-device fallback below.
    if (gl || (choice && std::strcmp(choice, "gl") == 0))
        return gl;
    std::fprintf(stderr, "No OpenGL 4.5 context without a display (%s); drawing on the null device.\n",
                 error->c_str());
    return std::make_unique<RdNullDriver>();
}

void shaderLogPath(char* out, size_t size)
{
    // Without a resource system the log goes in a folder named "resource"; snprintf cuts the path
    // at `size` bytes.
    std::snprintf(out, size, "%s\\%s", sResource::sInstance ? sResource::sInstance->resourceFolder() : "resource",
                  "shaderlog.slg");
}

} // namespace

void sRender::setDriverFactory(DriverFactory factory) { gDriverFactory = factory; }

void sRender::readDisplaySettings()
{
    RkRegistry* settings = shell().settings;
    // The settings catalogue loads "AdjustAspect" after this; "AspectAdjust" is only ever there
    // when someone wrote it by hand.
    mFullScreen = settings ? settings->getBool("FullScreen", true) : true;
    mAdjustAspect = settings ? settings->getBool("AspectAdjust", true) : true;
    mVsync = settings ? settings->getBool("VSYNC", false) : false;
    // The swap interval follows VSYNC: 1 with it, 0 without. chooseDisplay derives the present
    // parameters' vsync from this value.
    mPresentInterval = mVsync ? 1 : 0;
    // A negative stored rate is clamped to 0, which createDevice reads as "build the mode list at
    // the desktop rate".
    mRefreshRate = settings ? u32(std::max(0, settings->getRefreshRate())) : 0;
    // Without a window there is no full screen to be in.
    if (!shell().window)
        mFullScreen = false;
    mWantFullScreen = mFullScreen;
    // With a single logical processor, beginFrame posts no replay, and endFrame runs the replay
    // itself before presenting.
    mParallelRendering = platform::queryProcessor().logicalProcessors >= 2;
}

// Only X8R8G8B8 modes are listed, and a mode whose enumeration fails is skipped. The built list
// decides the rate actually used, so mRefreshRate takes it. Both item tables end with a null
// label: with 3 entries, indices 0 to 2 carry labels and index 3 is the terminator.
void sRender::buildModeList(u32 rate)
{
    std::vector<RdDisplayMode> modes;
    u32 count = mDriver->adapterModeCount(RdFormat::X8R8G8B8);
    for (u32 i = 0; i < count; ++i) {
        RdDisplayMode mode;
        if (mDriver->enumAdapterMode(RdFormat::X8R8G8B8, i, &mode))
            modes.push_back(mode);
    }
    mModes = renderBuildModeList(modes, rate);
    mRefreshRate = mModes.rate;
    mDisplaySize = {s32(mModes.displayWidth), s32(mModes.displayHeight)};
    for (u32 i = 0; i < mModes.entryCount; ++i)
        mResolutionValues[i] = {mModes.entries[i].label, s32(i)};
    mResolutionValues[mModes.entryCount] = {nullptr, 0};
    for (u32 i = 0; i < mModes.rateCount; ++i)
        mRefreshValues[i] = {mModes.rates[i].label, s32(i)};
    mRefreshValues[mModes.rateCount] = {nullptr, 0};
}

// Full screen takes the listed mode nearest the stored full-screen size. The back buffer gets the
// mode's size, and the render size gets the entry's render size, which also becomes the stored
// full-screen size. A window uses its own size for both. The present rectangle is computed last
// because it reads the back buffer and render sizes set here.
void sRender::chooseDisplay()
{
    s32 entry = mFullScreen ? renderNearestMode(mModes, mFullScreenWidth, mFullScreenHeight) : -1;
    if (mFullScreen && entry < 0) {
        // A display that lost the mode (another monitor, a virtual screen) still gets a picture.
        std::fprintf(stderr, "ERR04 : Invalid display mode. %dx%d (showing a window instead)\n", int(mFullScreenWidth),
                     int(mFullScreenHeight));
        mFullScreen = mWantFullScreen = false;
    }
    if (mFullScreen) {
        const RenderModeEntry& e = mModes.entries[entry];
        mPresentParams.backBufferWidth = e.modeWidth;
        mPresentParams.backBufferHeight = e.modeHeight;
        mScreenSize = {s32(e.renderWidth), s32(e.renderHeight)};
        mFullScreenWidth = e.renderWidth;
        mFullScreenHeight = e.renderHeight;
    } else {
        mScreenSize = {s32(mWindowWidth), s32(mWindowHeight)};
        mPresentParams.backBufferWidth = mWindowWidth;
        mPresentParams.backBufferHeight = mWindowHeight;
    }
    mPresentParams.backBufferFormat = RdFormat::A8R8G8B8;
    mPresentParams.backBufferCount = 1;
    mPresentParams.windowed = !mFullScreen;
    mPresentParams.refreshRate = mFullScreen ? mRefreshRate : 0;
    mPresentParams.vsync = mPresentInterval != 0;
    mShared.renderWidth = renderWidth();
    mShared.renderHeight = renderHeight();
    mElements->setRenderSize(renderWidth(), renderHeight());
    updatePresentRect();
}

void sRender::updatePresentRect()
{
    mPresentRect = renderPresentRect(mFullScreen, mAdjustAspect, mModes.displayWidth, mModes.displayHeight,
                                     mPresentParams.backBufferWidth, mPresentParams.backBufferHeight, renderWidth(),
                                     renderHeight());
}

// The order matters. The settings give the requested rate the mode list is built with. The mode
// list, the full-screen size and the window size must exist before chooseDisplay. The device is
// made only after the present parameters are filled.
void sRender::createDevice()
{
    readShaderLog();
    readDisplaySettings();

    std::string error;
    mDriver = gDriverFactory ? gDriverFactory(&error) : defaultDriver(&error);
    if (!mDriver) {
        std::fprintf(stderr, "%s\n", error.c_str());
        rkFatal("ERR05 : Failed to initialize DirectX9.");
    }
    RdDisplayMode desktop = mDriver->adapterDisplayMode();
    u32 desktopWidth = desktop.width, desktopHeight = desktop.height;
    // When there is a shell window, its desktop size replaces the adapter mode's size.
    if (RenderWindowHost* window = shell().window)
        window->desktopSize(&desktopWidth, &desktopHeight);
    mBaseDisplaySize = {s32(desktopWidth), s32(desktopHeight)};
    mDesktopRate = desktop.refreshRate;
    buildModeList(mRefreshRate ? mRefreshRate : mDesktopRate);

    RkRegistry* settings = shell().settings;
    RkString resolution = settings ? settings->getString("Resolution", "DISPLAY", "") : RkString();
    renderFullScreenSize(resolution.empty() ? nullptr : resolution.c_str(), desktopWidth, desktopHeight,
                         &mFullScreenWidth, &mFullScreenHeight);

    // A window starts at the size the shell gave it; without one the shell names the size.
    if (!shell().window && shell().headlessWidth && shell().headlessHeight) {
        mWindowWidth = shell().headlessWidth;
        mWindowHeight = shell().headlessHeight;
    }
    if (RenderWindowHost* window = shell().window) {
        u32 w = 0, h = 0;
        window->drawableSize(&w, &h);
        // A zero drawable width or height keeps the default 1280x720 window size.
        if (w && h) {
            mWindowWidth = w;
            mWindowHeight = h;
        }
    }

    mCaps = renderProbeCaps(*mDriver);
    mElements->setTexturePow2(mCaps.texturePow2);
    // Versions hold the major number in the high byte and the minor in the low byte: 0x300 is 3.0
    // and passes, 0x200 is 2.0 and is fatal.
    if (mCaps.psVersion < 0x300)
        rkFatal("ERR06 : Unsupported pixel shader version detected. %x.%x", mCaps.psVersion >> 8,
                mCaps.psVersion & 0xFF);
    // A vertex shader version of 0 means vertex processing in software, which the device does.
    if (mCaps.vsVersion != 0 && (mCaps.vsVersion >> 8) < 3)
        rkFatal("ERR07 : Unsupported vertex shader version detected. %x.%x", mCaps.vsVersion >> 8,
                mCaps.vsVersion & 0xFF);
    mHdrMode = (mCaps.renderTargetFormats & 4) ? RENDER_HDR_MEDIUM : RENDER_HDR_LOW;
    // A stored MSAA mode that the caps cannot do at the chosen HDR mode is dropped to none before
    // it is used.
    if (!renderMsaaSupported(mCaps, mHdrMode, mStoredMsaaMode))
        mStoredMsaaMode = RENDER_MSAA_NONE;
    mMsaaMode = mStoredMsaaMode;
    chooseDisplay();

    if (!mThread.start())
        rkFatal("ERR05 : Failed to initialize DirectX9.");
    // The device is created on the rendering thread, together with everything made on it. mDevice
    // is set only after rdCheck has accepted the creation.
    mThread.run(
        [](void* self) {
            auto* r = static_cast<sRender*>(self);
            RdDevice* device = nullptr;
            rdCheck(r->mDriver->createDevice(r->mPresentParams, &device), "createDevice()");
            r->mDevice = device;
            r->mElements->setDevice(device);
            r->makeDeviceObjects(*device);
        },
        this);

    if (mFullScreen) {
        // The window goes full screen once more, and the first frame's end resets the device
        // to the size the window then has.
        if (RenderWindowHost* window = shell().window) {
            window->applyDisplay(true, mPresentParams.backBufferWidth, mPresentParams.backBufferHeight, mRefreshRate);
            window->setKeyboardHook(true);
        }
        // With these flags pending, beginFrame replays nothing and move records nothing until the
        // pending changes are cleared.
        mPending |= CHANGE_DISPLAY_SIZE | CHANGE_DEVICE_LOST;
    }
}

// Binds the back buffer with no depth surface and clears it to opaque black, then makes the frame
// targets at the render size. The buffers, the screen quad and the replay are made only when
// missing, so a later call keeps them. The replay is invalidated and the gamma ramp is marked for
// the next present on every call.
void sRender::makeDeviceObjects(RdDevice& device)
{
    rdCheck(device.getBackBuffer(&mBackBuffer), "getBackBuffer()");
    rdCheck(device.setRenderTarget(0, mBackBuffer), "setRenderTarget(back buffer)");
    rdCheck(device.setDepthStencilSurface(nullptr), "setDepthStencilSurface(none)");
    rdCheck(device.clear(0, nullptr, RD_CLEAR_TARGET, 0xFF000000, 1.0f, 0), "clear(back buffer)");

    mElements->setCopyCount(mSli ? 2 : 1);
    RenderTargetSettings settings;
    settings.width = renderWidth();
    settings.height = renderHeight();
    settings.hdrMode = mHdrMode;
    renderMsaaSamples(mMsaaMode, &settings.samples, &settings.quality);
    // With DF2X, the previous frame's texture is kept, and recordScreen alternates between it and
    // the current one.
    settings.keepPrevious = mMsaaMode == RENDER_MSAA_DF2X;
    settings.sli = mSli;
    settings.floatTargets = mCaps.renderTargetFormats & 2;
    mShared.renderSamples = settings.samples;
    mTargets.make(device, *mElements, *mTempPool, settings);

    // Each recording buffer gets 2 MiB of dynamic vertices and kIndices 16-bit indices, so the
    // index buffer is kIndices * 2 bytes (1 MiB).
    for (FrameBuffer& frame : mFrames) {
        if (!frame.vertices)
            frame.vertices = cTrans::VertexBuffer::create(*mElements, kVertexBytes, cTrans::Element::FLAG_DYNAMIC);
        if (!frame.indices)
            frame.indices = cTrans::IndexBuffer::create(*mElements, kIndices * 2, cTrans::Element::FLAG_DYNAMIC);
    }
    if (!mScreenQuad.ready())
        mScreenQuad.make(*mElements);
    if (!mReplay)
        mReplay = std::make_unique<TransReplay>(device);
    mReplay->invalidate();
    mGammaDirty = true;
}

// Only the frame targets and the back buffer are released. The buffers, the quad and the replay
// remain, which is why makeDeviceObjects makes them only when missing.
void sRender::releaseDeviceObjects()
{
    mTargets.release();
    // These point at target textures, so presentedFrameTexture returns null until a frame is
    // recorded again.
    mShownFrame[0] = mShownFrame[1] = nullptr;
    if (mBackBuffer)
        mBackBuffer->release();
    mBackBuffer = nullptr;
}

void sRender::readShaderLog()
{
    char path[1024];
    shaderLogPath(path, sizeof path);
    // The log is emptied first, so a missing, unopenable or unreadable file leaves it empty.
    mShaderLog.clear();
    if (!RkFile::exists(path))
        return;
    RkFile file;
    if (!file.tryOpen(path, RkFile::MODE_READ)) {
        std::fprintf(stderr, "%s cannot be opened; the shaders are made when first used.\n", path);
        return;
    }
    RkFileStream stream(&file);
    std::string error;
    if (!shaderLogRead(stream, &mShaderLog, &error))
        std::fprintf(stderr, "%s is not used: %s.\n", path, error.c_str());
    stream.close();
}

void sRender::saveShaderLog()
{
    std::vector<ShaderLogEntry> entries = usedShaders();
    if (entries.empty()) {
        // Writing nothing over a log would lose it.
        std::fprintf(stderr, "Nothing has been drawn with a loaded technique yet; the shader log is left as it is.\n");
        return;
    }
    char path[1024];
    shaderLogPath(path, sizeof path);
    RkFile file;
    if (!file.tryOpen(path, RkFile::MODE_WRITE)) {
        std::fprintf(stderr, "%s cannot be written.\n", path);
        return;
    }
    RkFileStream stream(&file);
    if (!shaderLogWrite(stream, entries))
        std::fprintf(stderr, "%s could not be written completely.\n", path);
    stream.close();
    // The in-memory log takes the entries even when the write was incomplete; a file that cannot
    // be opened leaves both the file and the log unchanged.
    mShaderLog = entries;
}
