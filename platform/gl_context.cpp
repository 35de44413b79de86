/*
 * Manages an OpenGL context on an SDL window: create() asks for a 4.5 core, double-buffered
 * context with a 24-bit depth and 8-bit stencil buffer, keeps the GL libraries loaded for the life
 * of the process, and leaves the context current on no thread. The window and context handles are
 * held as untyped pointers that the other methods cast back, and destroy() clears both.
 */
#include "platform/gl_context.h"

#include <SDL.h>
#include <dlfcn.h>

#include "platform/window.h"

namespace platform {

bool GlContext::create(Window& window, std::string& error)
{
    // Any earlier context is deleted first, so create() may be called again on the same object.
    destroy();
    auto* sdlWindow = static_cast<SDL_Window*>(window.nativeHandle());
    if (!sdlWindow) {
        error = "there is no window to draw into";
        return false;
    }
    // SDL_GL_CreateContext reads these attributes, so they must all be set before it runs.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
    if (!context) {
        error = std::string("no OpenGL 4.5 core context: ") + SDL_GetError();
        return false;
    }
    // The driver stays loaded until the process ends, so what it keeps at exit can be told apart
    // (the leak checker names it) rather than pointing into unloaded code.
    for (const char* library : {"libGLX_mesa.so.0", "libGLX.so.0", "libGL.so.1"})
        dlopen(library, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    // RTLD_NOLOAD only pins a library that is already loaded; the loop stops at the first driver
    // path that is.
    for (const char* driver : {"swrast_dri.so", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        if (dlopen(driver, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
            break;

    // Created current on this thread; the rendering thread takes it over.
    SDL_GL_MakeCurrent(sdlWindow, nullptr);
    // The handles are stored only on success, so a failed create() leaves the object empty.
    mpWindow = sdlWindow;
    mpContext = context;
    return true;
}

void GlContext::destroy()
{
    if (mpContext)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(mpContext));
    mpContext = nullptr;
    mpWindow = nullptr;
}

bool GlContext::makeCurrent()
{
    return mpContext && SDL_GL_MakeCurrent(static_cast<SDL_Window*>(mpWindow), mpContext) == 0;
}

void GlContext::releaseCurrent()
{
    if (mpContext)
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(mpWindow), nullptr);
}

void* GlContext::getProcAddress(const char* name) const { return SDL_GL_GetProcAddress(name); }

bool GlContext::swapBuffers()
{
    if (!mpContext)
        return false;
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(mpWindow));
    return true;
}

void GlContext::setSwapInterval(int interval) { SDL_GL_SetSwapInterval(interval); }

void GlContext::drawableSize(int& width, int& height) const
{
    // Zeros are reported when no window is held.
    width = height = 0;
    if (mpWindow)
        SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(mpWindow), &width, &height);
}

} // namespace platform
