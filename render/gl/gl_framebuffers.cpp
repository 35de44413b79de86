// Framebuffers for the bound targets, and the copies between images.
#include <cstdio>

#include "render/gl/gl_device.h"

namespace {

// Layer marks: 0 or more is a cube face attached as one layer, kWholeLevel attaches a whole
// texture level, and kRenderbuffer attaches a renderbuffer.
constexpr s16 kRenderbuffer = -2; // the layer mark of a renderbuffer attachment
constexpr s16 kWholeLevel = -1;

} // namespace

// Mixes each of the RD_RENDER_TARGETS + 1 slots, colours then depth, by xor and multiply: first
// the name, then the level in the top 16 bits over the layer's 16 bits. The depth level keeps its
// 0x8000 stencil bit, so the same surface marked differently hashes differently; a layer of -2
// enters as 0xFFFE.
size_t GlDevice::KeyHash::operator()(const GlFramebufferKey& key) const
{
    size_t h = 1469598103934665603ull;
    for (u32 i = 0; i <= RD_RENDER_TARGETS; ++i) {
        h = (h ^ key.name[i]) * 1099511628211ull;
        h = (h ^ (u32(key.level[i]) << 16 | u16(key.layer[i]))) * 1099511628211ull;
    }
    return h;
}

// Texture-owned surfaces always succeed, attaching at their level with the cube face as layer.
// Standalone surfaces attach level 0 and fail only when prepare yields name 0. isRenderbuffer is
// true only for a standalone surface that is not texture-backed.
bool GlDevice::attachmentOf(RdSurface* surface, GLuint* name, u16* level, s16* layer, bool* isRenderbuffer)
{
    if (RdTexture* texture = surface->texture()) {
        auto* glTexture = static_cast<GlTexture*>(texture);
        *name = glTexture->prepare(mGl);
        *level = u16(surface->level());
        *layer = texture->type() == RdResourceType::CubeTexture ? s16(surface->face()) : kWholeLevel;
        *isRenderbuffer = false;
        return true;
    }
    auto* glSurface = static_cast<GlSurface*>(surface);
    *name = glSurface->prepare(mGl);
    *level = 0;
    *layer = glSurface->isTexture() ? kWholeLevel : kRenderbuffer;
    *isRenderbuffer = !glSurface->isTexture();
    return *name != 0;
}

// A cache hit returns the stored framebuffer with no GL calls, so attachments and buffer lists are
// fixed when it is first built. An incomplete combination is logged, deleted and not cached, so
// each later request builds it again and returns 0.
GLuint GlDevice::framebufferFor(const GlFramebufferKey& key, u32 colorCount)
{
    auto it = mFramebuffers.find(key);
    if (it != mFramebuffers.end())
        return it->second;
    GLuint framebuffer = 0;
    mGl.CreateFramebuffers(1, &framebuffer);
    auto attach = [&](GLenum point, u32 i) {
        if (key.layer[i] == kRenderbuffer)
            mGl.NamedFramebufferRenderbuffer(framebuffer, point, GL_RENDERBUFFER, key.name[i]);
        else if (key.layer[i] >= 0)
            mGl.NamedFramebufferTextureLayer(framebuffer, point, key.name[i], key.level[i], key.layer[i]);
        else
            mGl.NamedFramebufferTexture(framebuffer, point, key.name[i], key.level[i]);
    };
    // Empty colour slots get GL_NONE, keeping any gaps between bound targets in place.
    GLenum drawBuffers[RD_RENDER_TARGETS];
    for (u32 i = 0; i < RD_RENDER_TARGETS; ++i) {
        drawBuffers[i] = key.name[i] ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
        if (key.name[i])
            attach(GL_COLOR_ATTACHMENT0 + i, i);
    }
    if (key.name[RD_RENDER_TARGETS]) {
        // The depth attachment point follows the format: the key carries it in level's top bit.
        bool stencil = key.level[RD_RENDER_TARGETS] & 0x8000;
        GlFramebufferKey plain = key;
        plain.level[RD_RENDER_TARGETS] &= 0x7FFF;
        GLenum point = stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        if (plain.layer[RD_RENDER_TARGETS] == kRenderbuffer)
            mGl.NamedFramebufferRenderbuffer(framebuffer, point, GL_RENDERBUFFER, plain.name[RD_RENDER_TARGETS]);
        else if (plain.layer[RD_RENDER_TARGETS] >= 0)
            mGl.NamedFramebufferTextureLayer(framebuffer, point, plain.name[RD_RENDER_TARGETS],
                                             plain.level[RD_RENDER_TARGETS], plain.layer[RD_RENDER_TARGETS]);
        else
            mGl.NamedFramebufferTexture(framebuffer, point, plain.name[RD_RENDER_TARGETS], plain.level[RD_RENDER_TARGETS]);
    }
    // With no colour target the count becomes 1 and its only entry is GL_NONE, giving a depth-only
    // framebuffer with no draw buffer.
    mGl.NamedFramebufferDrawBuffers(framebuffer, GLsizei(colorCount ? colorCount : 1), drawBuffers);
    // Reads come from slot 0 when it is attached, otherwise from nothing.
    mGl.NamedFramebufferReadBuffer(framebuffer, key.name[0] ? GL_COLOR_ATTACHMENT0 : GL_NONE);
    GLenum status = mGl.CheckNamedFramebufferStatus(framebuffer, GL_DRAW_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        std::fprintf(stderr, "render target combination refused by the driver (status 0x%04X)\n", unsigned(status));
        mGl.DeleteFramebuffers(1, &framebuffer);
        return 0;
    }
    mFramebuffers.emplace(key, framebuffer);
    return framebuffer;
}

namespace {

// Keys carry the depth attachment point in the depth level's top bit.
void markDepth(GlFramebufferKey* key, const RdSurface* depth)
{
    const RdFormatInfo* info = rdFormatInfo(depth->format());
    if (info && (info->flags & RD_FORMAT_STENCIL))
        key->level[RD_RENDER_TARGETS] |= 0x8000;
}

} // namespace

// colorCount is one past the highest bound slot: targets in slots 0 and 2 give 3, with slot 1 set
// to GL_NONE. A failed attachment or refused combination returns 0 before any binding, leaving
// mCurrentKey and the binding unchanged.
GLuint GlDevice::boundFramebuffer()
{
    GlFramebufferKey key;
    u32 colorCount = 0;
    bool isRenderbuffer;
    for (u32 i = 0; i < RD_RENDER_TARGETS; ++i)
        if (mTargets[i]) {
            if (!attachmentOf(mTargets[i], &key.name[i], &key.level[i], &key.layer[i], &isRenderbuffer))
                return 0;
            colorCount = i + 1;
        }
    if (mDepthStencil) {
        if (!attachmentOf(mDepthStencil, &key.name[RD_RENDER_TARGETS], &key.level[RD_RENDER_TARGETS],
                          &key.layer[RD_RENDER_TARGETS], &isRenderbuffer))
            return 0;
        markDepth(&key, mDepthStencil);
    }
    GLuint framebuffer = framebufferFor(key, colorCount);
    if (!framebuffer)
        return 0;
    // Binds only on a change; forgetFramebuffers resets mCurrentFramebuffer to force the next
    // bind.
    if (framebuffer != mCurrentFramebuffer) {
        mGl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        mCurrentFramebuffer = framebuffer;
    }
    mCurrentKey = key;
    mCurrentColorCount = colorCount;
    return framebuffer;
}

// Builds a one-attachment framebuffer for copies: depth surfaces take the depth slot with a colour
// count of 0, colour surfaces take slot 0 with a count of 1. It shares the cache with
// boundFramebuffer but neither binds nor changes the current state.
GLuint GlDevice::singleFramebuffer(RdSurface* surface)
{
    GlFramebufferKey key;
    bool isRenderbuffer;
    u32 slot = surface->isDepth() ? u32(RD_RENDER_TARGETS) : 0u;
    if (!attachmentOf(surface, &key.name[slot], &key.level[slot], &key.layer[slot], &isRenderbuffer))
        return 0;
    if (slot)
        markDepth(&key, surface);
    return framebufferFor(key, slot ? 0 : 1);
}

// Deletes every cached framebuffer that lists name in any slot, erasing through the iterator erase
// returns. If the current one goes, mCurrentFramebuffer becomes GLuint(-1) and the targets are
// marked dirty, so the next bind rebuilds them.
void GlDevice::forgetFramebuffers(GLuint name)
{
    for (auto it = mFramebuffers.begin(); it != mFramebuffers.end();) {
        bool uses = false;
        for (GLuint attached : it->first.name)
            uses |= attached == name;
        if (uses) {
            if (it->second == mCurrentFramebuffer) {
                mCurrentFramebuffer = GLuint(-1);
                mDirty |= DIRTY_TARGETS;
            }
            mGl.DeleteFramebuffers(1, &it->second);
            it = mFramebuffers.erase(it);
        } else {
            ++it;
        }
    }
}

namespace {

// Right and bottom are exclusive: on a 640 by 480 surface {0, 0, 640, 480} passes, while an empty
// or inverted rect, a negative origin or a right of 641 fails.
bool inside(const RdRect& r, const RdSurface* s)
{
    return r.left >= 0 && r.top >= 0 && r.right > r.left && r.bottom > r.top && u32(r.right) <= s->width() &&
           u32(r.bottom) <= s->height();
}

} // namespace

// The copy needs two distinct surfaces of the same kind and a render-target or depth-stencil
// destination that is not multisampled. The source must be outside system memory and not
// block-compressed. Depth copies must be unscaled and same-format, and a multisampled source must
// be unscaled.
RdResult GlDevice::stretchRect(RdSurface* source, const RdRect* sourceRect, RdSurface* dest, const RdRect* destRect,
                               RdStretchFilter filter)
{
    if (!held())
        return notHeld();
    if (!source || !dest || source == dest || source->isDepth() != dest->isDepth())
        return RdResult::InvalidCall;
    if (!(dest->usage() & (RD_USAGE_RENDER_TARGET | RD_USAGE_DEPTH_STENCIL)) || dest->samples() != 0)
        return RdResult::InvalidCall;
    if (source->texture() && source->texture()->pool() == RdPool::SystemMemory)
        return RdResult::InvalidCall;
    const RdFormatInfo* info = rdFormatInfo(source->format());
    if (!info || (info->flags & RD_FORMAT_BLOCK))
        return RdResult::InvalidCall;
    RdRect from = sourceRect ? *sourceRect : RdRect{0, 0, s32(source->width()), s32(source->height())};
    RdRect to = destRect ? *destRect : RdRect{0, 0, s32(dest->width()), s32(dest->height())};
    if (!inside(from, source) || !inside(to, dest))
        return RdResult::InvalidCall;
    // Scaling is judged by size alone; equal sizes at different offsets count as unscaled.
    bool scaled = from.width() != to.width() || from.height() != to.height();
    if (source->isDepth() && (scaled || source->format() != dest->format()))
        return RdResult::InvalidCall;
    if (source->samples() != 0 && scaled) // a resolve cannot scale here
        return RdResult::InvalidCall;
    GLuint read = singleFramebuffer(source);
    GLuint draw = singleFramebuffer(dest);
    if (!read || !draw)
        return RdResult::InvalidCall;
    GLbitfield mask = GL_COLOR_BUFFER_BIT;
    if (source->isDepth()) {
        mask = GL_DEPTH_BUFFER_BIT;
        // The stencil bits are copied too when the format has them.
        if (rdFormatInfo(source->format())->flags & RD_FORMAT_STENCIL)
            mask |= GL_STENCIL_BUFFER_BIT;
    }
    // Linear filtering applies only to a scaled colour copy; unscaled and depth copies stay
    // nearest.
    GLenum glFilter = (filter == RdStretchFilter::Linear && !source->isDepth() && scaled) ? GL_LINEAR : GL_NEAREST;
    // The blit honours the scissor test, so scissoring is off for the copy and turned on again
    // afterwards.
    mGl.Disable(GL_SCISSOR_TEST);
    mGl.BlitNamedFramebuffer(read, draw, from.left, from.top, from.right, from.bottom, to.left, to.top, to.right,
                             to.bottom, mask, glFilter);
    mGl.Enable(GL_SCISSOR_TEST);
    return RdResult::Ok;
}

// Copies a whole single-sample render target into a surface of the same size and format that has
// CPU contents; a texture-owned destination must live in system memory. Compressed and depth
// formats are refused.
RdResult GlDevice::getRenderTargetData(RdSurface* renderTarget, RdSurface* dest)
{
    if (!held())
        return notHeld();
    if (!renderTarget || !dest || !(renderTarget->usage() & RD_USAGE_RENDER_TARGET) || renderTarget->samples() != 0)
        return RdResult::InvalidCall;
    if (!dest->contents() || dest->width() != renderTarget->width() || dest->height() != renderTarget->height() ||
        dest->format() != renderTarget->format())
        return RdResult::InvalidCall;
    if (dest->texture() && dest->texture()->pool() != RdPool::SystemMemory)
        return RdResult::InvalidCall;
    GlFormat format;
    const RdFormatInfo* info = rdFormatInfo(renderTarget->format());
    if (!info || !glFormatOf(renderTarget->format(), &format) || format.compressed || format.depth)
        return RdResult::InvalidCall;
    GLuint read = singleFramebuffer(renderTarget);
    if (!read)
        return RdResult::InvalidCall;
    // Only the read binding changes, so the draw framebuffer tracked in mCurrentFramebuffer stays
    // valid.
    mGl.BindFramebuffer(GL_READ_FRAMEBUFFER, read);
    mGl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    // Row length is counted in pixels: a 2560-byte pitch at 32 bits per pixel gives 640. Alignment
    // 1 stops rows being padded beyond that length.
    mGl.PixelStorei(GL_PACK_ROW_LENGTH, GLint(dest->pitch() * 8 / info->bitsPerPixel));
    mGl.ReadPixels(0, 0, GLsizei(dest->width()), GLsizei(dest->height()), format.format, format.type, dest->contents());
    // Row length goes back to 0, but the pack alignment stays at 1.
    mGl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    return RdResult::Ok;
}
