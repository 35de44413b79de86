/*
 * Records a frame's drawing as typed command records with 32-bit sort keys, for later replay.
 * Records, parameter copies and geometry descriptions are carved downward from the end of this
 * recorder's share of frame memory by take(). Each record made through newRecord() and keyed()
 * appends one key entry holding the current state block's key and the record's offset from
 * frameBase. Nested sub-scenes use a small stack of state blocks, and each draw snapshots the top
 * block's parameters into its record. beginFrame() must come before recording, because it resets
 * the write position, the key count, the state stack and the geometry cache together.
 */
#include "render/commands/trans.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/property.h"
#include "render/commands/trans_buffers.h"
#include "render/device/resources.h"
#include "render/commands/trans_technique.h"
#include "render/shaders/shader_technique.h"
#include "render/commands/trans_texture.h"

RK_REGISTER_CLASS(cTrans, RkObject)

namespace {

constexpr u32 kAlign = 16;
// Rounds up to a multiple of 16, e.g. 17 -> 32 and 0 -> 0; values within 15 of the u32 limit wrap
// to a small number, which take() catches.
constexpr u32 align(u32 bytes) { return (bytes + kAlign - 1) & ~(kAlign - 1); }

// Decides whether the previous geometry record can be reused for this draw.
bool sameGeometry(const TransGeometryRecord& record, const cTrans::Geometry& g)
{
    if (record.declaration != g.declaration || record.indices != g.indices || record.clipPlane != u32(g.clipPlane))
        return false;
    for (u32 i = 0; i < TRANS_STREAMS; ++i)
        if (record.streams[i].buffer != g.streams[i].buffer || record.streams[i].offset != g.streams[i].offset ||
            record.streams[i].stride != g.streams[i].stride)
            return false;
    // The plane is compared only when clipping is on; with it off the plane values are ignored and
    // two geometries still match.
    return !g.clipPlane || std::memcmp(record.plane, g.plane, sizeof g.plane) == 0;
}

} // namespace

cTrans::cTrans() { clearFrame(); }

cTrans::~cTrans() = default;

void cTrans::addProperties(RkPropertyList& list)
{
    list.add("mTagNum", RK_PT_U32, &mTagNum, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.addAccessor("Used", RK_PT_U32, RK_PA_READONLY | RK_PA_NOSAVE, this, rkGetter<&cTrans::usedBytes>, nullptr);
    list.addAccessor("Size", RK_PT_U32, RK_PA_READONLY | RK_PA_NOSAVE, this, rkGetter<&cTrans::sizeBytes>, nullptr);
    list.addAccessor("Dropped", RK_PT_U32, RK_PA_READONLY | RK_PA_NOSAVE, this, rkGetter<&cTrans::droppedCount>,
                     nullptr);
}

// ---- frame

void cTrans::beginFrame(const FrameMemory& memory)
{
    mMemory = memory;
    // The share is shrunk inward to 16-byte boundaries, e.g. begin 5 and end 100 become 16 and 96,
    // so every record taken from the top stays aligned.
    mMemory.commandBegin = align(memory.commandBegin);
    mMemory.commandEnd = memory.commandEnd & ~(kAlign - 1);
    // A missing base or an inverted range leaves an empty share, so every take() fails and the
    // frame records nothing.
    if (!mMemory.frameBase || mMemory.commandEnd < mMemory.commandBegin)
        mMemory.commandEnd = mMemory.commandBegin;
    if (!mMemory.keys)
        mMemory.keyCapacity = 0;
    if (!mMemory.vertices)
        mMemory.vertexBytes = 0;
    if (!mMemory.indices)
        mMemory.indexCount = 0;
    // Records grow downward from commandEnd; usedBytes() is commandEnd - mTop.
    mTop = mMemory.commandEnd;
    mTagNum = 0;
    mVertexUsed = 0;
    mIndexUsed = 0;
    mDropped = 0;
    ++mFrameSerial;
    mFull = false;
    // The cached geometry record lives in the previous frame's memory, so it must be forgotten
    // before any lookup compares against it.
    mLastGeometry = nullptr;
    // Nothing may point into the memory of a frame that is about to be written over.
    mDepth = 0;
    mBlock = &mBlocks[0];
    for (StateBlock& block : mBlocks)
        resetBlock(block, 0);
}

// A default FrameMemory has no base pointer, so the share collapses to zero bytes and zero keys.
void cTrans::clearFrame() { beginFrame(FrameMemory{}); }

u8* cTrans::take(u32 bytes, u32 keys)
{
    u32 size = align(bytes);
    // size < bytes catches align() wrapping on huge requests. The key test is written as a
    // subtraction so it cannot overflow, relying on mTagNum never exceeding keyCapacity. Once
    // mFull is set, every later call fails until beginFrame().
    if (mFull || size < bytes || mTop - mMemory.commandBegin < size || keys > mMemory.keyCapacity - mTagNum) {
        dropped();
        return nullptr;
    }
    // Example: mTop 96, begin 16, bytes 40 give size 48, so the new block starts at offset 48 and
    // mTop becomes 48.
    mTop -= size;
    u8* at = mMemory.frameBase + mTop;
    // Zeroing leaves any field a caller does not set at 0, e.g. a target's width when there is
    // neither a texture nor shared sizes.
    std::memset(at, 0, size);
    return at;
}

void cTrans::dropped()
{
    ++mDropped;
    mFull = true;
    // mReportedFull is never cleared by beginFrame(), so this message appears once per recorder,
    // not once per frame.
    if (!mReportedFull) {
        mReportedFull = true;
        std::fprintf(stderr,
                     "cTrans %u: this frame's command memory (%u bytes, %u keys) is full; the rest of the frame's "
                     "drawing in this recorder is dropped.\n",
                     mIndex, sizeBytes(), mMemory.keyCapacity);
    }
}

// Unlike dropped(), this leaves mFull unset: running out of dynamic geometry does not stop later
// command records.
void cTrans::droppedGeometry()
{
    // The caller draws nothing; the records around it stay valid, so recording goes on.
    ++mDropped;
    if (!mReportedGeometry) {
        mReportedGeometry = true;
        std::fprintf(stderr,
                     "cTrans %u: this frame's dynamic geometry (%u vertex bytes, %u indices) is used up; draws that "
                     "need more are dropped.\n",
                     mIndex, mMemory.vertexBytes, mMemory.indexCount);
    }
}

bool cTrans::addKey(const void* record)
{
    // take() has made sure the key fits.
    mMemory.keys[mTagNum++] = {mBlock->key, u32(static_cast<const u8*>(record) - mMemory.frameBase)};
    return true;
}

template <class R> R* cTrans::newRecord(u32 extraBytes)
{
    // Every record reserves exactly one key entry, so a record is never written without room for
    // its key.
    u8* at = take(u32(sizeof(R)) + extraBytes, 1);
    return reinterpret_cast<R*>(at);
}

void cTrans::mark(Element* element)
{
    // Null elements are allowed and ignored; the recording buffer index is passed so the element
    // is marked for this frame's buffer.
    if (element)
        element->markUsed(mMemory.buffer);
}

// ---- scenes

void cTrans::resetBlock(StateBlock& block, u32 key)
{
    block.key = key;
    block.blend = BLEND_DEFAULT;
    block.drawState = DS_DEFAULT;
    block.sceneKind = 1;
    block.depthScale = 1.0f;
    block.camera = TransCamera{};
    // Without shared values, the viewport falls back to 1280x720.
    u32 w = mpShared ? mpShared->renderWidth : 1280, h = mpShared ? mpShared->renderHeight : 720;
    block.viewport = {0, 0, w, h, 0.0f, 1.0f};
    block.technique = nullptr;
    block.pass = block.variation = 0;
    std::fill(std::begin(block.lightMaskSelector), std::end(block.lightMaskSelector), 1.0f);
    // The defaults table is copied whole, so it must hold kParameterSlots values.
    if (mpShared && mpShared->defaults)
        std::memcpy(block.params, mpShared->defaults, sizeof block.params);
    else
        std::memset(block.params, 0, sizeof block.params);
}

void cTrans::beginScene(u32 scene, u32 viewport)
{
    // Starting a scene discards any open sub-scenes and rebuilds the root block from scratch.
    mDepth = 0;
    mBlock = &mBlocks[0];
    resetBlock(*mBlock, transKey(scene, TRANS_MAIN_SUBSCENE, PASS_BEGIN, 0));
    mViewportIndex = viewport;
    if (mpShared) {
        // The pool of sub-scene numbers is refilled for every scene, so numbers taken in the
        // previous scene can be handed out again.
        mpShared->subSceneCounter.store(TRANS_MAIN_SUBSCENE);
        if (mpShared->prime)
            mpShared->prime(*this, mpShared->primeArg);
    }
}

bool cTrans::beginSubScene(u32 subScene, u32 kind, const char* name, const void* data)
{
    // With kStateDepth 4, at most three sub-scenes can be nested under the root block.
    if (mDepth + 1 >= kStateDepth || subScene >= TRANS_MAIN_SUBSCENE)
        return false;
    StateBlock& parent = *mBlock;
    StateBlock& block = mBlocks[++mDepth];
    // The child keeps its parent's scene bits but starts at PASS_BEGIN with default blend, draw
    // state, technique and parameters. Only the viewport, depth scale and camera are inherited
    // below.
    resetBlock(block, transKey(transKeyScene(parent.key), subScene, PASS_BEGIN, 0));
    block.sceneKind = u8(kind);
    block.viewport = parent.viewport;
    block.depthScale = parent.depthScale;
    block.camera = parent.camera;
    mBlock = &block;
    // The marker is keyed under the child's key, so it sorts at the start of the sub-scene; true
    // is returned even if the marker itself was dropped.
    recordMarker(name, subScene, data);
    if (mpShared && mpShared->prime)
        mpShared->prime(*this, mpShared->primeArg);
    return true;
}

void cTrans::endSubScene()
{
    if (mDepth == 0)
        return;
    // The child's block is simply abandoned; the parent block was never written while the child
    // was active, so its state returns unchanged.
    mBlock = &mBlocks[--mDepth];
}

void cTrans::setSubScene(u32 subScene)
{
    // Only the sub-scene field changes; out-of-range values are masked off instead of spilling
    // into the scene bits.
    mBlock->key = (mBlock->key & ~kTransKeySubScene.mask()) | (subScene << kTransKeySubScene.shift & kTransKeySubScene.mask());
}

u32 cTrans::takeSubScenes(u32 count)
{
    if (!mpShared || count == 0)
        return kNoSubScene;
    s32 current = mpShared->subSceneCounter.load();
    // compare_exchange_weak reloads current on failure, so the range check is repeated against the
    // latest counter. Example: counter 10 and count 3 store 7 and return 7, giving the caller 7, 8
    // and 9; counter 2 and count 3 give kNoSubScene.
    do {
        if (current - s32(count) < 0) // below 0 the number would spill into the scene bits
            return kNoSubScene;
    } while (!mpShared->subSceneCounter.compare_exchange_weak(current, current - s32(count)));
    return u32(current - s32(count));
}

void cTrans::setPriority(u32 priority)
{
    mBlock->key = (mBlock->key & ~u32(TRANS_PRIORITY_MASK)) | (priority & TRANS_PRIORITY_MASK);
}

void cTrans::setPass(u32 pass)
{
    // The pass field is four bits wide, so pass 17 is stored as 1.
    mBlock->key = (mBlock->key & ~(15u << TRANS_PASS_SHIFT)) | (pass & 15) << TRANS_PASS_SHIFT;
}

void cTrans::setProjectionScale(f32 verticalScale)
{
    f32 rate = mpShared ? mpShared->persRate : 0.5f;
    // Example: rate 0.5 and vertical scale 2 give a depth scale of 1. A zero scale gives infinity,
    // which is ignored and keeps the previous value.
    f32 scale = 1.0f / (rate * verticalScale);
    if (std::isfinite(scale))
        mBlock->depthScale = scale;
}

// ---- plain records

bool cTrans::recordScissor(const RdRect& rect)
{
    auto* r = newRecord<TransScissorRecord>();
    if (!r)
        return false;
    *r = {TRANS_SCISSOR, rect};
    return keyed(r);
}

bool cTrans::recordRenderState(RdRenderState state, u32 value)
{
    auto* r = newRecord<TransRenderStateRecord>();
    if (!r)
        return false;
    *r = {TRANS_RENDER_STATE, u32(state), value};
    return keyed(r);
}

bool cTrans::recordClipPlane(u32 index, const f32 plane[4])
{
    if (index >= RD_CLIP_PLANES || !plane)
        return false;
    auto* r = newRecord<TransClipPlaneRecord>();
    if (!r)
        return false;
    r->kind = TRANS_CLIP_PLANE;
    r->index = index;
    std::memcpy(r->plane, plane, sizeof r->plane);
    return keyed(r);
}

bool cTrans::recordDepthOnly(bool on)
{
    auto* r = newRecord<TransDepthOnlyRecord>();
    if (!r)
        return false;
    *r = {TRANS_DEPTH_ONLY, on};
    return keyed(r);
}

bool cTrans::recordTarget(const Target& target)
{
    auto* r = newRecord<TransTargetRecord>();
    if (!r)
        return false;
    r->kind = TRANS_TARGET;
    r->color = target.color;
    r->level = target.level;
    r->face = u32(target.face);
    if (target.deviceColor) {
        r->color = const_cast<void*>(transDeviceTextureValue(target.deviceColor));
        // The level is clamped to 31 because shifting a u32 by 32 or more is undefined. Example:
        // width 1024 at level 3 gives 128; sizes never go below 1.
        r->width = std::max(1u, target.deviceColor->width() >> std::min(target.level, 31u));
        r->height = std::max(1u, target.deviceColor->height() >> std::min(target.level, 31u));
    } else if (target.color) {
        r->width = std::max(1u, u32(target.color->mWidth) >> std::min(target.level, 31u));
        r->height = std::max(1u, u32(target.color->mHeight) >> std::min(target.level, 31u));
    } else if (mpShared) {
        r->samples = mpShared->renderSamples;
        r->width = mpShared->renderWidth;
        r->height = mpShared->renderHeight;
    }
    r->depth = target.depth;
    r->halfSize = target.halfSize;
    // Device textures are kept alive by their owner, so only engine textures are marked used.
    if (!target.deviceColor)
        mark(target.color);
    return keyed(r);
}

bool cTrans::recordClear(u32 flags, u32 color, f32 z, u32 stencil, const RdRect* rects, u32 rectCount)
{
    if (rectCount > kMaxClearRects || (rectCount && !rects))
        return false;
    // Room is added for every rectangle beyond the first, e.g. three rectangles add 2 *
    // sizeof(RdRect).
    u32 extra = rectCount > 1 ? (rectCount - 1) * u32(sizeof(RdRect)) : 0;
    auto* r = newRecord<TransClearRecord>(extra);
    if (!r)
        return false;
    r->kind = TRANS_CLEAR;
    r->flags = flags;
    r->color = color;
    r->z = z;
    r->stencil = stencil;
    r->rectCount = rectCount;
    if (rectCount)
        std::memcpy(r->rects, rects, rectCount * sizeof(RdRect));
    return keyed(r);
}

bool cTrans::recordResolve(TextureBase* dest, const RdRect* sourceRect, const RdRect* destRect, u32 level,
                           RdCubeFace face)
{
    if (!dest)
        return false;
    auto* r = newRecord<TransResolveRecord>();
    if (!r)
        return false;
    r->kind = TRANS_RESOLVE;
    r->dest = dest;
    r->level = level;
    r->face = u32(face);
    r->wholeSource = !sourceRect;
    r->wholeDest = !destRect;
    if (sourceRect)
        r->source = *sourceRect;
    if (destRect)
        r->destRect = *destRect;
    mark(dest);
    return keyed(r);
}

bool cTrans::recordCallback(Callback function, void* a, void* b, bool endScene)
{
    if (!function)
        return false;
    auto* r = newRecord<TransCallbackRecord>();
    if (!r)
        return false;
    *r = {TRANS_CALLBACK, endScene, function, a, b};
    return keyed(r);
}

bool cTrans::recordMarker(const char* name, u32 value, const void* data)
{
    // Names are cut to 255 characters and copied into command memory right after the record, so
    // the caller's string may go away after this call.
    u32 length = name ? u32(strnlen(name, 255)) : 0;
    auto* r = newRecord<TransMarkerRecord>(length + 1);
    if (!r)
        return false;
    char* text = reinterpret_cast<char*>(r + 1);
    if (length)
        std::memcpy(text, name, length);
    // The record itself is assigned after the text is written; this is safe because the assignment
    // writes only sizeof(TransMarkerRecord) bytes and the text lies beyond them.
    text[length] = 0;
    *r = {TRANS_MARKER, value, text, data};
    return keyed(r);
}

bool cTrans::recordFrameEnd(u32 displayWidth, u32 displayHeight)
{
    auto* r = newRecord<TransFrameEndRecord>();
    if (!r)
        return false;
    *r = {TRANS_FRAME_END, displayWidth, displayHeight};
    return keyed(r);
}

// ---- parameters

TransParamValue cTrans::parameter(u32 slot) const
{
    // An out-of-range slot reads as a null value, not as an error.
    return slot < kParameterSlots ? mBlock->params[slot] : TransParamValue{nullptr};
}

bool cTrans::setData(u32 slot, const void* data, u32 bytes)
{
    if (slot >= kParameterSlots || !data || bytes == 0)
        return false;
    const void* current = mBlock->params[slot].data;
    // An unchanged value costs no memory. A changed value always gets a fresh copy instead of
    // being overwritten, so draw records already made keep pointing at the values they were
    // recorded with.
    if (current && std::memcmp(current, data, bytes) == 0)
        return true;
    // Parameter copies take no key entry; they are reached only through draw records.
    u8* copy = take(bytes, 0);
    if (!copy)
        return false;
    std::memcpy(copy, data, bytes);
    mBlock->params[slot].data = copy;
    return true;
}

bool cTrans::setFloats(u32 slot, const f32* vectors, u32 count)
{
    if (count == 0 || count > 256)
        return false;
    // Each vector is four floats (16 bytes), so at most 4096 bytes are copied.
    return setData(slot, vectors, count * 16);
}

bool cTrans::setFloat(u32 slot, f32 value)
{
    const f32 vector[4] = {value, value, value, value};
    return setData(slot, vector, sizeof vector);
}

bool cTrans::setInts(u32 slot, const s32 (&vector)[4]) { return setData(slot, vector, sizeof vector); }

bool cTrans::setBool(u32 slot, bool value)
{
    if (slot >= kParameterSlots)
        return false;
    // Clearing data marks the slot as a plain word instead of a pointer to copied data.
    mBlock->params[slot].data = nullptr;
    mBlock->params[slot].word = value ? 1 : 0;
    return true;
}

bool cTrans::setSampler(u32 slot, TextureBase* texture)
{
    if (slot >= kParameterSlots)
        return false;
    mBlock->params[slot].data = texture;
    return true;
}

bool cTrans::setSampler(u32 slot, RdTexture* texture)
{
    if (slot >= kParameterSlots)
        return false;
    mBlock->params[slot].data = transDeviceTextureValue(texture);
    return true;
}

void cTrans::setLightMaskSelector(const f32 (&selector)[4])
{
    std::copy(std::begin(selector), std::end(selector), mBlock->lightMaskSelector);
}

bool cTrans::setFloatArray(u32 slot, const f32* vectors, u32 count)
{
    if (slot >= kParameterSlots || count > 256 || (count && !vectors))
        return false;
    auto* current = static_cast<const TransFloatArray*>(mBlock->params[slot].data);
    // The array header is followed directly by its vectors; a matching count and contents reuse
    // the existing copy.
    if (current && current->count == count && std::memcmp(current->vectors(), vectors, count * 16) == 0)
        return true;
    u8* at = take(u32(sizeof(TransFloatArray)) + count * 16, 0);
    if (!at)
        return false;
    auto* array = reinterpret_cast<TransFloatArray*>(at);
    array->count = count;
    // Zero vectors are allowed and give an empty array, which the shader reads as zero entries.
    if (count)
        std::memcpy(at + sizeof(TransFloatArray), vectors, count * 16);
    mBlock->params[slot].data = array;
    return true;
}

// ---- drawing

void cTrans::setTechnique(Technique* technique, u32 pass, u32 variation)
{
    // Nothing is checked here; an unusable technique or pass surfaces as recordDraw() returning
    // false.
    mBlock->technique = technique;
    mBlock->pass = pass;
    mBlock->variation = variation;
}

const TransGeometryRecord* cTrans::geometryRecord(const Geometry& geometry)
{
    // Consecutive draws with the same buffers share one geometry record, saving command memory for
    // batched draws.
    if (mLastGeometry && sameGeometry(*mLastGeometry, geometry))
        return mLastGeometry;
    // The geometry record gets no key; it is reached only through the draw records that point at
    // it.
    auto* r = reinterpret_cast<TransGeometryRecord*>(take(sizeof(TransGeometryRecord), 0));
    if (!r)
        return nullptr;
    r->declaration = geometry.declaration;
    for (u32 i = 0; i < kStreams; ++i)
        r->streams[i] = {geometry.streams[i].buffer, geometry.streams[i].offset, geometry.streams[i].stride};
    r->indices = geometry.indices;
    r->clipPlane = geometry.clipPlane;
    if (geometry.clipPlane)
        std::memcpy(r->plane, geometry.plane, sizeof r->plane);
    mLastGeometry = r;
    return r;
}

bool cTrans::recordDraw(u32 kind, const Geometry& geometry, const TransDrawArguments& arguments)
{
    // Drops are counted here without calling take(), since the recorder is already full.
    if (mFull) {
        ++mDropped;
        return false;
    }
    const TransShader* vertex = nullptr;
    const TransShader* pixel = nullptr;
    Technique* technique = mBlock->technique;
    // A missing technique or shader pair returns false without counting a drop.
    if (!technique || !technique->shaders(mBlock->pass, mBlock->variation, &vertex, &pixel))
        return false;
    const TransGeometryRecord* geometryRecord = this->geometryRecord(geometry);
    if (!geometryRecord)
        return false;
    // The draw record carries one parameter value per binding of the vertex shader, followed by
    // those of the pixel shader.
    u32 count = u32(vertex->bindings.size() + pixel->bindings.size());
    auto* r = newRecord<TransDrawRecord>(count * u32(sizeof(TransParamValue)));
    if (!r)
        return false;
    r->kind = kind;
    r->blend = mBlock->blend;
    r->drawState = mBlock->drawState;
    r->paramCount = count;
    r->viewport = mBlock->viewport;
    r->geometry = geometryRecord;
    r->vertexShader = vertex;
    r->pixelShader = pixel;
    r->arguments = arguments;
    TransParamValue* values = r->params();
    for (const TransShader* shader : {vertex, pixel}) {
        // The first bindings, as many as transBindingCount reports, are samplers; engine textures
        // among them are marked used and device textures are skipped.
        u32 samplers = transBindingCount(shader->countWord, 0);
        for (u32 i = 0; i < shader->bindings.size(); ++i) {
            // The current value is copied by value: pointers into earlier parameter copies stay
            // valid because setData never rewrites them.
            TransParamValue value = mBlock->params[shader->bindings[i].parameter];
            if (i < samplers && value.data && !transIsDeviceTexture(value.data))
                mark(static_cast<TextureBase*>(const_cast<void*>(value.data)));
            *values++ = value;
        }
    }
    if (const ShaderTechnique* source = technique->source()) {
        // Example: id 5, pass 2 and variation 1 give 0x0000000500000102. The insert is skipped
        // while the same combination repeats draw after draw.
        const u64 used = u64(source->id()) << 32 | (mBlock->pass & 0xFF) | u64(mBlock->variation) << 8;
        if (used != mLastUsed)
            mUsedShaders.insert(used);
        mLastUsed = used;
    }
    mark(technique);
    mark(geometry.declaration);
    mark(geometry.indices);
    for (const Stream& stream : geometry.streams)
        mark(stream.buffer);
    return keyed(r);
}

bool cTrans::draw(const Geometry& geometry, RdPrimitive type, u32 startVertex, u32 primitiveCount)
{
    TransDrawArguments arguments{};
    arguments.primitive = u8(type);
    arguments.plain = {startVertex, primitiveCount};
    return recordDraw(TRANS_DRAW, geometry, arguments);
}

bool cTrans::drawIndexed(const Geometry& geometry, RdPrimitive type, s32 baseVertex, u32 minIndex, u32 vertexCount,
                         u32 startIndex, u32 primitiveCount)
{
    TransDrawArguments arguments{};
    arguments.primitive = u8(type);
    arguments.indexed = {baseVertex, minIndex, vertexCount, startIndex, primitiveCount};
    return recordDraw(TRANS_DRAW_INDEXED, geometry, arguments);
}

bool cTrans::drawCallback(const Geometry& geometry, DrawFunction function, void* arg)
{
    if (!function)
        return false;
    TransDrawArguments arguments{};
    arguments.callback = {function, arg};
    return recordDraw(TRANS_DRAW_CALLBACK, geometry, arguments);
}

// ---- dynamic geometry

void* cTrans::allocVertices(u32 count, u32 stride, Stream* stream)
{
    // The size is computed in 64 bits so a large count times stride cannot wrap.
    u64 bytes = u64(count) * stride;
    // Each block starts on a 16-byte boundary, e.g. 20 bytes used with 3 vertices of 12 bytes
    // gives start 32 and 68 bytes used.
    u32 at = align(mVertexUsed);
    if (!stream || bytes == 0 || !mMemory.vertexBuffer || at > mMemory.vertexBytes ||
        bytes > mMemory.vertexBytes - at) {
        // Zero-sized or streamless requests fail quietly; only a real shortage is counted and
        // reported.
        if (bytes != 0 && stream)
            droppedGeometry();
        return nullptr;
    }
    mVertexUsed = at + u32(bytes);
    *stream = {mMemory.vertexBuffer, mMemory.vertexOffset + at, stride};
    return mMemory.vertices + at;
}

u16* cTrans::allocIndices(u32 count, IndexBuffer** buffer, u32* startIndex)
{
    // Indices are not aligned; the subtraction relies on mIndexUsed never exceeding indexCount.
    if (!buffer || !startIndex || count == 0 || !mMemory.indexBuffer || count > mMemory.indexCount - mIndexUsed) {
        if (count != 0 && buffer && startIndex)
            droppedGeometry();
        return nullptr;
    }
    u16* at = mMemory.indices + mIndexUsed;
    *buffer = mMemory.indexBuffer;
    *startIndex = mMemory.indexStart + mIndexUsed;
    mIndexUsed += count;
    return at;
}
