#pragma once
// The draw-command recorder. A unit never touches the device while it draws: it records typed
// command records, each with a 32-bit sort key, into the recorder the render system hands it.
// The render system sorts and merges every recorder's keys into one list per frame, and the
// rendering thread replays that list (render/trans_replay.h).
//
// Records and parameter data are taken from the end of the recorder's share of the frame's
// command memory; key entries are appended to its key array. Every write is checked against
// its share: once a record does not fit, the recorder drops everything else it is given until
// the next frame (a later record landing after a dropped target change would draw into the
// wrong image), and says so once.
#include <atomic>
#include <unordered_set>

#include "foundation/object.h"
#include "render/device/device_types.h"
#include "render/commands/trans_camera.h"
#include "render/commands/trans_records.h"
#include "render/commands/trans_words.h"

class RdDevice;

class cTrans : public RkObject {
    RK_CLASS(cTrans)
    RK_ALLOCATE_FROM(RkCategory::System)

public:
    class Element;
    class VertexDecl;
    class VertexBuffer;
    class IndexBuffer;
    class TextureBase;
    class Texture;
    class ArrayTexture;
    class CubeTexture;
    class VolumeTexture;
    class Technique;

    static constexpr u32 kParameterSlots = TRANS_PARAMETER_SLOTS;
    static constexpr u32 kStateDepth = 4;
    static constexpr u32 kStreams = TRANS_STREAMS;
    static constexpr u32 kNoSubScene = ~0u;
    static constexpr u32 kMaxClearRects = 64;

    // Values every recorder of a render system shares.
    struct Shared {
        // Sub-scene numbers still free in this scene: a unit takes n by lowering it by n.
        std::atomic<s32> subSceneCounter{TRANS_MAIN_SUBSCENE};
        // The shader system's default parameter values (kParameterSlots of them), or null for none.
        const TransParamValue* defaults = nullptr;
        // Lets the shader system set its per-scene values into a recorder or state block.
        void (*prime)(cTrans& trans, void* arg) = nullptr;
        void* primeArg = nullptr;
        // Render size and the colour surface's sample count, for targets that name no texture.
        u32 renderWidth = 1280, renderHeight = 720, renderSamples = 0;
        // Scales a camera's depth units (see depthScale()).
        f32 persRate = 0.5f;
        // The shader system's slots of the camera parameters (-1: not registered).
        s32 cameraSlots[TRANS_CAMERA_PARAMS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    };

    // One frame's memory for this recorder; the render system fills it at the frame split.
    struct FrameMemory {
        u8* frameBase = nullptr;     // key entries name records by their offset from here
        u32 commandBegin = 0;        // this recorder's share, as offsets from frameBase
        u32 commandEnd = 0;
        TransKeyEntry* keys = nullptr;
        u32 keyCapacity = 0;
        u8* vertices = nullptr;      // locked dynamic vertex memory (this recorder's share)
        u32 vertexBytes = 0;
        VertexBuffer* vertexBuffer = nullptr;
        u32 vertexOffset = 0;        // where the share starts in vertexBuffer
        u16* indices = nullptr;
        u32 indexCount = 0;
        IndexBuffer* indexBuffer = nullptr;
        u32 indexStart = 0;
        u32 buffer = 0;              // the recording buffer (0 or 1): marks the elements used
    };

    struct Stream {
        VertexBuffer* buffer = nullptr;
        u32 offset = 0, stride = 0;
    };
    struct Geometry {
        VertexDecl* declaration = nullptr;
        Stream streams[kStreams];
        IndexBuffer* indices = nullptr;
        bool clipPlane = false; // user clip plane 0 on, with `plane`
        f32 plane[4] = {};
    };
    struct Target {
        TextureBase* color = nullptr; // null: the render system's colour surface
        // A device texture the render system did not make (a loaded render target), in place of
        // `color`; its owner keeps it alive until the frames drawing into it have been replayed.
        RdTexture* deviceColor = nullptr;
        u32 level = 0;
        RdCubeFace face = RdCubeFace::PositiveX;
        bool depth = true;            // with a D24S8 depth surface
        bool halfSize = false;        // viewports are given at twice the target's size
    };

    using DrawFunction = void (*)(RdDevice& device, void* arg);
    using Callback = void (*)(RdDevice& device, void* a, void* b);

    cTrans();
    ~cTrans() override;

    void addProperties(RkPropertyList& list) override;

    // ---- set-up by the render system
    void setIndex(u32 index) { mIndex = index; }
    u32 index() const { return mIndex; }
    void setShared(Shared* shared) { mpShared = shared; }
    Shared* shared() const { return mpShared; }
    // Starts a frame with fresh memory; everything recorded before is forgotten.
    void beginFrame(const FrameMemory& memory);
    // No memory at all: every record is dropped (a recorder that is not used this frame).
    void clearFrame();
    u32 tagCount() const { return mTagNum; }
    // The record a key entry of this frame names (for tools and tests).
    const TransRecord* record(const TransKeyEntry& entry) const
    {
        return reinterpret_cast<const TransRecord*>(mMemory.frameBase + entry.record);
    }
    const TransKeyEntry* keys() const { return mMemory.keys; }
    TransKeyEntry* keys() { return mMemory.keys; }
    u32 usedBytes() const { return mMemory.commandEnd - mTop; }
    u32 sizeBytes() const { return mMemory.commandEnd - mMemory.commandBegin; }
    // Records and dynamic geometry refused this frame because the share ran out.
    u32 droppedCount() const { return mDropped; }
    bool full() const { return mFull; }
    // Bytes of command memory still free in this recorder's share.
    u32 freeCommandBytes() const { return mFull ? 0 : mTop - mMemory.commandBegin; }
    // Bytes of dynamic vertex memory still free (before the 16-byte alignment of the next block).
    u32 freeVertexBytes() const { return mMemory.vertexBytes > mVertexUsed ? mMemory.vertexBytes - mVertexUsed : 0; }
    // Changes with every beginFrame(): memory handed out under another serial is gone.
    u32 frameSerial() const { return mFrameSerial; }

    // ---- scenes
    void beginScene(u32 scene, u32 viewport);
    // False (nothing changes) when the state stack is full or `subScene` is not 0-30.
    bool beginSubScene(u32 subScene, u32 kind, const char* name, const void* data);
    void endSubScene();
    // Moves the current state block's key to another sub-scene of the same scene (0-31), for
    // records made on behalf of drawing that happened inside it.
    void setSubScene(u32 subScene);
    u32 subScene() const { return transKeySubScene(mBlock->key); }
    // Takes `count` sub-scene numbers for this scene; the first of them, or kNoSubScene when
    // fewer are left.
    u32 takeSubScenes(u32 count);
    u32 sceneKind() const { return mBlock->sceneKind; }
    void setSceneKind(u32 kind) { mBlock->sceneKind = u8(kind); }
    u32 viewportIndex() const { return mViewportIndex; }

    // ---- key and state words
    u32 key() const { return mBlock->key; }
    void setPriority(u32 priority);
    void setPass(u32 pass);
    u32 blend() const { return mBlock->blend; }
    void setBlend(u32 word) { mBlock->blend = word; }
    u32 drawState() const { return mBlock->drawState; }
    void setDrawState(u32 word) { mBlock->drawState = word; }

    // ---- camera, viewport and depth units
    // The camera of the current state block: the record, the depth scale of its projection and,
    // through the shared camera slots, the view, projection, their product, the inverses and
    // the previous frame's matrices as shader parameters. Sub-scenes start with their parent's
    // record (and set their own camera when they look elsewhere).
    void setCamera(const TransCamera& camera);
    const TransCamera& camera() const { return mBlock->camera; }
    void setViewport(const RdViewport& viewport) { mBlock->viewport = viewport; }
    const RdViewport& viewport() const { return mBlock->viewport; }
    // The vertical scale of the camera's projection: depth units become 1 / (persRate * it).
    void setProjectionScale(f32 verticalScale);
    f32 depthScale() const { return mBlock->depthScale; }

    // ---- records that replay in key order; false when dropped
    bool recordScissor(const RdRect& rect);
    bool recordRenderState(RdRenderState state, u32 value);
    bool recordClipPlane(u32 index, const f32 plane[4]);
    bool recordDepthOnly(bool on);
    bool recordTarget(const Target& target);
    // Up to kMaxClearRects rectangles; none clears the whole target.
    bool recordClear(u32 flags, u32 color, f32 z, u32 stencil, const RdRect* rects = nullptr, u32 rectCount = 0);
    // Copies a region of the bound colour target into `dest` (null rectangles: the whole surface).
    bool recordResolve(TextureBase* dest, const RdRect* sourceRect, const RdRect* destRect, u32 level = 0,
                       RdCubeFace face = RdCubeFace::PositiveX);
    bool recordCallback(Callback function, void* a, void* b, bool endScene);
    bool recordMarker(const char* name, u32 value, const void* data);
    bool recordFrameEnd(u32 displayWidth, u32 displayHeight);

    // ---- shader parameters of the current state block (slots below kParameterSlots)
    // Float4 vectors; copied into command memory only when they differ from the current value.
    bool setFloats(u32 slot, const f32* vectors, u32 count);
    bool setFloat(u32 slot, f32 value); // as the vector (value, value, value, value)
    bool setInts(u32 slot, const s32 (&vector)[4]);
    bool setBool(u32 slot, bool value);
    bool setSampler(u32 slot, TextureBase* texture);
    // A device texture the render system did not make (see TransParamValue).
    bool setSampler(u32 slot, RdTexture* texture);
    // A variable-length float4 array: the shader reads as many vectors as there are, up to its own size.
    bool setFloatArray(u32 slot, const f32* vectors, u32 count);
    TransParamValue parameter(u32 slot) const;
    // The light-mask channels the materials drawn next start their selector from: all four
    // at each scene start, until the light system narrows them to the lights of a model.
    void setLightMaskSelector(const f32 (&selector)[4]);
    const f32* lightMaskSelector() const { return mBlock->lightMaskSelector; }

    // ---- drawing
    void setTechnique(Technique* technique, u32 pass = 0, u32 variation = 0);
    Technique* technique() const { return mBlock->technique; }
    // False when dropped, or when the technique has no shader pair for its pass and variation.
    bool draw(const Geometry& geometry, RdPrimitive type, u32 startVertex, u32 primitiveCount);
    bool drawIndexed(const Geometry& geometry, RdPrimitive type, s32 baseVertex, u32 minIndex, u32 vertexCount,
                     u32 startIndex, u32 primitiveCount);
    // The pipeline is set as for a draw, then `function` draws on the rendering thread.
    bool drawCallback(const Geometry& geometry, DrawFunction function, void* arg);

    // Loaded techniques this recorder has drawn with, as technique id << 32 | pass | variation
    // << 8, since it was made (the shader log lists them).
    const std::unordered_set<u64>& usedShaders() const { return mUsedShaders; }
    // The recording buffer of the frame (0 or 1).
    u32 frameBuffer() const { return mMemory.buffer; }

    // ---- this frame's dynamic geometry
    // Room for `count` vertices of `stride` bytes, and the stream to draw them from; null when
    // the frame's share is used up (the caller then draws nothing).
    void* allocVertices(u32 count, u32 stride, Stream* stream);
    // Room for `count` 16-bit indices, with the buffer and the first index to draw from.
    u16* allocIndices(u32 count, IndexBuffer** buffer, u32* startIndex);

private:
    struct StateBlock {
        u32 key = 0;
        u32 blend = BLEND_DEFAULT;
        u32 drawState = DS_DEFAULT;
        u8 sceneKind = 1;
        f32 depthScale = 1.0f;
        TransCamera camera;
        RdViewport viewport{0, 0, 1280, 720, 0.0f, 1.0f};
        Technique* technique = nullptr;
        u32 pass = 0, variation = 0;
        f32 lightMaskSelector[4] = {1, 1, 1, 1};
        TransParamValue params[kParameterSlots];
    };

    // Room for `bytes` (16-byte aligned) below the last record; null, with the recorder full,
    // when the share cannot hold it and `keys` more key entries.
    u8* take(u32 bytes, u32 keys);
    void dropped();
    void droppedGeometry();
    bool addKey(const void* record);
    template <class R> R* newRecord(u32 extraBytes = 0);
    template <class R> bool keyed(R* record) { return record && addKey(record); }
    bool setData(u32 slot, const void* data, u32 bytes);
    void resetBlock(StateBlock& block, u32 key);
    const TransGeometryRecord* geometryRecord(const Geometry& geometry);
    bool recordDraw(u32 kind, const Geometry& geometry, const TransDrawArguments& arguments);
    void mark(Element* element);

    u32 mIndex = 0;
    u32 mViewportIndex = 0;
    Shared* mpShared = nullptr;
    FrameMemory mMemory;
    u32 mTop = 0; // offset from frameBase of the lowest record taken
    u32 mTagNum = 0;
    u32 mVertexUsed = 0;
    u32 mIndexUsed = 0;
    u32 mDropped = 0;
    u32 mFrameSerial = 0;
    bool mFull = false;
    bool mReportedFull = false;
    bool mReportedGeometry = false;
    const TransGeometryRecord* mLastGeometry = nullptr;
    std::unordered_set<u64> mUsedShaders;
    u64 mLastUsed = ~u64(0);
    u32 mDepth = 0;
    StateBlock mBlocks[kStateDepth];
    StateBlock* mBlock = &mBlocks[0];
};
