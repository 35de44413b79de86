#pragma once
// Vertex declarations, vertex buffers and 16-bit index buffers as elements.
#include <vector>

#include "render/commands/trans_element.h"

// ---- compact vertex element words (a zero word ends a declaration): bits 0-1 stream, 2-9 byte
// offset, 10-14 data type, 15-18 semantic, 19-21 semantic index.
constexpr u32 transVertexElement(u32 stream, u32 offset, u32 type, u32 semantic, u32 semanticIndex)
{
    return (stream & 3) | (offset & 0xFF) << 2 | (type & 31) << 10 | (semantic & 15) << 15 | (semanticIndex & 7) << 19;
}
enum : u32 {
    TRANS_VT_FLOAT1 = 1, TRANS_VT_FLOAT2 = 2, TRANS_VT_FLOAT3 = 3, TRANS_VT_FLOAT4 = 4,
    TRANS_VT_UBYTE4N = 5, TRANS_VT_UBYTE4 = 6, TRANS_VT_SHORT2 = 9, TRANS_VT_SHORT2N = 10,
    TRANS_VT_SHORT4 = 13, TRANS_VT_SHORT4N = 14, TRANS_VT_HALF2 = 17, TRANS_VT_HALF4 = 18, TRANS_VT_COLOR = 19,
};
enum : u32 {
    TRANS_VS_POSITION = 0, TRANS_VS_NORMAL = 2, TRANS_VS_TANGENT = 3, TRANS_VS_BLEND_INDICES = 4,
    TRANS_VS_BLEND_WEIGHT = 5, TRANS_VS_COLOR = 6, TRANS_VS_TEXCOORD = 7, TRANS_VS_TEXCOORD_B = 8,
    TRANS_VS_BINORMAL = 9,
};

// The device elements of `words` (up to the first zero word, at most `count`); false for a
// type or semantic the table does not know or a texture coordinate whose index goes below 0
// (`out` is then empty).
bool transDecodeVertexElements(const u32* words, u32 count, std::vector<RdVertexElement>* out);

// Writes `values` (as many as the type has components) in the form of the element's data type:
// normalized unsigned bytes as (v + 1) / 2 * 255, normalized shorts as v * 32767, halves by the
// IEEE conversion, colours as 0xAARRGGBB from (r, g, b, a) in 0..1. The bytes written; 0 for an
// unknown type.
u32 transWriteVertexValue(u32 type, const f32* values, void* out);

class cTrans::VertexDecl : public cTrans::Element {
    RK_CLASS(cTrans::VertexDecl)

public:
    // The declaration of these words: an existing one with one more reference, or a new one;
    // null when the words are bad or the list is full.
    static VertexDecl* create(TransElementRegistry& registry, const u32* words, u32 count);

    u32 mElementNum = 0;
    const std::vector<u32>& words() const { return mWords; }
    RdVertexDeclaration* deviceDeclaration() const { return mDeclaration; }

    void lose() override {}
    void restore() override;
    void dropDevice() override;
    void addProperties(RkPropertyList& list) override;

protected:
    VertexDecl() = default;
    ~VertexDecl() override;

private:
    std::vector<u32> mWords;
    std::vector<RdVertexElement> mElements;
    RdVertexDeclaration* mDeclaration = nullptr;
};

// What vertex and index buffers share: the device buffer, its size and the lock.
class TransBufferElement : public cTrans::Element {
    RK_ABSTRACT_CLASS(TransBufferElement)

public:
    u32 size() const { return mSize; }
    RdBuffer* deviceBuffer() const { return mBuffer; }
    // `bytes` 0 locks to the end. Dynamic buffers lock with discard, or no-overwrite when
    // `append`; a second lock while locked gives null.
    void* lock(u32 offset, u32 bytes, bool append = false);
    void unlock();
    bool locked() const { return flags() & FLAG_LOCKED; }
    // Where the current lock writes; null while unlocked.
    void* lockPointer() const { return mLockPointer; }

    void lose() override;
    void restore() override;
    void dropDevice() override;
    void addProperties(RkPropertyList& list) override;

protected:
    TransBufferElement(u32 size, u32 flags) : Element(flags), mSize(size) {}
    ~TransBufferElement() override;
    RdPool pool() const;
    u32 usage() const;
    virtual RdResult makeBuffer(RdDevice& device, RdBuffer** out) = 0;

private:
    u32 mSize;
    RdBuffer* mBuffer = nullptr;
    void* mLockPointer = nullptr;
};

class cTrans::VertexBuffer : public TransBufferElement {
    RK_CLASS(cTrans::VertexBuffer)

public:
    // Flags: FLAG_DYNAMIC (also write-only), FLAG_WRITE_ONLY, FLAG_MANAGED. Null when the list is full.
    static VertexBuffer* create(TransElementRegistry& registry, u32 size, u32 flags);

protected:
    VertexBuffer(u32 size = 0, u32 flags = 0) : TransBufferElement(size, flags) {}
    RdResult makeBuffer(RdDevice& device, RdBuffer** out) override;
};

class cTrans::IndexBuffer : public TransBufferElement {
    RK_CLASS(cTrans::IndexBuffer)

public:
    static IndexBuffer* create(TransElementRegistry& registry, u32 size, u32 flags);

protected:
    IndexBuffer(u32 size = 0, u32 flags = 0) : TransBufferElement(size, flags) {}
    RdResult makeBuffer(RdDevice& device, RdBuffer** out) override;
};
