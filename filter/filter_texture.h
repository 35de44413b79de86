#pragma once
// A filter's texture: from the render system's temporary pool (scratch that lives within one
// filter draw, shared with other pools' textures of the same description) or its own (content
// that must last from frame to frame). Asked again every draw with the size it should have now,
// so that a change of the render size gives a texture of the new size.
#include "render/commands/trans_texture.h"

class sRender;

class FilterTexture {
public:
    enum Kind : u8 { POOL, OWN };

    // `pool` and `name` are kept as given (string literals).
    FilterTexture(Kind kind, const char* pool, const char* name) : mKind(kind), mPool(pool), mName(name) {}
    ~FilterTexture() { release(); }
    FilterTexture(const FilterTexture&) = delete;
    FilterTexture& operator=(const FilterTexture&) = delete;

    // The texture of this description, made or asked again when the description changed; null
    // when none can be had. `fresh` (optional) is set when the texture is new: its content is
    // undefined until drawn.
    cTrans::Texture* get(u32 width, u32 height, RdFormat format, bool* fresh = nullptr);
    // Sized as `ratio` of the render size (at least 1 x 1).
    cTrans::Texture* getScaled(f32 ratio, RdFormat format, bool* fresh = nullptr);
    cTrans::Texture* texture() const { return mTexture; }
    // Gives the texture back.
    void release();

    const char* name() const { return mName; }

private:
    Kind mKind;
    const char* mPool;
    const char* mName;
    cTrans::Texture* mTexture = nullptr;
    sRender* mRender = nullptr; // whose pool or registry it came from
    u32 mWidth = 0, mHeight = 0;
    RdFormat mFormat = RdFormat::Unknown;
};
