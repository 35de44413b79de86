#pragma once
// An OpenGL 4.5 core context through EGL with no display at all (Mesa's surfaceless platform,
// or a 1 x 1 pbuffer where that is missing). Frames go to an image the backend keeps.
#include <memory>
#include <string>

#include "render/gl/gl_platform.h"

struct EglPlatformOptions {
    // What the headless display reports; the first is the desktop mode.
    std::vector<RdDisplayMode> modes = {{1280, 720, 60, RdFormat::X8R8G8B8}};
};

// Null when no 4.5 core context could be had; `error` then says why.
std::unique_ptr<GlPlatform> eglCreateHeadlessPlatform(const EglPlatformOptions& options, std::string* error);
