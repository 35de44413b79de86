#pragma once
// An OpenGL 4.5 core context on the program's window. The rendering thread makes it current and
// draws; everyone else leaves it alone.
#include <string>

namespace platform {

class Window;

class GlContext {
public:
    GlContext() = default;
    ~GlContext() { destroy(); }
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // Creates the context on the window (it is left current on no thread). False, with `error`
    // saying why, when the driver offers no 4.5 core context.
    bool create(Window& window, std::string& error);
    void destroy();

    bool makeCurrent();
    void releaseCurrent();
    void* getProcAddress(const char* name) const;
    // False when the window's surface is gone.
    bool swapBuffers();
    void setSwapInterval(int interval);
    void drawableSize(int& width, int& height) const;

private:
    void* mpWindow = nullptr;
    void* mpContext = nullptr;
};

} // namespace platform
