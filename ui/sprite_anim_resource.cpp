/*
 * Loads an anm file into SprAnmData by reading the whole stream under a size cap and parsing it.
 * Any failure records its reason in mError, prints it on stderr when the resource has a path, and
 * unloads, so no partial data stays.
 */
#include "ui/sprite_anim_resource.h"

#include <cstdio>

#include "foundation/binary_view.h"

RK_REGISTER_CLASS(rSprAnm, cResource)

bool rSprAnm::fail(std::string why)
{
    mError = std::move(why);
    if (mPath[0]) // loaded for the resource system; other callers read lastError()
        std::fprintf(stderr, "Sprite animation %s: %s\n", mPath, mError.c_str());
    // unload leaves mError untouched, so the reason survives for lastError().
    unload();
    return false;
}

bool rSprAnm::load(RkStream& stream)
{
    unload();
    std::vector<u8> bytes;
    std::string error;
    if (!rkReadWholeStream(stream, anm::kMaxFileSize, bytes, error))
        return fail(error);
    if (bytes.empty())
        return fail("the file is empty");
    if (!sprAnmParse(RkBinaryView(bytes), mData, error))
        return fail(error);
    mLoaded = true;
    mError.clear();
    return true;
}

void rSprAnm::unload()
{
    mData = SprAnmData();
    mLoaded = false;
}
