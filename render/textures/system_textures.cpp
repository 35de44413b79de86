/*
 * Maps each SystemTexture to its resource path through a table indexed by the enum. The
 * static_assert keeps both the same length, and out-of-range values get "".
 */
#include "render/textures/system_textures.h"

const char* systemTexturePath(SystemTexture texture)
{
    static const char* const kPaths[] = {
        "system\\texture\\NullWhite",      "system\\texture\\NullBlack", "system\\texture\\NullNormal_NM",
        "system\\texture\\DefaultCube_CM", "system\\texture\\font",      "system\\texture\\LwPCFNoise",
    };
    static_assert(sizeof kPaths / sizeof kPaths[0] == size_t(SystemTexture::Count));
    return u32(texture) < u32(SystemTexture::Count) ? kPaths[u32(texture)] : "";
}
