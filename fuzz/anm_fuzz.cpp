// Feeds arbitrary bytes to the sprite animation loader: a file must load or fail cleanly; one that
// loads must write back to a file that parses the same, and give every sprite's bounds.
#include <cstdint>
#include <cstdlib>

#include "foundation/memory_stream.h"
#include "ui/sprite_anim.h"
#include "ui/sprite_anim_resource.h"
#include "ui/sprite_map.h"

namespace {

bool same(const SprAnmData& a, const SprAnmData& b)
{
    return a.pivotX == b.pivotX && a.pivotY == b.pivotY && a.cells == b.cells && a.groups == b.groups &&
           a.sprites == b.sprites;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rSprAnm animation;
    RkMemoryStream in(data, size);
    const bool loaded = animation.load(in);
    SprAnmData parsed;
    std::string error;
    if (size <= anm::kMaxFileSize && sprAnmParse(RkBinaryView(data, size), parsed, error) != loaded)
        std::abort();
    if (!loaded)
        return 0;
    std::vector<u8> written;
    SprAnmData again;
    if (!sprAnmWrite(parsed, written, error) || !sprAnmParse(RkBinaryView(written), again, error) ||
        !same(parsed, again))
        std::abort();
    // Without a resource system the animation is bound as it is, with no texture.
    cSprAnm sprites;
    sprites.bind(&animation, nullptr, false);
    if (!sprites.loaded())
        std::abort();
    for (u32 s = 0; s <= sprites.spriteCount(); ++s)
        for (u32 flags : {0u, u32(SPR_ATTR_PIVOT)}) {
            f32 rect[4];
            if (sprites.bounds(s, flags, rect) && (rect[0] > rect[2] || rect[1] > rect[3]))
                std::abort();
        }
    sprites.release();
    return 0;
}
