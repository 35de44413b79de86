/*
 * Loads a font file in one pass: it checks the size, reads the bytes, parses them into entries,
 * takes each entry's glyph texture from the resource system, and then claims slots in the font
 * system. Every failure goes through fail, which keeps the reason for lastError() and unloads. A
 * failed load therefore holds no textures, no entries and no slots.
 */
#include "ui/font_resource.h"

#include <cstdio>

#include "foundation/stream.h"
#include "render/textures/texture_resource.h"
#include "resource/resource_system.h"
#include "ui/font_system.h"

RK_REGISTER_CLASS(rFont, cResource)

bool rFont::fail(std::string why)
{
    mError = std::move(why);
    if (mPath[0]) // loaded for the resource system; other callers read lastError()
        std::fprintf(stderr, "Font file %s: %s\n", mPath, mError.c_str());
    unload();
    return false;
}

bool rFont::load(RkStream& stream)
{
    // A reload first drops whatever the previous load held, including its font-system slots.
    unload();
    const u64 size = stream.getSize();
    if (size > fnt::kMaxFileSize)
        return fail("the file is larger than " + std::to_string(fnt::kMaxFileSize) + " bytes");
    std::vector<u8> bytes(static_cast<size_t>(size));
    // An empty file skips the read, and the parse is handed zero bytes.
    if (size && stream.read(bytes.data(), bytes.size()) != bytes.size())
        return fail("the file could not be read");
    std::string error;
    if (!fontReadFile(bytes.data(), bytes.size(), mEntries, error))
        return fail(error);
    if (!loadTextures())
        return false;
    if (sFont* fonts = sFont::sInstance) {
        // A font whose glyphs cannot be found is no font: the load says so.
        if (!fonts->registerFont(*this))
            return fail("the font system has fewer free glyph-texture slots than the file's " +
                        std::to_string(mEntries.size()) + " textures");
        mRegistered = true;
    }
    mError.clear();
    return true;
}

bool rFont::loadTextures()
{
    sResource* resources = sResource::sInstance;
    mTextures.assign(mEntries.size(), nullptr);
    // With no resource system, every texture stays null and the load goes on.
    if (!resources)
        return true;
    for (size_t i = 0; i < mEntries.size(); ++i) {
        rTexture* texture = resources->getIfPresent<rTexture>(mEntries[i].texturePath.c_str());
        // Textures taken before the missing one are released by fail, through unload and
        // releaseTextures.
        if (!texture)
            return fail("the glyph texture " + mEntries[i].texturePath + " is missing or did not load");
        mTextures[i] = texture;
    }
    return true;
}

void rFont::releaseTextures()
{
    for (rTexture*& texture : mTextures) {
        if (texture && sResource::sInstance)
            sResource::sInstance->release(texture);
        texture = nullptr;
    }
    mTextures.clear();
}

void rFont::unload()
{
    // Unregistering must come before mEntries is cleared, because each resource slot keeps a
    // pointer into its entry's glyph vector.
    if (mRegistered && sFont::sInstance)
        sFont::sInstance->unregisterFont(*this);
    mRegistered = false;
    releaseTextures();
    mEntries.clear();
}
