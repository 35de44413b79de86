/*
 * Collects loose primitives from every recorder's builder during a frame and turns them into
 * batched indexed draws. frameStart refinds shader slots, empties texture sets and camera
 * snapshots, and splits one array of sort entries among the builders for the active job threads.
 * begin then opens a recorder's builder with its view matrices, and builders snapshot each
 * sub-scene's camera on its first primitive. flush sorts each builder's entries in parallel,
 * merges them, grows batches over runs that share state, parameters, place and buffer, and records
 * each batch through recordBatch as one draw.
 */
#include "render/prim_system.h"

#include <algorithm>
#include <cstring>

#include "foundation/main_system.h"
#include "foundation/property.h"
#include "foundation/settings_catalogue.h"
#include "render/commands/trans_buffers.h"
#include "render/commands/trans_sort.h"
#include "render/render_jobs.h"
#include "render/render_system.h"
#include "render/shader_system.h"

RK_REGISTER_CLASS(sPrim, cSystem)

namespace {

constexpr const char* kTechnique = "tLwPrimStandard";
// The camera values a sub-scene's snapshot keeps, in Snapshot::values order, with their registers.
constexpr struct {
    const char* name;
    u32 registers;
} kCameraValues[sPrim::Snapshot::kValues] = {
    {"gLwView", 4}, {"gLwViewI", 4}, {"gLwProj", 4},        {"gLwProjI", 4},
    {"gLwViewProj", 4}, {"gLwViewProjI", 4}, {"gLwScreenOfs", 1}, {"gLwScreenScale", 1},
};

// The technique's switches, in variation order (content/nativePC/system/shader/prim.bfx.txt).
enum : u32 { TEXTURE_NONE, TEXTURE_POINT, TEXTURE_LINEAR };
enum : u32 { SPACE_WORLD, SPACE_SCREEN };
enum : u32 { EFFECT_PLAIN, EFFECT_MASKED, EFFECT_VOLUME, EFFECT_PARALLAX };
// Texture varies fastest, then space, then effect: a linear-textured, screen-space, masked batch
// gives 2 + 3 + 6 = 11, and the largest, 2 + 3 + 18, gives 23.
constexpr u32 variation(u32 texture, u32 space, u32 effect) { return texture + 3 * space + 6 * effect; }

// Any blend mode not listed falls to the default, which blends colour as source alpha over inverse
// source alpha.
u32 blendWord(u32 mode)
{
    using B = RdBlend;
    using O = RdBlendOp;
    switch (mode) {
    case PRIM_BLEND_ADD: return transBlendWord(B::SrcAlpha, O::Add, B::One, B::Zero, O::Add, B::One);
    case PRIM_BLEND_SUBTRACT: return transBlendWord(B::SrcAlpha, O::RevSubtract, B::One, B::Zero, O::Add, B::One);
    case PRIM_BLEND_MULTIPLY: return transBlendWord(B::Zero, O::Add, B::SrcColor, B::Zero, O::Add, B::One);
    case PRIM_BLEND_OPAQUE: return BLEND_DEFAULT;
    case PRIM_BLEND_PREMULTIPLIED:
        return transBlendWord(B::One, O::Add, B::InvSrcAlpha, B::One, O::Add, B::InvSrcAlpha);
    default: return transBlendWord(B::SrcAlpha, O::Add, B::InvSrcAlpha, B::One, O::Add, B::InvSrcAlpha);
    }
}

// Depth test less-or-equal unless turned off, alpha test passing anything above 0, scissor on.
u32 drawStateWord(u32 flags)
{
    // Alpha is written only when the primitive asks for it, while red, green and blue are always
    // written.
    const u32 colorWrite = RD_COLOR_WRITE_RED | RD_COLOR_WRITE_GREEN | RD_COLOR_WRITE_BLUE |
                           (flags & PRIM_FLAG_ALPHA_WRITE ? RD_COLOR_WRITE_ALPHA : 0u);
    // Only clockwise culling is available; without the flag, no face is culled.
    const RdCull cull = flags & PRIM_FLAG_CULL_CLOCKWISE ? RdCull::Clockwise : RdCull::None;
    return (flags & PRIM_FLAG_NO_DEPTH_TEST ? 0u : u32(DS_DEPTH_TEST)) |
           (flags & PRIM_FLAG_DEPTH_WRITE ? u32(DS_DEPTH_WRITE) : 0u) | DS_ALPHA_TEST |
           u32(RdCompare::LessEqual) << DS_DEPTH_FUNC_SHIFT | u32(RdCompare::Greater) << DS_ALPHA_FUNC_SHIFT |
           u32(cull) << DS_CULL_SHIFT | colorWrite << DS_COLOR_WRITE_SHIFT | DS_SCISSOR | DS_MULTISAMPLE;
}

// Guards the depth-blend ranges: a range of 20 gives 0.05, and an empty or reversed range gives 0
// instead of a division by zero.
f32 reciprocal(f32 range) { return range > 0.0f ? 1.0f / range : 0.0f; }

} // namespace

// Shader slots, looked up again while the technique's file has not registered them.
struct sPrim::Slots {
    s32 technique = -1;
    s32 camera[Snapshot::kValues];
    s32 viewZ = -1, invViewportSize = -1, depthBlend = -1, volumeDepth = -1, parallaxFactor = -1,
        parallaxFade = -1, type0 = -1, type1 = -1, type2 = -1, fogEnable = -1;
    s32 basePoint = -1, baseLinear = -1, normal = -1, mask = -1, depth = -1;

    Slots() { std::fill(std::begin(camera), std::end(camera), -1); }
    // Looks up only the slots that are still negative, so the calls at each frame start and in
    // prepare cost little once everything is found, and a found slot is kept.
    void find(sShader& shaders)
    {
        auto slot = [&](s32& s, const char* name) {
            if (s < 0)
                s = shaders.parameterSlot(name);
        };
        if (technique < 0)
            technique = shaders.findTechnique(kTechnique);
        for (u32 i = 0; i < Snapshot::kValues; ++i)
            slot(camera[i], kCameraValues[i].name);
        slot(viewZ, "ViewZ");
        slot(invViewportSize, "InvViewportSize");
        slot(depthBlend, "DepthBlend");
        slot(volumeDepth, "gLwVolumeDepth");
        slot(parallaxFactor, "ParallaxFactor");
        slot(parallaxFade, "ParallaxFade");
        slot(type0, "gLwPrimType0");
        slot(type1, "gLwPrimType1");
        slot(type2, "gLwPrimType2");
        slot(fogEnable, "gLwFogEnable");
        slot(basePoint, "LwPrimBasePointSampler");
        slot(baseLinear, "LwPrimBaseLinearSampler");
        slot(normal, "LwPrimNormalLinearSampler");
        slot(mask, "LwPrimMaskLinearSampler");
        slot(depth, "LwPrimDepthPointSampler");
    }
};

// A run of merged entries drawn as one draw.
struct sPrim::Batch {
    u32 first = 0, count = 0; // in the merged list
    u32 key = 0, state = 0, flags = 0;
    s32 params = -1;
    // params indexes this owner's own block list, because each builder keeps a separate list.
    const PrimBuilder* paramsOwner = nullptr;
    const cTrans::VertexBuffer* buffer = nullptr;
    // minVertex and maxVertex bound the vertex numbers the batch touches; its 16-bit indices count
    // from minVertex.
    u32 vertices = 0, indices = 0, minVertex = 0, maxVertex = 0;
};

// The entries, the merged list and the sort scratch each hold kFrameEntries, and flush passes that
// same bound to the merge.
sPrim::sPrim()
    : mEntries(new TransKeyEntry[kFrameEntries]), mMerged(new TransKeyEntry[kFrameEntries]),
      mScratch(new TransKeyEntry[kFrameEntries]), mSlots(std::make_unique<Slots>())
{
    static const RkSettingsItem::Value kQualities[] = {{"LOW", QUALITY_LOW}, {"HIGH", QUALITY_HIGH}, {nullptr, 0}};
    if (RkSettingsItem* item = RkSettingsCatalogue::registerItem(
            RkSettingsItem::member("EffectQuality", RK_PT_S32, this, &mEffectQuality), RkSettingsItem::KIND_ENUM,
            RkSettingsItem::GROUP_GRAPHICS))
        item->setValues(kQualities);
    mIndexScratch.resize(kBatchIndices);
    // Running frameStart here gives every builder its entry slice before the first frame.
    frameStart();
}

sPrim::~sPrim()
{
    if (mpDeclaration)
        mpDeclaration->release();
}

void sPrim::frameStart()
{
    if (sShader* shaders = sShader::sInstance)
        mSlots->find(*shaders);
    mTextureSets.clear();
    // Snapshot states: 0 means none taken, 1 means being copied, and 2 means ready; see snapshot
    // and snapshotOf.
    for (auto& state : mSnapshotState)
        state.store(0, std::memory_order_relaxed);
    // The builder count follows the active job threads, clamped to 1..kBuilders, or uses every
    // builder when there is no main system.
    const u32 builders = sMain::sInstance ? std::clamp(sMain::sInstance->activeJobThreads(), 1u, kBuilders) : kBuilders;
    const u32 share = kFrameEntries / builders;
    for (u32 b = 0; b < kBuilders; ++b)
        mBuilders[b].reset(mEntries.get() + size_t(b % builders) * share, b < builders ? share : 0);
    mPrimNum = mDrawPrimitiveNum = mDrawSplitNum = mDepthSplitNum = mStateChangeNum = mTextureChangeNum = 0;
}

PrimBuilder& sPrim::begin(cTrans& trans, u32 kind, u32 sortValue)
{
    PrimBuilder& b = builder(trans.index());
    // Each matrix stays null when its slot is missing or the recorder holds no data for it; open
    // then sorts by the sort value alone.
    const f32* view = nullptr;
    const f32* viewInverse = nullptr;
    // The slots were found at the frame start: job threads only read them.
    if (mSlots->camera[0] >= 0)
        view = static_cast<const f32*>(trans.parameter(u32(mSlots->camera[0])).data);
    if (mSlots->camera[1] >= 0)
        viewInverse = static_cast<const f32*>(trans.parameter(u32(mSlots->camera[1])).data);
    // This index, kept below kBuilders, becomes the top byte of the builder's entry references.
    b.open(*this, trans, trans.index() % kBuilders, kind, sortValue, view, viewInverse);
    return b;
}

void sPrim::snapshot(u32 subScene, const cTrans& trans)
{
    if (subScene >= kSubScenes)
        return;
    // Moving the state from 0 to 1 lets only the first caller for a sub-scene copy the camera.
    // Others return at once, even while that copy is still running, and snapshotOf stays null
    // until the release store of 2.
    u8 expected = 0;
    if (!mSnapshotState[subScene].compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
        return;
    Snapshot& s = mSnapshots[subScene];
    for (u32 i = 0; i < Snapshot::kValues; ++i) {
        const s32 slot = mSlots->camera[i];
        const void* data = slot >= 0 ? trans.parameter(u32(slot)).data : nullptr;
        s.present[i] = data != nullptr;
        if (data)
            std::memcpy(s.values[i], data, kCameraValues[i].registers * 16);
    }
    s.viewport = trans.viewport();
    mSnapshotState[subScene].store(2, std::memory_order_release);
}

const sPrim::Snapshot* sPrim::snapshotOf(u32 subScene) const
{
    // The acquire load pairs with the release store in snapshot, so a state of 2 means the values
    // are fully written.
    if (subScene >= kSubScenes || mSnapshotState[subScene].load(std::memory_order_acquire) != 2)
        return nullptr;
    return &mSnapshots[subScene];
}

const PrimRecord& sPrim::recordOf(u32 reference) const
{
    // The top eight bits pick the builder and the low 24 bits pick the record, as
    // PrimBuilder::append packed them.
    return mBuilders[(reference >> 24) % kBuilders].record(reference & 0xFFFFFF);
}

bool sPrim::prepare()
{
    sRender* render = sRender::sInstance;
    sShader* shaders = sShader::sInstance;
    if (!render || !shaders)
        return false;
    mSlots->find(*shaders);
    // The declaration is made once and kept until the destructor releases it.
    if (!mpDeclaration) {
        // Position float3 at offset 0, colour at 12, a short4n texcoord at 16 and a ubyte4
        // texcoord 1 at 24, then the 0 terminator, which is counted in the 5 words.
        const u32 words[] = {transVertexElement(0, 0, TRANS_VT_FLOAT3, TRANS_VS_POSITION, 0),
                             transVertexElement(0, 12, TRANS_VT_COLOR, TRANS_VS_COLOR, 0),
                             transVertexElement(0, 16, TRANS_VT_SHORT4N, TRANS_VS_TEXCOORD, 0),
                             transVertexElement(0, 24, TRANS_VT_UBYTE4, TRANS_VS_TEXCOORD, 1), 0};
        mpDeclaration = cTrans::VertexDecl::create(render->elements(), words, 5);
    }
    // This is false while the technique is not found; flush then draws nothing but still consumes
    // the builders' entries.
    return mpDeclaration && mSlots->technique >= 0;
}

void sPrim::setFlushParameters(cTrans& trans)
{
    const Slots& s = *mSlots;
    auto set = [&](s32 slot, f32 x, f32 y, f32 z, f32 w) {
        const f32 v[4] = {x, y, z, w};
        if (slot >= 0)
            trans.setFloats(u32(slot), v, 1);
    };
    set(s.depthBlend, mNearStart, reciprocal(mNearEnd - mNearStart), mFarStart, reciprocal(mFarEnd - mFarStart));
    set(s.volumeDepth, mVolumeScale, mVolumeScale, mVolumeScale, mVolumeScale);
    set(s.parallaxFactor, mParallaxScale, mParallaxMinLoop, mParallaxMaxLoop, 0.0f);
    // The values 1/range and -start/range make depth * x + y equal 0 at the start and 1 at the
    // end: a start of 100 and an end of 200 give 0.01 and -1.
    const f32 fadeRange = mParallaxFadeEnd - mParallaxFadeStart;
    if (fadeRange > 0.0f)
        set(s.parallaxFade, 1.0f / fadeRange, -mParallaxFadeStart / fadeRange, 0.0f, 0.0f);
    else
        set(s.parallaxFade, 0.0f, 0.0f, 0.0f, 0.0f); // no fade: parallax at every depth
    if (s.fogEnable >= 0)
        trans.setBool(u32(s.fogEnable), true);
}

void sPrim::flush(cTrans& trans, const TransTextureRef& depthTexture, u8 priority)
{
    // Every builder still on this frame gives up its entries, sorted on its own thread.
    struct Sorting {
        sPrim* self;
        TransKeyList lists[kBuilders];
    } sorting{this, {}};
    u32 total = 0;
    for (u32 b = 0; b < kBuilders; ++b) {
        PrimBuilder& builder = mBuilders[b];
        // Builders whose recorder has moved to another frame are left out here, and their entries
        // are not consumed below.
        if (builder.current() && builder.entryCount()) {
            sorting.lists[b] = {builder.entries(), builder.entryCount()};
            total += builder.entryCount();
        }
    }
    if (total == 0)
        return;
    // Shown as a read-only property: the index of the last recorder that flushed something to
    // draw.
    mTrans = trans.index();
    renderForEachRecorder(
        kBuilders,
        [](void* arg, intptr_t index) {
            auto* s = static_cast<Sorting*>(arg);
            TransKeyList& list = s->lists[index];
            // Each builder sorts into its own slice of mScratch, at the same offset as its entries
            // in mEntries, so the parallel sorts use separate memory.
            if (list.count > 1)
                transSortKeys(const_cast<TransKeyEntry*>(list.entries), list.count,
                              s->self->mScratch.get() + (list.entries - s->self->mEntries.get()));
        },
        &sorting, true);
    // mPrimNum adds the merged count on each flush.
    const u32 merged = transMergeKeys(sorting.lists, kBuilders, mMerged.get(), kFrameEntries);
    mPrimNum += merged;

    if (prepare()) {
        setFlushParameters(trans);
        // No sub-scene is set yet, so the first batch always sets its camera.
        u32 subScene = ~0u;
        Batch batch;
        for (u32 at = 0; at < merged;) {
            // Grow the batch while nothing that shows changes and it fits one draw.
            batch = Batch{};
            batch.first = at;
            const TransKeyEntry& head = mMerged[at];
            const PrimRecord& r0 = recordOf(head.record);
            const PrimBuilder& owner0 = mBuilders[(head.record >> 24) % kBuilders];
            batch.key = head.key;
            batch.state = r0.state;
            batch.flags = r0.flags;
            batch.params = r0.params;
            batch.paramsOwner = &owner0;
            batch.buffer = r0.buffer;
            batch.minVertex = r0.firstVertex;
            batch.maxVertex = r0.firstVertex + r0.vertexCount - 1;
            batch.vertices = r0.vertexCount;
            batch.indices = r0.indexCount;
            batch.count = 1;
            // A break leaves `at` on the entry that did not fit, and that entry then heads the
            // next batch.
            for (++at; at < merged; ++at) {
                const TransKeyEntry& e = mMerged[at];
                const PrimRecord& r = recordOf(e.record);
                const PrimBuilder& owner = mBuilders[(e.record >> 24) % kBuilders];
                // Blocks are compared by value, because indices from different builders name
                // different lists.
                const bool sameParams = (r.params < 0 && batch.params < 0) ||
                                        (r.params >= 0 && batch.params >= 0 &&
                                         owner.params(r.params) == batch.paramsOwner->params(batch.params));
                // Flag bits in PRIM_FLAG_BATCH_IGNORED may differ within a batch, and the head's
                // flags are the ones drawn.
                if (r.state != batch.state || (r.flags ^ batch.flags) & ~PRIM_FLAG_BATCH_IGNORED || !sameParams ||
                    (e.key >> PRIM_KEY_PLACE_SHIFT) != (batch.key >> PRIM_KEY_PLACE_SHIFT) || r.buffer != batch.buffer) {
                    ++mStateChangeNum;
                    if (primStateTextureSet(r.state) != primStateTextureSet(batch.state))
                        ++mTextureChangeNum;
                    break;
                }
                // The same place in another coarse depth band also starts a new batch, counted
                // separately.
                if ((e.key ^ batch.key) & PRIM_KEY_COARSE_DEPTH_MASK) {
                    ++mDepthSplitNum;
                    break;
                }
                // Indices are 16-bit and relative to the lowest vertex, so a span from 10 to 70000
                // (69990) is too wide, and the entry starts a new batch.
                const u32 low = std::min(batch.minVertex, r.firstVertex);
                const u32 high = std::max(batch.maxVertex, r.firstVertex + r.vertexCount - 1);
                if (batch.vertices + r.vertexCount > kBatchVertices || batch.indices + r.indexCount > kBatchIndices ||
                    high - low > 0xFFFF) {
                    ++mDrawSplitNum;
                    break;
                }
                batch.minVertex = low;
                batch.maxVertex = high;
                batch.vertices += r.vertexCount;
                batch.indices += r.indexCount;
                ++batch.count;
            }
            // What is left undrawn when the recorder runs short stays undrawn this frame.
            if (trans.freeCommandBytes() < kFlushReserve)
                break;
            recordBatch(trans, batch, mMerged.get(), depthTexture, priority, subScene);
        }
    }
    // This runs even when prepare failed or the reserve ran out, so entries left undrawn are
    // dropped, not carried to the next flush.
    for (PrimBuilder& builder : mBuilders)
        if (builder.current())
            builder.consumed();
}

void sPrim::recordBatch(cTrans& trans, const Batch& batch, const TransKeyEntry* entries,
                        const TransTextureRef& depthTexture, u8 priority, u32& subScene)
{
    const Slots& s = *mSlots;
    sRender& render = *sRender::sInstance;
    cTrans::Technique* technique = render.technique(s.technique);
    if (!technique)
        return;
    const u32 type = primStateType(batch.state);
    const u32 depth = primKeyDepth(batch.key);
    u32 flags = batch.flags;
    // Volume needs a depth texture, the volume switch and high quality; parallax needs its switch
    // and high quality.
    if (!depthTexture || !mVolumeEnable || mEffectQuality == QUALITY_LOW)
        flags &= ~PRIM_FLAG_VOLUME;
    if (!mParallaxEnable || mEffectQuality == QUALITY_LOW)
        flags &= ~PRIM_FLAG_PARALLAX;

    // The pass: the builder's kind, moved by flags and depth.
    u32 pass = primKeyKind(batch.key);
    // Priority favours near batches: depth 100 gives 3995, shifted above the 8-bit priority, while
    // depths at or past 4095 give 0. The PASS_TRANSPARENT_NZ case halves the value, giving 1997.
    u32 depthPart = 4095 - std::min(depth, 4095u);
    if (flags & (PRIM_FLAG_NZ | PRIM_FLAG_NZ_TOO)) {
        pass = PASS_TRANSPARENT_NZ;
        depthPart /= 2;
    } else if (pass == PASS_TRANSPARENT && !(flags & PRIM_FLAG_NO_EFFECT_PASS) && mReductionDist > 0.0f &&
               f32(depth) <= mReductionDist) {
        // Transparent primitives within mReductionDist move here unless they carry
        // PRIM_FLAG_NO_EFFECT_PASS; a distance of 0 turns this off.
        pass = PASS_EFFECT;
        flags |= PRIM_FLAG_REDUCED;
    }
    trans.setPass(pass);
    trans.setPriority((depthPart << 8 | priority) & TRANS_PRIORITY_MASK);

    const u32 sub = primKeySubScene(batch.key);
    // Camera values, viewport and screen fit are set only when the sub-scene differs from the
    // previous batch's.
    if (sub != subScene) {
        // The sub-scene's camera, as its first primitive found it.
        subScene = sub;
        trans.setSubScene(sub);
        // Without a ready snapshot, the recorder's own camera values and viewport stay.
        if (const Snapshot* snap = snapshotOf(sub)) {
            for (u32 i = 0; i < Snapshot::kValues; ++i)
                if (snap->present[i] && s.camera[i] >= 0)
                    trans.setFloats(u32(s.camera[i]), &snap->values[i][0][0], kCameraValues[i].registers);
            trans.setViewport(snap->viewport);
        }
        const RdViewport& v = trans.viewport();
        // A zero-sized viewport counts as 1 pixel, and 1280 by 720 gives {1/1280, 1/720, 1280,
        // 720}.
        const f32 w = f32(std::max(v.width, 1u)), h = f32(std::max(v.height, 1u));
        const f32 inverse[4] = {1.0f / w, 1.0f / h, w, h};
        if (s.invViewportSize >= 0)
            trans.setFloats(u32(s.invViewportSize), inverse, 1);
        const ScreenFit fit = screenFit(w, h);
        const f32 screen[4] = {fit.scaleX, fit.scaleY, fit.offsetX, fit.offsetY};
        if (s.type0 >= 0)
            trans.setFloats(u32(s.type0), screen, 1);
        if (s.viewZ >= 0 && s.camera[0] >= 0) {
            // This is read after the snapshot was applied, so ViewZ is the sub-scene's view z row,
            // without the depth scale the builders use.
            const f32* view = static_cast<const f32*>(trans.parameter(u32(s.camera[0])).data);
            const f32 row[4] = {view ? -view[8] : 0.0f, view ? -view[9] : 0.0f, view ? -view[10] : 0.0f,
                                view ? -view[11] : 0.0f};
            trans.setFloats(u32(s.viewZ), row, 1);
        }
    }
    // Fog is on for passes before PASS_FILTER, or for every pass when mForceToneMap is set.
    if (s.fogEnable >= 0)
        trans.setBool(u32(s.fogEnable), pass < PASS_FILTER || mForceToneMap);

    // Textures and the variation they call for.
    const PrimTextureSet* set = mTextureSets.get(primStateTextureSet(batch.state));
    // An unknown set index draws untextured and plain.
    const PrimTextureSet none{};
    if (!set)
        set = &none;
    const bool point = batch.state & PRIM_STATE_POINT_FILTER;
    const u32 texture = !set->base ? TEXTURE_NONE : point ? TEXTURE_POINT : TEXTURE_LINEAR;
    // Volume wins over parallax, which needs a normal map, and parallax wins over a mask.
    u32 effect = EFFECT_PLAIN;
    if (flags & PRIM_FLAG_VOLUME)
        effect = EFFECT_VOLUME;
    else if ((flags & PRIM_FLAG_PARALLAX) && set->normal)
        effect = EFFECT_PARALLAX;
    else if (set->mask)
        effect = EFFECT_MASKED;
    const u32 space = batch.state & PRIM_STATE_SCREEN ? SPACE_SCREEN : SPACE_WORLD;
    // Textures bind only when the technique has the sampler slot, but the variation is chosen
    // either way.
    if (texture != TEXTURE_NONE && (point ? s.basePoint : s.baseLinear) >= 0)
        set->base.bind(trans, u32(point ? s.basePoint : s.baseLinear));
    if (effect == EFFECT_PARALLAX && s.normal >= 0)
        set->normal.bind(trans, u32(s.normal));
    if (effect == EFFECT_MASKED && s.mask >= 0)
        set->mask.bind(trans, u32(s.mask));
    if (effect == EFFECT_VOLUME && s.depth >= 0)
        depthTexture.bind(trans, u32(s.depth));
    trans.setTechnique(technique, 0, variation(texture, space, effect));
    trans.setDrawState(drawStateWord(flags));
    trans.setBlend(blendWord(primStateBlend(batch.state)));

    // The parameter block, or the values that leave the picture as it is.
    const PrimParamBlock* block = batch.params >= 0 ? &batch.paramsOwner->params(batch.params) : nullptr;
    // x and y come from the block only with PRIM_FLAG_TWO_FLOAT; otherwise they are 0.
    const f32 offset[4] = {block && (flags & PRIM_FLAG_TWO_FLOAT) ? block->twoFloat[0] : 0.0f,
                           block && (flags & PRIM_FLAG_TWO_FLOAT) ? block->twoFloat[1] : 0.0f, 16.0f, 1.0f};
    if (s.type1 >= 0)
        trans.setFloats(u32(s.type1), offset, 1);
    // Without a block or PRIM_FLAG_FOUR_FLOAT, a default-constructed block's fourFloat is sent.
    if (s.type2 >= 0)
        trans.setFloats(u32(s.type2),
                        block && (flags & PRIM_FLAG_FOUR_FLOAT) ? block->fourFloat : PrimParamBlock{}.fourFloat, 1);
    // At most kMaxSet extra values are set, whatever setCount says, and entries with a negative
    // slot are skipped.
    if (block && (flags & PRIM_FLAG_PARAM_SET))
        for (u32 i = 0; i < std::min(block->setCount, PrimParamBlock::kMaxSet); ++i)
            if (block->set[i].slot >= 0)
                trans.setFloats(u32(block->set[i].slot), block->set[i].value, 1);

    // Indices, relative to the lowest vertex of the batch.
    cTrans::IndexBuffer* indexBuffer = nullptr;
    u32 startIndex = 0;
    // A failed index allocation drops the batch after its state was already set on the recorder.
    u16* indices = trans.allocIndices(batch.indices, &indexBuffer, &startIndex);
    if (!indices)
        return;
    u16* out = indices;
    for (u32 i = 0; i < batch.count; ++i) {
        const PrimRecord& r = recordOf(entries[batch.first + i].record);
        // Each record's indices start from its offset in the batch: a first vertex of 120 in a
        // batch starting at 100 writes from base 20.
        primWriteIndices(type, r.count, r.firstVertex - batch.minVertex, out);
        out += r.indexCount;
    }
    cTrans::Geometry geometry;
    geometry.declaration = mpDeclaration;
    geometry.streams[0] = {const_cast<cTrans::VertexBuffer*>(batch.buffer), 0, sizeof(PrimVertex)};
    geometry.indices = indexBuffer;
    const bool lines = primIsLines(type);
    // The base vertex minVertex plus the relative indices rebuild the real vertex numbers; 12
    // triangle indices make 4 primitives, and 12 line indices make 6.
    if (trans.drawIndexed(geometry, lines ? RdPrimitive::LineList : RdPrimitive::TriangleList, s32(batch.minVertex), 0,
                          batch.maxVertex - batch.minVertex + 1, startIndex,
                          batch.indices / (lines ? 2 : 3)))
        ++mDrawPrimitiveNum;
}

// Maps the virtual screen onto the viewport: a 1280 by 720 screen in a 1920 by 1200 viewport
// scales 1.5 by 1.667. Layout 1 keeps the single scale 1.5 and centres with offset (0, 60); other
// layouts stretch each axis and keep ScreenFit's starting offsets.
sPrim::ScreenFit sPrim::screenFit(f32 viewportWidth, f32 viewportHeight) const
{
    ScreenFit fit;
    fit.scaleX = viewportWidth / f32(std::max(mScreenSize[0], 1));
    fit.scaleY = viewportHeight / f32(std::max(mScreenSize[1], 1));
    if (mScreenLayout == 1) {
        const f32 scale = std::min(fit.scaleX, fit.scaleY);
        fit.offsetX = (viewportWidth - scale * f32(mScreenSize[0])) * 0.5f;
        fit.offsetY = (viewportHeight - scale * f32(mScreenSize[1])) * 0.5f;
        fit.scaleX = fit.scaleY = scale;
    }
    return fit;
}

void sPrim::addProperties(RkPropertyList& list)
{
    cSystem::addProperties(list);
    const u16 counter = RK_PA_READONLY | RK_PA_NOSAVE;
    list.addGroup("Performance Info");
    list.add("mPrimNum", RK_PT_U32, &mPrimNum, this, counter);
    list.add("mDrawPrimitiveNum", RK_PT_U32, &mDrawPrimitiveNum, this, counter);
    list.add("mDrawSplitNum", RK_PT_U32, &mDrawSplitNum, this, counter);
    list.add("mDepthSplitNum", RK_PT_U32, &mDepthSplitNum, this, counter);
    list.add("mStateChangeNum", RK_PT_U32, &mStateChangeNum, this, counter);
    list.add("mTextureChangeNum", RK_PT_U32, &mTextureChangeNum, this, counter);
    list.addGroupEnd();
    list.addGroup("VirtualScreen");
    list.add("mScreenSize", RK_PT_SIZE, &mScreenSize, this);
    list.add("mScreenLayout", RK_PT_S32, &mScreenLayout, this);
    list.addGroupEnd();
    list.addGroup("Volume Blend");
    list.add("mVolumeScale", RK_PT_F32, &mVolumeScale, this);
    list.add("mVolumeEnable", RK_PT_BOOL, &mVolumeEnable, this);
    list.addGroupEnd();
    list.addGroup("Parallax Mapping");
    list.add("mParallaxScale", RK_PT_F32, &mParallaxScale, this);
    list.add("mParallaxMinLoop", RK_PT_F32, &mParallaxMinLoop, this);
    list.add("mParallaxMaxLoop", RK_PT_F32, &mParallaxMaxLoop, this);
    list.add("mParallaxFadeStart", RK_PT_F32, &mParallaxFadeStart, this);
    list.add("mParallaxFadeEnd", RK_PT_F32, &mParallaxFadeEnd, this);
    list.add("mParallaxEnable", RK_PT_BOOL, &mParallaxEnable, this);
    list.addGroupEnd();
    list.addGroup("Reduction");
    list.add("mReductionDist", RK_PT_F32, &mReductionDist, this);
    list.addGroupEnd();
    list.addGroup("Depth Blend");
    list.add("mNearStart", RK_PT_F32, &mNearStart, this);
    list.add("mNearEnd", RK_PT_F32, &mNearEnd, this);
    list.add("mFarStart", RK_PT_F32, &mFarStart, this);
    list.add("mFarEnd", RK_PT_F32, &mFarEnd, this);
    list.addGroupEnd();
    list.addRef("mpEnvMap", &mpEnvMap, this, RK_PA_NOSAVE);
    list.add("mTrans", RK_PT_U32, &mTrans, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("mForceToneMap", RK_PT_BOOL, &mForceToneMap, this);
}
