/*
 * Makes a desktop OpenGL 4.5 core context through EGL without any window and wraps it as a
 * GlPlatform. eglCreateHeadlessPlatform picks a display (Mesa's surfaceless platform first, then
 * the default display), initialises it and chooses one config. It then asks for a robust context
 * where the driver offers one and a plain one otherwise, and adds a 1 x 1 pbuffer only when
 * contexts cannot be current without a surface. Each failure undoes what was made so far and
 * returns null with a message. The platform object then owns the context and surface, and making
 * it current is left to the caller.
 */
#include "render/gl/egl_platform.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>

namespace {

class EglHeadlessPlatform final : public GlPlatform {
public:
    EglHeadlessPlatform(EGLDisplay display, EGLContext context, EGLSurface surface,
                        const EglPlatformOptions& options)
        : mDisplay(display), mContext(context), mSurface(surface), mOptions(options)
    {
    }

    // Unbinds first, so the context is no longer current on this thread when the surface and
    // context are destroyed.
    ~EglHeadlessPlatform() override
    {
        eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        // The surface is EGL_NO_SURFACE when the display supports surfaceless contexts, and then
        // nothing is destroyed here.
        if (mSurface != EGL_NO_SURFACE)
            eglDestroySurface(mDisplay, mSurface);
        eglDestroyContext(mDisplay, mContext);
        // The display stays initialised: EGL hands the same one to every caller, and keeping the
        // driver loaded lets leak reports name its libraries.
        eglReleaseThread();
    }

    void* getProcAddress(const char* name) override
    {
        return reinterpret_cast<void*>(eglGetProcAddress(name));
    }

    // With no pbuffer, both surfaces are EGL_NO_SURFACE, which EGL_KHR_surfaceless_context
    // permits.
    bool makeCurrent() override { return eglMakeCurrent(mDisplay, mSurface, mSurface, mContext) == EGL_TRUE; }

    void releaseCurrent() override
    {
        eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglReleaseThread();
    }

    // A headless platform has no window, so the drawable reports 0 x 0, swaps do nothing and
    // report success, and the swap interval is ignored.
    bool hasWindow() const override { return false; }
    void drawableSize(u32* width, u32* height) const override { *width = *height = 0; }
    bool swapBuffers() override { return true; }
    void setSwapInterval(int) override {}

    // The first configured mode stands for the desktop. With an empty list a 1280 x 720, 60 Hz
    // X8R8G8B8 mode is reported, while displayModes() still returns the empty list.
    RdDisplayMode desktopMode() const override
    {
        return mOptions.modes.empty() ? RdDisplayMode{1280, 720, 60, RdFormat::X8R8G8B8} : mOptions.modes[0];
    }
    std::vector<RdDisplayMode> displayModes() const override { return mOptions.modes; }

private:
    EGLDisplay mDisplay;
    EGLContext mContext;
    EGLSurface mSurface;
    EglPlatformOptions mOptions;
};

// Matches whole space-separated names only. For the list "EGL_A EGL_AB", a search for EGL_AB skips
// EGL_A because the lengths differ, so a name that is a prefix of another never matches by
// accident. A null list, as eglQueryString returns on failure, gives false.
bool hasExtension(const char* list, const char* name)
{
    if (!list)
        return false;
    size_t n = std::char_traits<char>::length(name);
    for (const char* p = list; *p;) {
        while (*p == ' ')
            ++p;
        const char* end = p;
        while (*end && *end != ' ')
            ++end;
        if (size_t(end - p) == n && std::char_traits<char>::compare(p, name, n) == 0)
            return true;
        p = end;
    }
    return false;
}

EGLContext createCoreContext(EGLDisplay display, EGLConfig config, const char* extensions)
{
    // Robust buffer access keeps an out-of-range fetch from reading outside a buffer.
    bool robust = hasExtension(extensions, "EGL_EXT_create_context_robustness");
    // Attempt 0 asks for robust buffer access and runs only when the display lists the extension.
    // Attempt 1 asks for the same 4.5 core context without it, so a driver that refuses robustness
    // still yields a context.
    for (int attempt = robust ? 0 : 1; attempt < 2; ++attempt) {
        // At most nine values are written (three attribute pairs, the optional robustness pair and
        // EGL_NONE), within the 16 slots.
        EGLint attributes[16];
        int n = 0;
        attributes[n++] = EGL_CONTEXT_MAJOR_VERSION;
        attributes[n++] = 4;
        attributes[n++] = EGL_CONTEXT_MINOR_VERSION;
        attributes[n++] = 5;
        attributes[n++] = EGL_CONTEXT_OPENGL_PROFILE_MASK;
        attributes[n++] = EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT;
        if (attempt == 0) {
            attributes[n++] = EGL_CONTEXT_OPENGL_ROBUST_ACCESS_EXT;
            attributes[n++] = EGL_TRUE;
        }
        attributes[n++] = EGL_NONE;
        // EGL_NO_CONTEXT as the share context means this context shares objects with no other.
        EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
        if (context != EGL_NO_CONTEXT)
            return context;
    }
    return EGL_NO_CONTEXT;
}

} // namespace

// `error` must point to a string, and it is written only on failure.
std::unique_ptr<GlPlatform> eglCreateHeadlessPlatform(const EglPlatformOptions& options, std::string* error)
{
    // Formats the message with the code eglGetError returns at that moment, in hexadecimal. The
    // nullptr it returns converts to an empty unique_ptr.
    auto fail = [&](const char* what) {
        char text[160];
        std::snprintf(text, sizeof text, "%s (EGL error 0x%04X)", what, unsigned(eglGetError()));
        *error = text;
        return nullptr;
    };

    // Client extensions are queried with EGL_NO_DISPLAY. Where EGL has none, this is null,
    // hasExtension gives false, and the default display is used.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    EGLDisplay display = EGL_NO_DISPLAY;
    if (hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay)
            display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    // Also reached when the surfaceless platform is listed but eglGetPlatformDisplayEXT is absent
    // or returns no display.
    if (display == EGL_NO_DISPLAY)
        display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY)
        return fail("no EGL display");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor))
        return fail("eglInitialize failed");
    // Selects desktop OpenGL instead of OpenGL ES for this thread's later context calls. From here
    // on, every failure terminates the display before it returns.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        eglTerminate(display);
        return fail("EGL offers no desktop OpenGL");
    }

    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    bool noSurface = hasExtension(extensions, "EGL_KHR_surfaceless_context");
    // With surfaceless contexts the surface type is 0, so no kind of surface support is required.
    // Otherwise the config must support pbuffers for the 1 x 1 surface made below.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE,
                                       noSurface ? 0 : EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // Only the first matching config is taken. configs counts how many were written, which is 0
    // when nothing matches even though the call itself succeeds.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs < 1) {
        eglTerminate(display);
        return fail("no EGL configuration for desktop OpenGL");
    }
    EGLContext context = createCoreContext(display, config, extensions);
    if (context == EGL_NO_CONTEXT) {
        eglTerminate(display);
        return fail("no OpenGL 4.5 core context");
    }
    EGLSurface surface = EGL_NO_SURFACE;
    if (!noSurface) {
        // The pbuffer is made only so that the context has a surface to be made current with.
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, pbufferAttributes);
        if (surface == EGL_NO_SURFACE) {
            // Cleanup runs in the reverse order of creation: the context first, then the display.
            eglDestroyContext(display, context);
            eglTerminate(display);
            return fail("no pbuffer surface");
        }
    }
    // The context and surface now belong to the platform, which also keeps its own copy of the
    // options.
    return std::make_unique<EglHeadlessPlatform>(display, context, surface, options);
}
