// Drawing text: characters looked up in the group's glyph textures, placed into lines
// (ui/font_text.h), sorted into batches of one page of one texture, and recorded as one quad per
// glyph per pass (outline rings first, then the text).
#include <algorithm>
#include <cmath>

#include "render/commands/trans_buffers.h"
#include "render/render_system.h"
#include "ui/font_system.h"

namespace {

// One glyph quad of one pass, already clipped in pixels, with the texture coordinates of the
// matching part of its cell; `pass` and `batch` decide where recording changes state.
struct Quad {
    u32 pass, batch;
    s32 rect[4]; // clipped
    f32 uv[4];   // left, top, right, bottom
};

// Splits 0xAARRGGBB into red, green, blue and alpha floats in 0 .. 1, e.g. 0x80FF0000 gives 1, 0,
// 0 and about 0.502.
void toColor(u32 argb, f32 (&out)[4])
{
    constexpr f32 k = 1.0f / 255.0f;
    out[0] = f32(argb >> 16 & 255) * k;
    out[1] = f32(argb >> 8 & 255) * k;
    out[2] = f32(argb & 255) * k;
    out[3] = f32(argb >> 24 & 255) * k;
}

// The offsets of the outline passes: ring j = 1 .. width, then the points at distance j.
std::vector<std::pair<s32, s32>> outlineOffsets(u32 width)
{
    std::vector<std::pair<s32, s32>> offsets;
    // Ring j holds the 4 * j points with |dx| + |dy| = j, e.g. width 1 gives (0,1), (0,-1), (1,0),
    // (-1,0); width w gives 2w(w+1) offsets, each drawn as a whole pass.
    for (s32 j = 1; j <= s32(width); ++j)
        for (s32 k = 0; k <= j; ++k) {
            if (k == 0) {
                offsets.push_back({0, j});
                offsets.push_back({0, -j});
            } else if (k < j) {
                offsets.push_back({k, j - k});
                offsets.push_back({k, -(j - k)});
                offsets.push_back({-k, j - k});
                offsets.push_back({-k, -(j - k)});
            } else {
                offsets.push_back({j, 0});
                offsets.push_back({-j, 0});
            }
        }
    return offsets;
}

} // namespace

// What layout produces: the glyphs found, where each is placed, the distinct page and texture
// batches of the visible ones, and the clip rectangle that drawText cuts quads to.
struct sFont::Layout {
    std::vector<TextGlyph> glyphs;
    std::vector<TextPlaced> placed;
    std::vector<DrawWork> batches;
    u32 visible = 0;
    s32 clip[4] = {0, 0, 0, 0};
};

const FontGlyph* sFont::lookup(u16 code, u32 group, u32* slotIndex, u32* entry) const
{
    // Slots are searched in order, so the first slot serving the group that has the code wins;
    // slots with no glyphs are skipped.
    for (u32 s = 0; s < kSlots; ++s) {
        const TextureBase& t = slot(s);
        if (!t.serves(group) || t.mGlyphNum == 0)
            continue;
        if (const FontGlyph* glyph = t.find(code, entry)) {
            *slotIndex = s;
            return glyph;
        }
    }
    return nullptr;
}

bool sFont::layout(const char* text, u16 group, const TextStyle& style, f32 x, f32 y, f32 charWidth,
                   f32 lineHeight, u32 viewportWidth, u32 viewportHeight, Layout& out) const
{
    // An unknown group or a code type above TEXT_CODE_UTF8 fails the whole layout, which drawText
    // and measureText both treat as nothing to draw.
    if (!text || group >= kGroups)
        return false;
    u8 width, height, codeType;
    mFontGroup[group].read(&width, &height, &codeType);
    if (codeType > TEXT_CODE_UTF8)
        return false;
    TextPlacement placement;
    placement.x = x;
    placement.y = y;
    // A zero width or height falls back to the group's own cell size.
    placement.charWidth = charWidth != 0.0f ? charWidth : f32(width);
    placement.lineHeight = lineHeight != 0.0f ? lineHeight : f32(height);
    placement.style = style;
    // Without a clip rectangle, the right and bottom clip edges become the viewport size, held to
    // INT_MAX so they fit an s32.
    if (style.clipMode() == TEXT_CLIP_RECT)
        std::copy(std::begin(style.clip), std::end(style.clip), placement.clip);
    else
        placement.clip[2] = s32(std::min<u32>(viewportWidth, INT_MAX)), placement.clip[3] = s32(std::min<u32>(viewportHeight, INT_MAX));
    std::copy(std::begin(placement.clip), std::end(placement.clip), out.clip);

    out.glyphs.reserve(textCountCharacters(text, codeType));
    u16 code;
    for (u32 n; (n = textDecode(text, codeType, &code)) != 0; text += n) {
        u32 s, entry;
        // A character no serving slot has is dropped, so glyphs can be fewer than the decoded
        // characters.
        if (const FontGlyph* glyph = lookup(code, group, &s, &entry))
            out.glyphs.push_back({code, glyph->width, glyph->page, slot(s).mFontWidth, s, entry});
    }
    out.placed.resize(out.glyphs.size());
    out.visible = textPlace(out.glyphs.data(), u32(out.glyphs.size()), placement, out.placed.data());
    // Each distinct page and texture pair of the visible glyphs is recorded once, found by a
    // linear search over the batches so far.
    for (size_t i = 0; i < out.glyphs.size(); ++i) {
        if (!out.placed[i].visible)
            continue;
        DrawWork work;
        work.mPage = out.glyphs[i].page;
        work.mpTexture = const_cast<TextureBase*>(&slot(out.glyphs[i].slot));
        const bool known = std::any_of(out.batches.begin(), out.batches.end(), [&](const DrawWork& w) {
            return w.mPage == work.mPage && w.mpTexture == work.mpTexture;
        });
        if (!known)
            out.batches.push_back(work);
    }
    // By page, and within a page by slot.
    std::sort(out.batches.begin(), out.batches.end(), [](const DrawWork& a, const DrawWork& b) {
        // By page first, so drawText switches technique at most once per page; the texture
        // addresses only break ties.
        return a.mPage != b.mPage ? a.mPage < b.mPage : a.mpTexture < b.mpTexture;
    });
    return true;
}

sFont::Size sFont::measureText(const char* text, u16 group, const TextStyle& style, f32 charWidth, f32 lineHeight,
                               f32 x, f32 y, u32 viewportWidth, u32 viewportHeight) const
{
    Layout layout;
    Size size;
    // A failed layout leaves the size at its default.
    if (this->layout(text, group, style, x, y, charWidth, lineHeight, viewportWidth, viewportHeight, layout))
        textExtent(layout.placed.data(), u32(layout.placed.size()), &size.width, &size.height);
    return size;
}

sFont::Size sFont::drawText(const char* text, cTrans& trans, f32 x, f32 y, u32 priority, u32 color, u16 group,
                            const TextStyle& style, f32 charWidth, f32 lineHeight)
{
    const RdViewport viewport = trans.viewport();
    Layout layout;
    if (!this->layout(text, group, style, x, y, charWidth, lineHeight, viewport.width, viewport.height, layout) ||
        layout.visible == 0)
        return {};

    // The passes: the outline rings in colour mode 0, then the text.
    const u32 colorMode = style.colorMode() == TEXT_COLOR_INVERSE || style.colorMode() == TEXT_COLOR_SECOND
                              ? style.colorMode()
                              : TEXT_COLOR_ONE;
    // Outline rings apply only in colour mode one; the {0, 0} entry added last is always the text
    // pass, so the text pass index is offsets.size() - 1.
    std::vector<std::pair<s32, s32>> offsets;
    if (colorMode == TEXT_COLOR_ONE && style.outline())
        offsets = outlineOffsets(style.outlineWidth);
    offsets.push_back({0, 0});

    // Every quad of every pass, cut to the clip rectangle.
    std::vector<Quad> quads;
    const s32* clip = layout.clip;
    // Quads are made pass by pass and batch by batch, so recording them in order needs a colour
    // change only per pass and a texture check only per batch.
    for (u32 pass = 0; pass < offsets.size(); ++pass) {
        const auto [dx, dy] = offsets[pass];
        for (u32 b = 0; b < layout.batches.size(); ++b) {
            const DrawWork& work = layout.batches[b];
            const TextureBase& texture = *work.mpTexture;
            for (size_t i = 0; i < layout.glyphs.size(); ++i) {
                const TextGlyph& g = layout.glyphs[i];
                if (!layout.placed[i].visible || g.page != work.mPage || &slot(g.slot) != &texture)
                    continue;
                // Computed in s64, so adding outline offsets to extreme placed rectangles cannot
                // overflow before clipping.
                const s64 L = s64(layout.placed[i].rect[0]) + dx, T = s64(layout.placed[i].rect[1]) + dy;
                const s64 R = s64(layout.placed[i].rect[2]) + dx, B = s64(layout.placed[i].rect[3]) + dy;
                const s64 cl = std::max<s64>(L, clip[0]), ct = std::max<s64>(T, clip[1]);
                // The right and bottom edges never fall below the left and top, so a glyph wholly
                // outside the clip gives an empty quad and is skipped.
                const s64 cr = std::max(cl, std::min<s64>(R, clip[2])), cb = std::max(ct, std::min<s64>(B, clip[3]));
                if (cr == cl || cb == ct)
                    continue;
                // The source: the glyph's cell up to its width, cut as the quad is cut.
                s32 sl, st;
                texture.cellOrigin(texture.glyphs()[g.entry].cell, &sl, &st);
                // The source spans the glyph's own width, not the whole cell, and the font height.
                const f64 sr = f64(sl) + g.width, sb = f64(st) + texture.mFontHeight;
                // Texels per screen pixel. E.g. a glyph 10 texels wide drawn 20 pixels wide and
                // clipped 4 pixels on the left starts 0.5 * 4 = 2 texels in.
                const f32 sx = f32((sr - sl) / f64(R - L)), sy = f32((sb - st) / f64(B - T));
                const f64 texelLeft = std::trunc(f64(cl - L) * sx + sl), texelTop = std::trunc(f64(ct - T) * sy + st);
                // cr - R and cb - B are zero or negative, so clipping pulls the right and bottom
                // edges inward by the same scale.
                const f64 texelRight = std::trunc(f64(cr - R) * sx + sr), texelBottom = std::trunc(f64(cb - B) * sy + sb);
                const f64 tw = texture.TexWidth, th = texture.TexHeight;
                // The coordinates point at texel centres (+0.5) and are divided by the texture
                // size.
                quads.push_back({pass,
                                 b,
                                 {s32(cl), s32(ct), s32(cr), s32(cb)},
                                 {f32((texelLeft + 0.5) / tw), f32((texelTop + 0.5) / th), f32((texelRight + 0.5) / tw),
                                  f32((texelBottom + 0.5) / th)}});
            }
        }
    }
    Size size;
    {
        // The size is the box of the text pass alone, after clipping, so outlines do not widen it;
        // with no text quads it stays 0 x 0.
        const u32 last = u32(offsets.size() - 1);
        bool any = false;
        s32 box[4] = {0, 0, 0, 0};
        for (const Quad& q : quads) {
            if (q.pass != last)
                continue;
            if (!any)
                std::copy(std::begin(q.rect), std::end(q.rect), box), any = true;
            box[0] = std::min(box[0], q.rect[0]), box[1] = std::min(box[1], q.rect[1]);
            box[2] = std::max(box[2], q.rect[2]), box[3] = std::max(box[3], q.rect[3]);
        }
        size = {box[2] - box[0], box[3] - box[1]};
    }
    sRender* render = sRender::sInstance;
    cTrans::Technique* technique = render && mTechniqueSlot >= 0 ? render->technique(mTechniqueSlot) : nullptr;
    // Without quads, a technique, the declaration or any shader slot, the measured size is still
    // returned but nothing is recorded.
    if (quads.empty() || !technique || !mpDeclaration || mColorSlot < 0 || mSamplerSlot < 0)
        return size;

    // As many quads as the recorder's vertex memory holds; the rest are not drawn.
    const u32 fit = trans.freeVertexBytes() > 16 ? (trans.freeVertexBytes() - 16) / (4 * kVertexStride) : 0;
    // Later quads belong to later passes, so when vertex memory runs short the text pass loses
    // glyphs before the outline passes do.
    const u32 drawn = std::min(u32(quads.size()), fit);
    cTrans::Geometry geometry;
    geometry.declaration = mpDeclaration;
    auto* vertices = drawn ? static_cast<f32*>(trans.allocVertices(drawn * 4, kVertexStride, &geometry.streams[0]))
                           : nullptr;
    if (!vertices)
        return size;

    trans.setPass(PASS_SCREEN);
    trans.setPriority(priority);
    trans.setDrawState(kDrawState);
    trans.setBlend(kBlend);
    f32 textColor[4], outlineColor[4], second[4];
    toColor(color, textColor);
    toColor(style.outlineColor, outlineColor);
    u32 base = 0;
    if (colorMode == TEXT_COLOR_INVERSE) {
        // The inverse colour keeps the text's alpha.
        const f32 inverse[4] = {1 - textColor[0], 1 - textColor[1], 1 - textColor[2], textColor[3]};
        std::copy(std::begin(inverse), std::end(inverse), second);
        // The two-colour modes select techniques from 5 upward (base + page); colour mode one uses
        // the page number directly.
        base = 5;
    } else if (colorMode == TEXT_COLOR_SECOND) {
        toColor(style.secondColor, second);
        base = 5;
    }
    if (base && mRevColorSlot >= 0)
        trans.setFloats(u32(mRevColorSlot), second, 1);

    const f32 vw = f32(std::max(viewport.width, 1u)), vh = f32(std::max(viewport.height, 1u));
    // The ~0u sentinels make the first quad set its colour, technique and texture.
    u32 pass = ~0u, batch = ~0u;
    u32 page = ~0u;
    TransTextureRef bound{};
    bool anyBound = false;
    for (u32 q = 0; q < drawn; ++q) {
        const Quad& quad = quads[q];
        if (quad.pass != pass) {
            pass = quad.pass;
            // Only the last pass gets the text colour; every earlier pass is an outline ring.
            trans.setFloats(u32(mColorSlot), pass + 1 == offsets.size() ? textColor : outlineColor, 1);
        }
        if (quad.batch != batch) {
            batch = quad.batch;
            const DrawWork& work = layout.batches[batch];
            if (work.mPage != page) {
                page = work.mPage;
                trans.setTechnique(technique, 0, base + page);
            }
            const TransTextureRef texture = work.mpTexture->getTexture();
            // The sampler is rebound only when the texture differs from the last one bound, but
            // every batch change marks its texture as used for this frame buffer.
            if (!anyBound || !(texture == bound)) {
                texture.bind(trans, u32(mSamplerSlot));
                bound = texture;
                anyBound = true;
            }
            texture.markUsed(trans.frameBuffer());
        }
        // Top-left, bottom-left, top-right, bottom-right: X, Y, Z, U, V and three unused floats.
        const f32 left = 2.0f * f32(quad.rect[0]) / vw - 1.0f, right = 2.0f * f32(quad.rect[2]) / vw - 1.0f;
        // Pixels map to clip space with y flipped, e.g. on an 800-wide viewport x 0 gives -1 and x
        // 400 gives 0, and pixel row 0 gives +1.
        const f32 top = 1.0f - 2.0f * f32(quad.rect[1]) / vh, bottom = 1.0f - 2.0f * f32(quad.rect[3]) / vh;
        const f32 corners[4][5] = {{left, top, 0, quad.uv[0], quad.uv[1]},
                                   {left, bottom, 0, quad.uv[0], quad.uv[3]},
                                   {right, top, 0, quad.uv[2], quad.uv[1]},
                                   {right, bottom, 0, quad.uv[2], quad.uv[3]}};
        // Each quad owns 4 vertices of kVertexStride bytes; the pointer steps in floats,
        // kVertexStride / 4 per vertex.
        f32* v = vertices + size_t(q) * 4 * (kVertexStride / 4);
        for (u32 c = 0; c < 4; ++c, v += kVertexStride / 4) {
            std::copy(std::begin(corners[c]), std::end(corners[c]), v);
            v[5] = v[6] = v[7] = 0.0f;
        }
        // Each quad is drawn as its own two-triangle strip starting at vertex q * 4.
        trans.draw(geometry, RdPrimitive::TriangleStrip, q * 4, 2);
    }
    return size;
}
