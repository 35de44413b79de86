#pragma once
// One filter's recording in one scene: targets, techniques, parameters and the screen quad.
//
// Filters read the scene's colour through a copy (copyFrame) and draw back into the frame's
// colour surface, or into their own textures in between. Textures that follow the render size
// ("proportional": the scene images and pool textures made at a ratio of the render size) hold
// the scene's region at the same place, scaled: a filter draws into the scaled region and
// samples every proportional texture with the one mapping mapRegion sets. Textures of a fixed
// size are drawn whole (mapWhole).
//
// Shaders take the quad's texture coordinate as vTex = inTex x gLwScreenScale + gLwScreenOfs
// (shader/filter/filter.vert.glsl). A FilterDraw leaves the recorder as it found it: the frame
// as target (with the region as scissor), the key, blend, draw state and viewport.
#include <initializer_list>
#include <string_view>

#include "filter/filter_params.h"
#include "render/commands/trans_texture.h"
#include "render/render_scene_image.h"

class CameraViewport;
class RenderScreenQuad;
class ShaderTechnique;

class FilterDraw {
public:
    // Draw state of every filter pass: no depth, no culling, every colour channel.
    static const u32 kDrawState;

    FilterDraw(cTrans& trans, const RenderSceneImage& scene, u32 renderWidth, u32 renderHeight,
               const RenderScreenQuad& quad);
    ~FilterDraw();
    FilterDraw(const FilterDraw&) = delete;
    FilterDraw& operator=(const FilterDraw&) = delete;

    cTrans& trans() { return mTrans; }
    const RenderSceneImage& scene() const { return mScene; }
    u32 renderWidth() const { return mRenderWidth; }
    u32 renderHeight() const { return mRenderHeight; }
    // The scene's region in a texture of `width` x `height` that follows the render size.
    RdRect regionIn(u32 width, u32 height) const;
    RdRect regionIn(const cTrans::TextureBase& texture) const { return regionIn(texture.mWidth, texture.mHeight); }

    // ---- images and targets
    // Copies the frame's region into the scene's colour texture and returns it: what the scene
    // looks like now, for a pass to read while it draws into the frame.
    cTrans::Texture* copyFrame();
    void toFrame();
    // A proportional texture: the scene's region in it.
    void toTexture(cTrans::TextureBase* texture);
    // A texture drawn whole, or the part `rect` of it.
    void toWholeTexture(cTrans::TextureBase* texture);
    void toTextureRect(cTrans::TextureBase* texture, const RdRect& rect);
    // Clears the current target's viewport area.
    void clear(u32 color);

    // ---- what the quad samples
    void mapRegion();
    void mapWhole();
    // Texture units: where the quad's corner (0, 0) samples, and how far its width and height reach.
    void mapRect(f32 x, f32 y, f32 width, f32 height);

    // ---- techniques and parameters
    // False (the next quad draws nothing) when the technique is not loaded.
    bool use(FilterTechnique technique, u32 pass, u32 variation = 0);
    // The variation whose switches carry these value names (the technique's first variation
    // for names it does not know).
    static u32 variation(FilterTechnique technique, std::initializer_list<std::string_view> names);
    void set(FilterParam param, f32 x, f32 y = 0.0f, f32 z = 0.0f, f32 w = 0.0f);
    void set(FilterParam param, const f32* vectors, u32 count);
    void setFloat(FilterParam param, f32 value);
    void setBool(FilterParam param, bool value);
    void sampler(FilterParam param, cTrans::TextureBase* texture);
    void sampler(FilterParam param, RdTexture* texture);
    // BLEND_DEFAULT (off) until set.
    void blend(u32 word);
    // The camera parameters of passes that read the depth image: gLwFilterDepth (q x near, q,
    // near, far of the projection), gLwFilterViewProjI and gLwFilterReproject (clip space now to
    // clip space in the previous frame).
    void setCamera(const CameraViewport& viewport);
    // One screen-covering quad over the current viewport; false when nothing was recorded.
    bool quad();
    // Quads recorded so far.
    u32 quads() const { return mQuads; }

private:
    void targetOf(cTrans::TextureBase* texture, const RdRect& rect);

    cTrans& mTrans;
    const RenderSceneImage& mScene;
    const RenderScreenQuad& mQuad;
    u32 mRenderWidth, mRenderHeight;
    u32 mSavedPass, mSavedPriority, mSavedBlend, mSavedDrawState;
    RdViewport mSavedViewport;
    bool mOnFrame = true;
    bool mTechniqueReady = false;
    u32 mQuads = 0;
};
