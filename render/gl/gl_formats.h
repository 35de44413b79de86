#pragma once
// How each device format is stored and read in OpenGL: the internal format, the upload format
// and type that match the format's memory layout, and the swizzle that gives the channels a
// Direct3D 9 shader sees (missing colour channels read 1, luminance fills red, green and blue).
#include "render/device/pixel_format.h"
#include "render/gl/gl_api.h"

struct GlFormat {
    GLenum internalFormat = 0;
    GLenum format = 0;   // upload format; 0 for compressed formats
    GLenum type = 0;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    bool compressed = false;
    bool depth = false;
    bool stencil = false;
};

// False for formats OpenGL cannot hold.
bool glFormatOf(RdFormat format, GlFormat* out);
