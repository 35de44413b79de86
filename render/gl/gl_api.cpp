/*
 * Fills a GlApi by asking the platform's lookup for each name in GL_API_FUNCTIONS, forwarding
 * `context` unchanged on every call.
 */
#include "render/gl/gl_api.h"

bool GlApi::load(void* (*getProcAddress)(const char* name, void* context), void* context,
                 const char** missing)
{
// Stringising restores the prefix, so the entry GetString is looked up as "glGetString". The first
// null result stops loading, and `missing` then points at that string literal.
#define GL_API_LOAD(type, name)                                                                    \
    name = reinterpret_cast<type>(getProcAddress("gl" #name, context));                            \
    if (!name) {                                                                                   \
        *missing = "gl" #name;                                                                     \
        return false;                                                                              \
    }
    GL_API_FUNCTIONS(GL_API_LOAD)
#undef GL_API_LOAD
    return true;
}
