/*
 * Writes one timeline track value into a published member, converting it to the member's own type.
 * rkStoreTrackValue handles events first, then refuses read-only members, then dispatches by track
 * kind to one helper per value family. Each helper returns false when the member's type cannot
 * take that kind, and true only when the property accepted the write.
 */
#include "scene/member_store.h"

#include "foundation/string.h"
#include "resource/resource_property.h"
#include "resource/resource_system.h"

namespace {

// Narrows by ordinary C++ conversion, so 300 stored into a u8 becomes 44. For U64 the value is
// sign-extended through s64 first, so -1 becomes all ones. Colors take the raw 32 bits.
bool storeInteger(RkProperty& e, s32 v)
{
    switch (e.type) {
    case RK_PT_BOOL: return e.set(bool(v != 0));
    case RK_PT_U8: return e.set(u8(v));
    case RK_PT_S8: return e.set(s8(v));
    case RK_PT_U16: return e.set(u16(v));
    case RK_PT_S16: return e.set(s16(v));
    case RK_PT_U32:
    case RK_PT_COLOR: return e.set(u32(v));
    case RK_PT_S32: return e.set(v);
    case RK_PT_U64: return e.set(u64(s64(v)));
    case RK_PT_S64: return e.set(s64(v));
    default: return false;
    }
}

bool storeReals(RkProperty& e, u8 kind, const f32* r)
{
    switch (kind) {
    case sdl::KIND_REAL:
        if (e.type == RK_PT_F32)
            return e.set(r[0]);
        return e.type == RK_PT_F64 && e.set(f64(r[0]));
    case sdl::KIND_FLOAT4:
        switch (e.type) {
        case RK_PT_VECTOR3:
        case RK_PT_VECTOR4:
        case RK_PT_QUATERNION:
        case RK_PT_FLOAT4:
        case RK_PT_PLANE:
        // A four-float value fills the whole member for these types; a FLOAT3 member takes only
        // the first three floats.
        case RK_PT_SPHERE: return e.write(r, 4 * sizeof(f32));
        case RK_PT_FLOAT3: return e.write(r, 3 * sizeof(f32));
        default: return false;
        }
    case sdl::KIND_MATRIX:
        return (e.type == RK_PT_MATRIX44 || e.type == RK_PT_FLOAT4X4) && e.write(r, 16 * sizeof(f32));
    default: return false;
    }
}

// The class a direct pointer member was published for (addRef, rkAddResourceMember); accessor
// entries keep other things in p3.
const RkClassInfo* pointerClass(const RkProperty& e) { return e.isAccessor() ? nullptr : static_cast<const RkClassInfo*>(e.p3); }

// A null object is always accepted. An object is checked against a class only when the entry
// recorded one.
bool storeReference(RkProperty& e, RkObject* object)
{
    if (e.type != RK_PT_CLASSREF)
        return false;
    const RkClassInfo* expected = pointerClass(e);
    if (object && expected && !object->isKindOf(expected))
        return false;
    return e.set(object);
}

bool storeResource(RkProperty& e, cResource* resource)
{
    sResource* system = sResource::sInstance;
    if (e.type != rkResourcePropertyType() || !system)
        return false;
    const RkClassInfo* expected = pointerClass(e);
    if (resource && expected && !resource->isKindOf(expected))
        return false;
    // For direct members, the reference counts are balanced around the swap.
    if (e.isAccessor()) // the setter keeps its own reference
        return e.set(resource);
    cResource* current = nullptr;
    if (!e.get(current))
        return false;
    // Storing the resource already held changes no counts.
    if (current == resource)
        return true;
    // The new resource gains its reference before the write and loses it again if the write is
    // refused. The old resource is released only after the write succeeds.
    if (resource)
        system->addRef(resource);
    if (!e.set(resource)) {
        system->release(resource);
        return false;
    }
    system->release(current);
    return true;
}

bool storeEvent(RkProperty& e, s32 value)
{
    if (e.type == RK_PT_EVENT32)
        e.p1 = u32(value); // the entry is the track's own copy: its value word is the argument
    return (e.type == RK_PT_EVENT || e.type == RK_PT_EVENT32) && e.activate();
}

} // namespace

bool rkStoreTrackValue(RkProperty& entry, u8 kind, const SchedulerValue& value)
{
    // Events are handled before the read-only check, so a read-only event entry still fires.
    if (kind == sdl::KIND_EVENT)
        return storeEvent(entry, value.integer);
    if (entry.attr & RK_PA_READONLY)
        return false;
    switch (kind) {
    case sdl::KIND_INTEGER: return storeInteger(entry, value.integer);
    // Only the low bit counts: 2 stores false.
    case sdl::KIND_BOOL: return entry.type == RK_PT_BOOL && entry.set(bool(value.integer & 1));
    case sdl::KIND_TRACKREF: return storeReference(entry, static_cast<RkObject*>(const_cast<void*>(value.pointer)));
    case sdl::KIND_RESOURCE:
        return storeResource(entry, static_cast<cResource*>(const_cast<void*>(value.pointer)));
    case sdl::KIND_STRING: {
        if (entry.type != RK_PT_STRING)
            return false;
        RkString text(static_cast<const char*>(value.pointer));
        return entry.write(&text, sizeof text);
    }
    // Reals, four-float values and matrices go to storeReals, which refuses every other kind.
    default: return storeReals(entry, kind, value.reals);
    }
}
