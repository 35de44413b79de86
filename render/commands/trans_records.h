#pragma once
// The command records a recorder writes and the replay reads. Every record starts with its kind;
// records live in the frame's command memory, 16-byte aligned, and point at each other and at
// elements directly (the memory is the process's own and lives for two frames).
#include "render/device/device_types.h"

class RdDevice;

enum : u32 {
    TRANS_PARAMETER_SLOTS = 512,
    TRANS_STREAMS = 4,
};

// A key entry: the command key and the record's offset from the start of the frame's command
// memory. Sorting moves these 8-byte pairs only.
struct TransKeyEntry {
    u32 key;
    u32 record;
};

// One shader parameter value: a pointer to its data (float and integer vectors, arrays,
// textures) or a word (booleans). A null pointer means "no value": nothing is sent.
// A sampler's value is a cTrans::TextureBase*, or a device texture made outside the render
// system (a loaded texture) with bit 0 set; such a texture is kept alive by whoever made it
// until the frames that may use it have been replayed.
union TransParamValue {
    const void* data;
    u32 word;
};

class RdTexture;
inline const void* transDeviceTextureValue(RdTexture* texture)
{
    return texture ? reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(texture) | 1) : nullptr;
}
inline bool transIsDeviceTexture(const void* value) { return reinterpret_cast<uintptr_t>(value) & 1; }
inline RdTexture* transDeviceTexture(const void* value)
{
    return reinterpret_cast<RdTexture*>(reinterpret_cast<uintptr_t>(value) & ~uintptr_t(1));
}

enum TransRecordKind : u32 {
    TRANS_SCISSOR = 1,
    TRANS_RENDER_STATE = 2,
    TRANS_DRAW = 3,
    TRANS_DRAW_INDEXED = 4,
    TRANS_TARGET = 5,
    TRANS_NOP = 6,
    TRANS_CLEAR = 7,
    TRANS_RESOLVE = 8,
    TRANS_DEPTH_ONLY = 9,
    TRANS_CALLBACK = 10,
    TRANS_DRAW_CALLBACK = 11,
    TRANS_CLIP_PLANE = 12,
    TRANS_MARKER_FIRST = 13,
    TRANS_MARKER = 16, // the one marker recorders write: a name, a value and a data pointer
    TRANS_MARKER_LAST = 17,
    TRANS_FRAME_END = 18,
};

struct TransRecord {
    u32 kind;
};

struct TransScissorRecord {
    u32 kind;
    RdRect rect;
};

struct TransRenderStateRecord {
    u32 kind;
    u32 state;
    u32 value;
};

struct TransClipPlaneRecord {
    u32 kind;
    u32 index;
    f32 plane[4];
};

struct TransDepthOnlyRecord {
    u32 kind;
    u32 on;
};

struct TransTargetRecord {
    u32 kind;
    u32 level;
    void* color; // cTrans::TextureBase*, null for the render system's colour surface
    u32 face;
    u32 samples; // the colour surface's sample count when color is null
    u32 width, height;
    u8 depth;    // 1: a D24S8 depth surface, 0: none
    u8 halfSize;
    bool sameAs(const TransTargetRecord& other) const
    {
        return level == other.level && color == other.color && face == other.face && samples == other.samples &&
               width == other.width && height == other.height && depth == other.depth && halfSize == other.halfSize;
    }
};

struct TransClearRecord {
    u32 kind;
    u32 flags;
    u32 color;
    f32 z;
    u32 stencil;
    u32 rectCount;
    RdRect rects[1]; // rectCount of them (at least the storage of one)
};

struct TransResolveRecord {
    u32 kind;
    u32 level;
    void* dest; // cTrans::TextureBase*
    u32 face;
    u8 wholeSource, wholeDest;
    RdRect source;
    RdRect destRect;
};

struct TransCallbackRecord {
    u32 kind;
    u32 endScene;
    void (*function)(RdDevice& device, void* a, void* b);
    void* a;
    void* b;
};

struct TransMarkerRecord {
    u32 kind;
    u32 value;
    const char* name; // copied into command memory
    const void* data;
};

struct TransFrameEndRecord {
    u32 kind;
    u32 width, height; // the display size the frame is shown at
};

// Geometry shared by the draws that follow, until it changes.
struct TransGeometryRecord {
    void* declaration; // cTrans::VertexDecl*
    struct {
        void* buffer; // cTrans::VertexBuffer*
        u32 offset, stride;
    } streams[TRANS_STREAMS];
    void* indices; // cTrans::IndexBuffer*
    u32 clipPlane;
    f32 plane[4];
};

struct TransShader;

struct TransDrawArguments {
    u8 primitive;
    union {
        struct {
            u32 startVertex, primitiveCount;
        } plain;
        struct {
            s32 baseVertex;
            u32 minIndex, vertexCount, startIndex, primitiveCount;
        } indexed;
        struct {
            void (*function)(RdDevice& device, void* arg);
            void* arg;
        } callback;
    };
};

// Draws (kinds 3, 4 and 11), followed by the parameter values of the vertex shader's bindings,
// then the pixel shader's, in binding order.
struct TransDrawRecord {
    u32 kind;
    u32 blend;
    u32 drawState;
    u32 paramCount;
    RdViewport viewport;
    const TransGeometryRecord* geometry;
    const TransShader* vertexShader;
    const TransShader* pixelShader;
    TransDrawArguments arguments;

    const TransParamValue* params() const { return reinterpret_cast<const TransParamValue*>(this + 1); }
    TransParamValue* params() { return reinterpret_cast<TransParamValue*>(this + 1); }
};
static_assert(sizeof(TransDrawRecord) % alignof(TransParamValue) == 0);

// A variable-length float4 array parameter as it lies in command memory.
struct TransFloatArray {
    u32 count;
    u32 pad[3];
    const f32* vectors() const { return reinterpret_cast<const f32*>(this + 1); }
};
