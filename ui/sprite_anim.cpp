/*
 * Holds a sprite animation and its texture through resource references, and draws one sprite at a
 * time as screen quads. Each bind first calls release, which the destructor also calls, so at most
 * one pair is held. data, spriteCount and bounds read the parsed animation only while mLoaded
 * holds. drawSprite and bounds share pieceEdges, which bounds calls at size factors 1.
 */
#include "ui/sprite_anim.h"

#include <algorithm>
#include <cmath>

#include "render/textures/texture_resource.h"
#include "resource/resource_system.h"
#include "ui/sprite_anim_resource.h"
#include "ui/sprite_map.h"

RK_REGISTER_CLASS(cSprAnm, RkObject)

namespace {

// A piece's corners around the sprite's origin at size factors (sx, sy): left, top, right,
// bottom (right < left or bottom < top when the piece is mirrored).
void pieceEdges(const SprAnmPiece& piece, const SprAnmData& data, u32 flags, f32 sx, f32 sy, f32 (&out)[4])
{
    const bool pivot = flags & SPR_ATTR_PIVOT;
    // Subtracting the pivot makes the pivot the sprite's origin.
    const f32 x = f32(piece.x) - (pivot ? f32(data.pivotX) : 0.0f);
    const f32 y = f32(piece.y) - (pivot ? f32(data.pivotY) : 0.0f);
    out[0] = x * sx;
    out[1] = y * sy;
    // A scale of 256 is 1.0, and a negative scale puts the right edge left of x. For example, x
    // 10, width 32 and scaleX -256 give left 10 and right -22.
    out[2] = out[0] + f32(piece.width) * (f32(piece.scaleX) / 256.0f) * sx;
    out[3] = out[1] + f32(piece.height) * (f32(piece.scaleY) / 256.0f) * sy;
}

} // namespace

bool cSprAnm::bind(const char* texturePath, const char* animationPath)
{
    // Releasing first means a failed bind leaves nothing from the previous binding.
    release();
    sResource* resources = sResource::sInstance;
    if (!resources || !texturePath || !animationPath || !*texturePath || !*animationPath)
        return false;
    rTexture* texture = resources->getIfPresent<rTexture>(texturePath);
    // The animation is looked up only once the texture is found.
    rSprAnm* animation = texture ? resources->getIfPresent<rSprAnm>(animationPath) : nullptr;
    if (!animation) {
        // Hands back the texture reference taken above.
        resources->release(texture);
        return false;
    }
    // The texture goes in as owned, so its reference passes to this object. The animation gets a
    // second reference, which is returned on the next line.
    bind(animation, texture, true);
    resources->release(animation); // bind took its own reference
    // The result is whether the animation has finished loading.
    return mLoaded;
}

void cSprAnm::bind(rSprAnm* animation, rTexture* texture, bool owned)
{
    release();
    // The animation always gets a reference of its own, returned by release. The texture gets none
    // here.
    if (animation && sResource::sInstance)
        sResource::sInstance->addRef(animation);
    mpAnimation = animation;
    mpTexture = texture;
    // Ownership is recorded only for a non-null texture.
    mTextureOwned = owned && texture;
    mLoaded = animation && animation->loaded();
}

void cSprAnm::release()
{
    sResource* resources = sResource::sInstance;
    // A texture the caller keeps is only forgotten, not released.
    if (mTextureOwned && resources)
        resources->release(mpTexture);
    if (mpAnimation && resources)
        resources->release(mpAnimation);
    mpTexture = nullptr;
    mpAnimation = nullptr;
    mTextureOwned = false;
    mLoaded = false;
}

const SprAnmData* cSprAnm::data() const { return mLoaded ? &mpAnimation->data() : nullptr; }

u32 cSprAnm::spriteCount() const { return mLoaded ? u32(mpAnimation->data().sprites.size()) : 0; }

PrimTextureSet cSprAnm::textures() const
{
    PrimTextureSet set;
    if (mpTexture)
        set.base.device = mpTexture->deviceTexture();
    return set;
}

bool cSprAnm::bounds(u32 number, u32 flags, f32 (&rect)[4]) const
{
    // spriteCount is 0 when nothing is loaded, which keeps mpAnimation from being read without an
    // animation.
    if (number >= spriteCount() || mpAnimation->data().sprites[number].empty())
        return false;
    const SprAnmData& data = mpAnimation->data();
    bool first = true;
    for (const SprAnmPiece& piece : data.sprites[number]) {
        f32 e[4];
        pieceEdges(piece, data, flags, 1.0f, 1.0f, e);
        // min and max put mirrored pieces back in left-to-right and top-to-bottom order.
        const f32 left = std::min(e[0], e[2]), top = std::min(e[1], e[3]);
        const f32 right = std::max(e[0], e[2]), bottom = std::max(e[1], e[3]);
        // The first piece seeds the rectangle; each later piece widens it.
        rect[0] = first ? left : std::min(rect[0], left);
        rect[1] = first ? top : std::min(rect[1], top);
        rect[2] = first ? right : std::max(rect[2], right);
        rect[3] = first ? bottom : std::max(rect[3], bottom);
        first = false;
    }
    return true;
}

bool cSprAnm::drawSprite(PrimBuilder& builder, const Sprite& s, const sPrim::ScreenFit& fit) const
{
    if (s.number >= spriteCount())
        return false;
    const SprAnmData& data = mpAnimation->data();
    const std::vector<SprAnmPiece>& pieces = data.sprites[s.number];
    if (pieces.empty())
        return false;
    // Texel rectangles against the file's top level, whatever levels the detail choice dropped.
    const f32 texelU = mpTexture ? mpTexture->texelSize()[0] : 0.0f;
    const f32 texelV = mpTexture ? mpTexture->texelSize()[1] : 0.0f;
    // For example, a piece at u 10, 4 texels wide, samples 10.5 to 13.5 with the inset, and 10 to
    // 14 with SPR_ATTR_FULL_TEXELS.
    const f32 inset = s.flags & SPR_ATTR_FULL_TEXELS ? 0.0f : 0.5f;
    // The angle wraps at a full turn, then converts to radians.
    const f32 turn = f32(s.angle % sprMap::kFullTurn) * (6.2831853f / f32(sprMap::kFullTurn));
    const f32 c = std::cos(turn), sn = std::sin(turn);
    // A zero fit scale maps to 0 instead of dividing by zero.
    const f32 toScreenX = fit.scaleX != 0.0f ? 1.0f / fit.scaleX : 0.0f;
    const f32 toScreenY = fit.scaleY != 0.0f ? 1.0f / fit.scaleY : 0.0f;
    const u32 state = primState(PRIM_QUAD, s.blend, PRIM_STATE_SCREEN);
    bool drawn = false;
    for (size_t n = 0; n < pieces.size(); ++n) {
        // SPR_ATTR_REVERSE walks the pieces from last to first, reversing their draw order.
        const SprAnmPiece& piece = pieces[s.flags & SPR_ATTR_REVERSE ? pieces.size() - 1 - n : n];
        f32 e[4];
        pieceEdges(piece, data, s.flags, s.sizeX, s.sizeY, e);
        PrimBuilder::Quad quad;
        // Corners in the order top left, top right, bottom left, bottom right.
        const f32 local[4][2] = {{e[0], e[1]}, {e[2], e[1]}, {e[0], e[3]}, {e[2], e[3]}};
        for (u32 k = 0; k < 4; ++k) {
            // Each corner turns about the sprite's origin, moves to its position, then maps
            // through the fit onto the screen.
            const f32 x = local[k][0] * c - local[k][1] * sn + s.x;
            const f32 y = local[k][0] * sn + local[k][1] * c + s.y;
            quad.corners[k] = {(x - fit.offsetX) * toScreenX, (y - fit.offsetY) * toScreenY, 0.0f};
        }
        quad.color = s.color;
        const f32 u0 = f32(piece.u) + inset, v0 = f32(piece.v) + inset;
        // The max keeps u1 no less than u0 for pieces under one texel wide. A width of 0 would
        // otherwise give u1 = u - 0.5.
        const f32 u1 = std::max(u0, f32(piece.u) + f32(piece.width) - inset);
        const f32 v1 = std::max(v0, f32(piece.v) + f32(piece.height) - inset);
        quad.uv[0] = u0 * texelU;
        quad.uv[1] = v0 * texelV;
        quad.uv[2] = u1 * texelU;
        quad.uv[3] = v1 * texelV;
        // When the batcher is full, drawing stops. The result tells whether any earlier piece went
        // in.
        if (!builder.quad(quad, state, PRIM_FLAG_NO_DEPTH_TEST))
            return drawn;
        drawn = true;
    }
    return drawn;
}
