#pragma once
// A font file ("fnt" in the native folder, ui/font_format.h): glyph textures with their glyph
// tables. Loading checks the whole file, loads each entry's texture at once and places the
// entries in the font system's slots; a file that is damaged, names a texture that cannot be
// had, or finds too few free slots fails its load and leaves nothing behind.
#include <string>
#include <vector>

#include "resource/resource.h"
#include "ui/font_format.h"

class rTexture;

class rFont : public cResource {
    RK_CLASS(rFont)

public:
    rFont() { mAttr = ATTR_NATIVE; }
    ~rFont() override { unload(); }
    const char* getExtension() const override { return "fnt"; }
    bool load(RkStream& stream) override;
    // Leaves the font system's slots and lets the textures go.
    void unload() override;

    u32 entryCount() const { return u32(mEntries.size()); }
    const FontEntry& entry(u32 index) const { return mEntries[index]; }
    // The texture of an entry; null while there is no resource system to load it from.
    rTexture* texture(u32 index) const { return index < mTextures.size() ? mTextures[index] : nullptr; }
    bool registered() const { return mRegistered; }
    // Why the last load failed.
    const std::string& lastError() const { return mError; }

private:
    bool fail(std::string why);
    bool loadTextures();
    void releaseTextures();

    std::vector<FontEntry> mEntries;
    std::vector<rTexture*> mTextures; // one reference each
    bool mRegistered = false;
    std::string mError;
};
