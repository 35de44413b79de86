/*
 * Turns compact vertex element words into device vertex declarations and converts float values
 * into each element's storage form. It also manages declaration and buffer elements that own
 * device objects. Declarations are shared through the registry: `create` looks for a registered
 * declaration with the same decoded words before making a new one. Buffer elements create their
 * device buffer through the subclass's `makeBuffer` whenever `restore` finds none. `lose`,
 * `dropDevice` and the destructor release the buffer, unlocking it first when a lock is open.
 */
#include "render/commands/trans_buffers.h"

#include <cmath>
#include <cstring>

#include "foundation/half_float.h"
#include "foundation/property.h"

RK_REGISTER_CLASS(cTrans::VertexDecl, cTrans::Element)
RK_REGISTER_ABSTRACT_CLASS(TransBufferElement, cTrans::Element)
RK_REGISTER_CLASS(cTrans::VertexBuffer, TransBufferElement)
RK_REGISTER_CLASS(cTrans::IndexBuffer, TransBufferElement)

// ---- element words

namespace {

bool deviceType(u32 type, RdDeclType* out)
{
    // Indexed by the 5-bit type field; codes 0 to 24 map to a device type and anything from 25 up
    // is rejected. For example, TRANS_VT_SHORT4N (14) gives Short4N.
    static const s8 kTypes[25] = {
        s8(RdDeclType::Float1),   s8(RdDeclType::Float1),   s8(RdDeclType::Float2),    s8(RdDeclType::Float3),
        s8(RdDeclType::Float4),   s8(RdDeclType::UByte4N),  s8(RdDeclType::UByte4),    s8(RdDeclType::UByte4N),
        s8(RdDeclType::UByte4),   s8(RdDeclType::Short2),   s8(RdDeclType::Short2N),   s8(RdDeclType::Short2),
        s8(RdDeclType::Short2N),  s8(RdDeclType::Short4),   s8(RdDeclType::Short4N),   s8(RdDeclType::Short4),
        s8(RdDeclType::Short4N),  s8(RdDeclType::Float16x2), s8(RdDeclType::Float16x4), s8(RdDeclType::Color),
        s8(RdDeclType::Short4N),  s8(RdDeclType::Short4N),  s8(RdDeclType::Short4N),   s8(RdDeclType::Short4N),
        s8(RdDeclType::Short4N),
    };
    if (type >= std::size(kTypes))
        return false;
    *out = RdDeclType(kTypes[type]);
    return true;
}

bool deviceUsage(u32 semantic, RdDeclUsage* out)
{
    // Indexed by the 4-bit semantic field, so semantics 10 to 15 are rejected.
    static const s8 kUsages[10] = {
        s8(RdDeclUsage::Position), s8(RdDeclUsage::Position),    s8(RdDeclUsage::Normal),
        s8(RdDeclUsage::Tangent),  s8(RdDeclUsage::BlendIndices), s8(RdDeclUsage::BlendWeight),
        s8(RdDeclUsage::Color),    s8(RdDeclUsage::TexCoord),    s8(RdDeclUsage::TexCoord),
        s8(RdDeclUsage::Binormal),
    };
    if (semantic >= std::size(kUsages))
        return false;
    *out = RdDeclUsage(kUsages[semantic]);
    return true;
}

// Each converter clamps before rounding, so out-of-range input saturates instead of wrapping. For
// example, normalizedByte(0) is lround(127.5) = 128, and plainShort(40000) is 32767.
s16 normalizedShort(f32 v) { return s16(std::lround(std::fmin(1.0f, std::fmax(-1.0f, v)) * 32767.0f)); }
u8 normalizedByte(f32 v) { return u8(std::lround((std::fmin(1.0f, std::fmax(-1.0f, v)) + 1.0f) * 0.5f * 255.0f)); }
u8 unitByte(f32 v) { return u8(std::lround(std::fmin(1.0f, std::fmax(0.0f, v)) * 255.0f)); }
u8 plainByte(f32 v) { return u8(std::lround(std::fmin(255.0f, std::fmax(0.0f, v)))); }
s16 plainShort(f32 v) { return s16(std::lround(std::fmin(32767.0f, std::fmax(-32768.0f, v)))); }

} // namespace

// Decoding stops at the first zero word or after `count` words, whichever comes first. It fails,
// and leaves `out` empty, if any word is bad or if no element was decoded at all.
bool transDecodeVertexElements(const u32* words, u32 count, std::vector<RdVertexElement>* out)
{
    out->clear();
    // Both texture-coordinate semantics (7 and 8) lower their index by this count. For example, a
    // semantic-8 element with index 2 that follows one earlier semantic-8 element gets usage index
    // 1.
    u32 laterTexcoords = 0; // semantic-8 elements seen so far
    for (u32 i = 0; i < count && words[i] != 0; ++i) {
        u32 word = words[i];
        u32 semantic = word >> 15 & 15;
        s32 index = s32(word >> 19 & 7);
        RdVertexElement element{u16(word & 3), u16(word >> 2 & 0xFF), RdDeclType::Float1, RdDeclUsage::Position, 0};
        if (semantic == TRANS_VS_TEXCOORD || semantic == TRANS_VS_TEXCOORD_B)
            index -= s32(laterTexcoords);
        // An index can only go negative through the texture-coordinate shift above, because the
        // raw field is 0 to 7.
        if (!deviceType(word >> 10 & 31, &element.type) || !deviceUsage(semantic, &element.usage) || index < 0) {
            out->clear();
            return false;
        }
        // The counter is raised only after the current element's index has been shifted, so a
        // semantic-8 element is never lowered by itself.
        if (semantic == TRANS_VS_TEXCOORD_B)
            ++laterTexcoords;
        element.usageIndex = u8(index);
        out->push_back(element);
    }
    return !out->empty();
}

// Uses the same type table as decoding, so `out` receives exactly the layout the declaration
// describes. The caller must supply enough components in `v` and enough room in `out`, up to 16
// bytes for Float4.
u32 transWriteVertexValue(u32 type, const f32* v, void* out)
{
    u8* bytes = static_cast<u8*>(out);
    RdDeclType deviceForm;
    if (!deviceType(type, &deviceForm))
        return 0;
    switch (deviceForm) {
    case RdDeclType::Float1:
    case RdDeclType::Float2:
    case RdDeclType::Float3:
    case RdDeclType::Float4: {
        // The component count is the distance from Float1, so Float1 to Float4 must stay
        // consecutive in RdDeclType. For example, Float3 copies 12 bytes.
        u32 n = u32(deviceForm) - u32(RdDeclType::Float1) + 1;
        std::memcpy(bytes, v, n * 4);
        return n * 4;
    }
    case RdDeclType::UByte4N:
        for (u32 i = 0; i < 4; ++i)
            bytes[i] = normalizedByte(v[i]);
        return 4;
    case RdDeclType::UByte4:
        for (u32 i = 0; i < 4; ++i)
            bytes[i] = plainByte(v[i]);
        return 4;
    case RdDeclType::Short2:
    case RdDeclType::Short4:
    case RdDeclType::Short2N:
    case RdDeclType::Short4N: {
        u32 n = deviceForm == RdDeclType::Short2 || deviceForm == RdDeclType::Short2N ? 2 : 4;
        bool normalized = deviceForm == RdDeclType::Short2N || deviceForm == RdDeclType::Short4N;
        for (u32 i = 0; i < n; ++i) {
            s16 s = normalized ? normalizedShort(v[i]) : plainShort(v[i]);
            std::memcpy(bytes + i * 2, &s, 2);
        }
        return n * 2;
    }
    case RdDeclType::Float16x2:
    case RdDeclType::Float16x4: {
        u32 n = deviceForm == RdDeclType::Float16x2 ? 2 : 4;
        for (u32 i = 0; i < n; ++i) {
            u16 h = rkFloatToHalf(v[i]);
            std::memcpy(bytes + i * 2, &h, 2);
        }
        return n * 2;
    }
    case RdDeclType::Color: {
        // Packs bytes as A, R, G, B from high to low. For example, (1, 0.5, 0, 1) gives
        // 0xFFFF8000.
        u32 color = u32(unitByte(v[3])) << 24 | u32(unitByte(v[0])) << 16 | u32(unitByte(v[1])) << 8 | unitByte(v[2]);
        std::memcpy(bytes, &color, 4);
        return 4;
    }
    default:
        return 0;
    }
}

// ---- declarations

cTrans::VertexDecl* cTrans::VertexDecl::create(TransElementRegistry& registry, const u32* words, u32 count)
{
    std::vector<RdVertexElement> elements;
    if (!words || !transDecodeVertexElements(words, count, &elements))
        return nullptr;
    // Only the decoded words are kept, without the terminating zero or anything after it. Two word
    // arrays that differ only past their end therefore share one declaration.
    std::vector<u32> compact(words, words + elements.size());
    // Matching and taking the reference happen under one registry lock, so another thread's
    // release cannot destroy the match in between.
    Element* shared = registry.findAndAddRef([&](Element& e) {
        auto* decl = rkCast<VertexDecl>(&e);
        return decl && decl->mWords == compact;
    });
    if (shared)
        return static_cast<VertexDecl*>(shared);
    auto* decl = new VertexDecl();
    if (!decl)
        return nullptr;
    decl->mWords = std::move(compact);
    decl->mElements = std::move(elements);
    decl->mElementNum = u32(decl->mElements.size());
    // On a full list, `add` has already destroyed `decl`, so only null is returned.
    return registry.add(decl) ? decl : nullptr;
}

cTrans::VertexDecl::~VertexDecl()
{
    if (mDeclaration)
        mDeclaration->release();
}

void cTrans::VertexDecl::restore()
{
    RdDevice* d = device();
    // The empty `lose` keeps the declaration through a device reset, so `restore` only has work to
    // do after `dropDevice` or on first registration.
    if (!d || mDeclaration) // declarations survive a reset
        return;
    rdCheck(d->createVertexDeclaration(mElements.data(), u32(mElements.size()), &mDeclaration),
            "createVertexDeclaration");
}

void cTrans::VertexDecl::dropDevice()
{
    if (mDeclaration)
        mDeclaration->release();
    mDeclaration = nullptr;
}

void cTrans::VertexDecl::addProperties(RkPropertyList& list)
{
    Element::addProperties(list);
    list.add("mElementNum", RK_PT_U32, &mElementNum, this, RK_PA_READONLY | RK_PA_NOSAVE);
}

// ---- buffers

TransBufferElement::~TransBufferElement()
{
    // An open lock is ended before the buffer is released.
    if (mBuffer) {
        if (locked())
            mBuffer->unlock();
        mBuffer->release();
    }
}

// Managed buffers stay across a device loss (see `lose`). Default-pool buffers must be recreated.
RdPool TransBufferElement::pool() const { return flags() & FLAG_MANAGED ? RdPool::Managed : RdPool::Default; }

u32 TransBufferElement::usage() const
{
    u32 usage = 0;
    // Dynamic buffers are always created write-only as well.
    if (flags() & FLAG_DYNAMIC)
        usage |= RD_USAGE_DYNAMIC | RD_USAGE_WRITE_ONLY;
    if (flags() & FLAG_WRITE_ONLY)
        usage |= RD_USAGE_WRITE_ONLY;
    return usage;
}

void* TransBufferElement::lock(u32 offset, u32 bytes, bool append)
{
    if (locked() || !mBuffer)
        return nullptr;
    u32 lockFlags = RD_LOCK_NO_SYSLOCK;
    // A dynamic lock discards the old contents unless `append` asks to keep data that may still be
    // in use. Static buffers lock with no extra flag.
    if (flags() & FLAG_DYNAMIC)
        lockFlags |= append ? RD_LOCK_NO_OVERWRITE : RD_LOCK_DISCARD;
    void* pointer = nullptr;
    if (mBuffer->lock(offset, bytes, lockFlags, &pointer) != RdResult::Ok)
        return nullptr;
    // The flag and the pointer are set only after the device lock succeeds, so a failed lock
    // leaves the element unlocked.
    setFlag(FLAG_LOCKED, true);
    mLockPointer = pointer;
    return pointer;
}

void TransBufferElement::unlock()
{
    if (!locked())
        return;
    mBuffer->unlock();
    setFlag(FLAG_LOCKED, false);
    mLockPointer = nullptr;
}

void TransBufferElement::lose()
{
    // Only default-pool buffers are released here. `restore` recreates them later because
    // `mBuffer` is then null.
    if (!mBuffer || pool() != RdPool::Default)
        return;
    unlock();
    mBuffer->release();
    mBuffer = nullptr;
}

// Unlike `lose`, this releases the buffer whatever its pool.
void TransBufferElement::dropDevice()
{
    if (!mBuffer)
        return;
    unlock();
    mBuffer->release();
    mBuffer = nullptr;
}

void TransBufferElement::restore()
{
    RdDevice* d = device();
    if (!d || mBuffer)
        return;
    // The label only tells a failed dynamic creation apart from a static one in the check's
    // report.
    rdCheck(makeBuffer(*d, &mBuffer), flags() & FLAG_DYNAMIC ? "createBuffer(dynamic)" : "createBuffer");
}

void TransBufferElement::addProperties(RkPropertyList& list)
{
    Element::addProperties(list);
    list.add("mSize", RK_PT_U32, &mSize, this, RK_PA_READONLY | RK_PA_NOSAVE);
}

cTrans::VertexBuffer* cTrans::VertexBuffer::create(TransElementRegistry& registry, u32 size, u32 flags)
{
    if (size == 0)
        return nullptr;
    // Only the three creation flags pass through, so a caller cannot start the element out with
    // state bits such as FLAG_LOCKED.
    auto* buffer = new VertexBuffer(size, flags & (FLAG_DYNAMIC | FLAG_WRITE_ONLY | FLAG_MANAGED));
    return buffer && registry.add(buffer) ? buffer : nullptr;
}

RdResult cTrans::VertexBuffer::makeBuffer(RdDevice& device, RdBuffer** out)
{
    return device.createVertexBuffer(size(), usage(), pool(), out);
}

cTrans::IndexBuffer* cTrans::IndexBuffer::create(TransElementRegistry& registry, u32 size, u32 flags)
{
    if (size == 0)
        return nullptr;
    auto* buffer = new IndexBuffer(size, flags & (FLAG_DYNAMIC | FLAG_WRITE_ONLY | FLAG_MANAGED));
    return buffer && registry.add(buffer) ? buffer : nullptr;
}

RdResult cTrans::IndexBuffer::makeBuffer(RdDevice& device, RdBuffer** out)
{
    // Index buffers are always created with 16-bit indices, so `size` counts 2 bytes per index.
    return device.createIndexBuffer(size(), usage(), RdFormat::Index16, pool(), out);
}
