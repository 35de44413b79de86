#pragma once
// The sprite animation a layout unit draws from: the parsed animation (rSprAnm) and its texture,
// and the drawing of one sprite as textured quads through the primitive batcher.
//
// A sprite's pieces lie at their file positions (less the pivot with SPR_ATTR_PIVOT) and sizes
// times their own scales, all times the size factors the caller gives, turned about the
// sprite's origin and moved to the position. Each piece samples its texel rectangle, inset by
// half a texel against bleeding unless SPR_ATTR_FULL_TEXELS.
#include "foundation/object.h"
#include "render/prim_builder.h"
#include "render/prim_system.h"

class rSprAnm;
class rTexture;
struct SprAnmData;

class cSprAnm : public RkObject {
    RK_CLASS(cSprAnm)
    RK_ALLOCATE_FROM(RkCategory::Unit)

public:
    cSprAnm() = default;
    ~cSprAnm() override { release(); }
    cSprAnm(const cSprAnm&) = delete;
    cSprAnm& operator=(const cSprAnm&) = delete;

    // Takes the texture and the animation of these resource paths, letting go of what it held;
    // false (holding nothing) when either is missing or does not load.
    bool bind(const char* texturePath, const char* animationPath);
    // Takes an animation reference and a texture the caller keeps (`owned` false) or hands over
    // with one reference (`owned` true).
    void bind(rSprAnm* animation, rTexture* texture, bool owned);
    void release();

    // State 1: an animation is parsed and drawable.
    u32 state() const { return mLoaded ? 1u : 0u; }
    bool loaded() const { return mLoaded; }
    const SprAnmData* data() const;
    u32 spriteCount() const;
    rTexture* texture() const { return mpTexture; }

    struct Sprite {
        u32 number = 0;
        f32 x = 0, y = 0;                 // viewport pixels
        f32 sizeX = 1.0f, sizeY = 1.0f;   // size factors
        u32 flags = 0;                    // SPR_ATTR_PIVOT, _REVERSE, _FULL_TEXELS
        u32 angle = 0;                    // 4096 a turn
        u32 color = 0xFFFFFFFF;
        u32 blend = 0;                    // a PrimBlend
    };
    // Appends the sprite's pieces to the builder (whose textures must be this object's, see
    // textures()) as screen quads, viewport pixels laid on the virtual screen by `fit`. False when
    // nothing is drawn: not loaded, a number past the sprites, no pieces, or the batcher is full.
    bool drawSprite(PrimBuilder& builder, const Sprite& sprite, const sPrim::ScreenFit& fit) const;
    // The textures the builder must draw the sprites with.
    PrimTextureSet textures() const;
    // The rectangle (left, top, right, bottom, in the sprite's pixels around its origin) its
    // pieces cover at size factors 1; false when it has no pieces.
    bool bounds(u32 number, u32 flags, f32 (&rect)[4]) const;

private:
    rSprAnm* mpAnimation = nullptr; // one reference
    rTexture* mpTexture = nullptr;
    bool mTextureOwned = false;     // one reference held on the texture
    bool mLoaded = false;
};
