#pragma once
// A texture the program fills at run time ("2TX" files in the native folder name it; their
// contents mean nothing and are not read). Code makes its device texture with make().
#include "render/textures/texture_resource.h"

class r2Texture : public rTexture {
    RK_CLASS(r2Texture)

public:
    const char* getExtension() const override { return "tex2"; }
    // Reads the stream to its end and keeps nothing of it.
    bool load(RkStream& stream) override;
    // Writes the fixed header.
    bool save(RkStream& stream) override;

    // Makes the device texture on the installed host, replacing any earlier one. `depth` counts
    // for volume textures only; `levels` 0 makes a full chain. False (with lastError) when the
    // device refuses it.
    bool make(u8 kind, u32 width, u32 height, u32 depth, u32 levels, RdFormat format, u32 usage, RdPool pool);
};
