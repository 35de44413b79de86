/*
 * Describes typed members of objects for reflection and keeps lists of these descriptions. A table
 * indexed by type code gives each built-in type its name and in-memory size. Codes from
 * RK_PT_CUSTOM on belong to handlers registered in sixteen slots. An RkProperty reaches its value
 * either through a raw address in p0 or through function pointers: getter in p0, counter in p1,
 * setter in p2 and resizer in p3. p4 chooses the array element, and address, read and write all
 * branch on the accessor and array bits. List entries come from one process-wide fixed pool whose
 * free list is guarded by a mutex.
 */
#include "foundation/property.h"

#include "foundation/string.h"

#include <cstring>
#include <mutex>

namespace {

struct TypeInfo {
    const char* name;
    u8 size; // in memory on this machine; 0 for markers and embedded objects
};

constexpr u8 kPointer = sizeof(void*);

// Indexed by type code, so entries must stay in enum order; the last entry stands for every custom
// code.
constexpr TypeInfo kTypes[RK_PT_BUILTIN_COUNT + 1] = {
    {"undefined", 0}, {"class", 0},      {"classref", kPointer}, {"bool", 1},       {"u8", 1},
    {"u16", 2},       {"u32", 4},        {"u64", 8},             {"s8", 1},         {"s16", 2},
    {"s32", 4},       {"s64", 8},        {"f32", 4},             {"f64", 8},        {"string", u8(sizeof(RkString))},
    {"color", 4},     {"point", 8},      {"size", 8},            {"rect", 16},      {"matrix44", 64},
    {"vector3", 16},  {"vector4", 16},   {"quaternion", 16},     {"property", u8(sizeof(RkProperty))},
    {"event", 0},     {"group", 0},      {"pagebegin", 0},       {"pageend", 0},    {"event32", 0},
    {"array", 0},     {"propertylist", 0}, {"groupend", 0},      {"cstring", kPointer}, {"time", 8},
    {"float2", 8},    {"float3", 12},    {"float4", 16},         {"float3x3", 36},  {"float4x3", 48},
    {"float4x4", 64}, {"easecurve", 8},  {"line", 32},           {"linesegment", 32}, {"ray", 32},
    {"Plane", 16},    {"sphere", 16},    {"capsule", 48},        {"aabb", 32},      {"obb", 80},
    {"cylinder", 64}, {"triangle", 48},  {"cone", 32},           {"torus", 32},     {"ellpsoid", 32},
    {"range", 8},     {"rangef", 8},     {"rangeu16", 4},        {"hermitecurve", 64}, {"custom", kPointer},
};

// Spot checks that entries sit at the positions of their enum codes.
static_assert(kTypes[RK_PT_CUSTOM].name[0] == 'c' && kTypes[RK_PT_HERMITECURVE].size == 64 &&
              kTypes[RK_PT_STRING].name[1] == 't' && kTypes[RK_PT_ELLIPSOID].size == 32);

// The process-wide entry pool: fixed size, a free list, one lock.
struct Pool {
    std::mutex lock;
    RkProperty entries[RkPropertyList::kPoolSize];
    RkProperty* freeList = nullptr;
    u32 inUse = 0;
    Pool()
    {
        // Linking from the top index down leaves entries[0] at the head, so entries are handed out
        // in index order.
        for (u32 i = RkPropertyList::kPoolSize; i-- > 0;) {
            entries[i].newer = freeList;
            freeList = &entries[i];
        }
    }
};

Pool& pool()
{
    static Pool* instance = new Pool; // never destroyed: lists may be cleared during exit
    return *instance;
}

} // namespace

const char* rkPropTypeName(u16 type)
{
    // Every code at or above RK_PT_CUSTOM maps to the single name "custom".
    if (type >= RK_PT_CUSTOM)
        return kTypes[RK_PT_CUSTOM].name;
    return kTypes[type].name;
}

u16 rkPropTypeCode(const char* name)
{
    if (!name)
        return RK_PT_UNDEFINED;
    // The search runs through "custom" as well, so that name maps back to RK_PT_CUSTOM; an unknown
    // or null name gives RK_PT_UNDEFINED.
    for (u16 code = 0; code <= RK_PT_CUSTOM; ++code)
        if (std::strcmp(kTypes[code].name, name) == 0)
            return code;
    return RK_PT_UNDEFINED;
}

// Handler types are stored as a pointer-sized value.
size_t rkPropTypeSize(u16 type) { return type >= RK_PT_CUSTOM ? kPointer : kTypes[type].size; }

bool rkPropInMode(u16 attr, int mode)
{
    switch (mode) {
    // Mode 0 takes entries with neither CONFIG nor THIRD, or any entry with SCENE_TOO; CONFIG |
    // SCENE_TOO is thus saved in modes 0 and 1. Unknown modes save nothing.
    case 0: return !(attr & (RK_PA_CONFIG | RK_PA_THIRD)) || (attr & RK_PA_SCENE_TOO);
    case 1: return attr & RK_PA_CONFIG;
    case 2: return attr & RK_PA_THIRD;
    default: return false;
    }
}

size_t RkProperty::valueSize() const
{
    // An embedded object's size comes from the runtime class of the object at p0, so a derived
    // object is copied at its full size. Otherwise the table size applies, which is 0 for class.
    if (type == RK_PT_CLASS && !isAccessor() && p0)
        return static_cast<RkObject*>(p0)->getClassInfo()->size();
    return rkPropTypeSize(type);
}

void* RkProperty::address() const
{
    if (!p0)
        return nullptr;
    if (isAccessor()) {
        // Embedded objects the owner keeps elsewhere (a growable array of them): the getter
        // gives the object's address.
        if (type != RK_PT_CLASS)
            return nullptr;
        RkObject* object = nullptr;
        if (!isArray())
            reinterpret_cast<Getter>(p0)(owner, &object);
        else if (p4 < count())
            reinterpret_cast<GetterAt>(p0)(owner, p4, &object);
        return object;
    }
    if (!isArray())
        return p0;
    if (p4 >= count())
        return nullptr;
    // Elements are packed at valueSize apart: a u32 array with p4 = 3 yields p0 + 12.
    return static_cast<u8*>(p0) + size_t(p4) * valueSize();
}

bool RkProperty::read(void* out, size_t size) const
{
    // The caller's buffer must match valueSize exactly; size 0 also refuses marker types, whose
    // size is 0.
    if (size == 0 || size != valueSize())
        return false;
    if (isAccessor()) {
        if (isArray()) {
            if (!p0 || p4 >= count())
                return false;
            reinterpret_cast<GetterAt>(p0)(owner, p4, out);
        } else {
            if (!p0)
                return false;
            reinterpret_cast<Getter>(p0)(owner, out);
        }
        return true;
    }
    void* at = address();
    if (!at)
        return false;
    if (type == RK_PT_STRING) // shared by reference: copy the handle, not its bytes
        *static_cast<RkString*>(out) = *static_cast<const RkString*>(at);
    else
        std::memcpy(out, at, size);
    return true;
}

bool RkProperty::write(const void* in, size_t size)
{
    if (size == 0 || size != valueSize())
        return false;
    if (isAccessor()) {
        // p2 holds the setter; without one the write is refused, and addAccessor marks such
        // entries read-only.
        if (!p2)
            return false;
        if (isArray()) {
            if (p4 >= count())
                return false;
            reinterpret_cast<SetterAt>(p2)(owner, p4, in);
        } else {
            reinterpret_cast<Setter>(p2)(owner, in);
        }
        return true;
    }
    void* at = address();
    if (!at)
        return false;
    if (type == RK_PT_STRING)
        *static_cast<RkString*>(at) = *static_cast<const RkString*>(in);
    else
        std::memcpy(at, in, size);
    return true;
}

u32 RkProperty::count() const
{
    if (!isArray())
        return 1;
    if (isAccessor())
        return p1 ? reinterpret_cast<Counter>(p1)(owner) : 0;
    return u32(p1);
}

bool RkProperty::resize(u32 newCount)
{
    if (!isArray())
        return false;
    if (isAccessor()) {
        if (!p3)
            return false;
        reinterpret_cast<Resizer>(p3)(owner, newCount);
        // A resizer reports nothing, so success is judged by counting again.
        return count() == newCount;
    }
    // A fixed array cannot grow past the storage it was published with.
    if (newCount > u32(p1))
        return false;
    p1 = newCount;
    return true;
}

bool RkProperty::activate()
{
    // An EVENT32 passes the value stored in p1 when it was added; other types, or a null function,
    // do nothing and return false.
    if (type == RK_PT_EVENT && p0) {
        reinterpret_cast<Event>(p0)(owner);
        return true;
    }
    if (type == RK_PT_EVENT32 && p0) {
        reinterpret_cast<Event32>(p0)(owner, u32(p1));
        return true;
    }
    return false;
}

RkProperty* RkPropertyList::append(const char* name, u16 type, u16 attr, RkObject* owner)
{
    Pool& p = pool();
    RkProperty* entry;
    {
        // Only the free-list pop is locked; once popped the entry belongs to this list alone.
        std::lock_guard<std::mutex> lock(p.lock);
        entry = p.freeList;
        if (entry) {
            p.freeList = entry->newer;
            ++p.inUse;
        }
    }
    if (!entry) {
        // Marks the list incomplete; the writer checks this flag and refuses to save the object.
        mOverflowed = true;
        return nullptr;
    }
    *entry = RkProperty{};
    entry->name = name;
    entry->type = type;
    entry->attr = attr;
    entry->owner = owner;
    // The list is doubly linked, oldest to newest, through older and newer; the pool reuses newer
    // as its free-list link.
    entry->older = mNewest;
    if (mNewest)
        mNewest->newer = entry;
    else
        mOldest = entry;
    mNewest = entry;
    ++mCount;
    return entry;
}

void RkPropertyList::clear()
{
    if (!mOldest)
        return;
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.lock);
    // All entries go back under one lock, and the list becomes empty and no longer overflowed.
    for (RkProperty* entry = mOldest; entry;) {
        RkProperty* following = entry->newer;
        entry->newer = p.freeList;
        p.freeList = entry;
        --p.inUse;
        entry = following;
    }
    mOldest = mNewest = nullptr;
    mCount = 0;
    mOverflowed = false;
}

u32 RkPropertyList::poolInUse()
{
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.lock);
    return p.inUse;
}

RkProperty* RkPropertyList::addMember(const char* name, u16 type, u16 attr, RkObject* owner, void* address)
{
    // Clearing both bits forces the plain-address path in address, read and write.
    RkProperty* entry = append(name, type, u16(attr & ~(RK_PA_ACCESSOR | RK_PA_ARRAY)), owner);
    if (entry)
        entry->p0 = address;
    return entry;
}

RkProperty* RkPropertyList::addArray(const char* name, u16 type, u16 attr, RkObject* owner, void* address, u32 count)
{
    RkProperty* entry = append(name, type, u16((attr | RK_PA_ARRAY) & ~RK_PA_ACCESSOR), owner);
    if (entry) {
        entry->p0 = address;
        entry->p1 = count;
    }
    return entry;
}

RkProperty* RkPropertyList::addAccessor(const char* name, u16 type, u16 attr, RkObject* owner, RkProperty::Getter get,
                                        RkProperty::Setter set)
{
    RkProperty* entry = append(name, type, u16((attr | RK_PA_ACCESSOR) & ~RK_PA_ARRAY), owner);
    if (entry) {
        entry->p0 = reinterpret_cast<void*>(get);
        entry->p2 = reinterpret_cast<void*>(set);
        if (!set)
            entry->attr |= RK_PA_READONLY;
    }
    return entry;
}

RkProperty* RkPropertyList::addAccessorArray(const char* name, u16 type, u16 attr, RkObject* owner,
                                             RkProperty::GetterAt get, RkProperty::Counter count,
                                             RkProperty::SetterAt set, RkProperty::Resizer resize)
{
    // Both bits are set, so count, read, write and resize go through the function pointers.
    RkProperty* entry = append(name, type, u16(attr | RK_PA_ACCESSOR | RK_PA_ARRAY), owner);
    if (entry) {
        entry->p0 = reinterpret_cast<void*>(get);
        entry->p1 = reinterpret_cast<uintptr_t>(count);
        entry->p2 = reinterpret_cast<void*>(set);
        entry->p3 = reinterpret_cast<void*>(resize);
    }
    return entry;
}

RkProperty* RkPropertyList::addGroup(const char* name, u16 attr)
{
    // Layout markers are no-save, so the object writer skips them.
    return append(name, RK_PT_GROUP, u16(attr | RK_PA_NOSAVE), nullptr);
}
RkProperty* RkPropertyList::addGroupEnd() { return append("", RK_PT_GROUPEND, RK_PA_NOSAVE, nullptr); }
RkProperty* RkPropertyList::addPageBegin(const char* name) { return append(name, RK_PT_PAGEBEGIN, RK_PA_NOSAVE, nullptr); }
RkProperty* RkPropertyList::addPageEnd() { return append("", RK_PT_PAGEEND, RK_PA_NOSAVE, nullptr); }

RkProperty* RkPropertyList::addEvent(const char* name, RkObject* owner, RkProperty::Event function)
{
    RkProperty* entry = append(name, RK_PT_EVENT, RK_PA_NOSAVE, owner);
    if (entry)
        entry->p0 = reinterpret_cast<void*>(function);
    return entry;
}

RkProperty* RkPropertyList::addEvent32(const char* name, RkObject* owner, RkProperty::Event32 function, u32 value)
{
    RkProperty* entry = append(name, RK_PT_EVENT32, RK_PA_NOSAVE, owner);
    if (entry) {
        entry->p0 = reinterpret_cast<void*>(function);
        entry->p1 = value;
    }
    return entry;
}

RkProperty* RkPropertyList::findEntry(const char* name) const
{
    if (!name)
        return nullptr;
    // The scan runs oldest first, so with duplicate names the earliest entry wins.
    for (RkProperty* entry = mOldest; entry; entry = entry->newer)
        if (entry->name && std::strcmp(entry->name, name) == 0)
            return entry;
    return nullptr;
}

RkProperty* RkPropertyList::findEntry(const char* name, u16 type) const
{
    if (!name)
        return nullptr;
    for (RkProperty* entry = mOldest; entry; entry = entry->newer)
        if (entry->type == type && entry->name && std::strcmp(entry->name, name) == 0)
            return entry;
    return nullptr;
}

RkProperty* RkPropertyList::entryAt(u32 index) const
{
    RkProperty* entry = mOldest;
    // An index past the end yields null.
    for (; entry && index > 0; --index)
        entry = entry->newer;
    return entry;
}

namespace {
// Slot i serves type code RK_PT_CUSTOM + i.
RkPropertyTypeHandler* gHandlers[16] = {};
std::mutex gHandlersLock;
} // namespace

u16 rkRegisterPropertyTypeHandler(RkPropertyTypeHandler* handler)
{
    std::lock_guard<std::mutex> lock(gHandlersLock);
    // The first free slot is taken. Registering one handler twice uses two slots, and 0 is
    // returned when all sixteen are full.
    for (u16 i = 0; i < 16; ++i) {
        if (!gHandlers[i]) {
            gHandlers[i] = handler;
            return u16(RK_PT_CUSTOM + i);
        }
    }
    return 0;
}

void rkUnregisterPropertyTypeHandler(RkPropertyTypeHandler* handler)
{
    std::lock_guard<std::mutex> lock(gHandlersLock);
    // Every slot holding the handler is cleared, so its type codes stop resolving.
    for (auto& slot : gHandlers)
        if (slot == handler)
            slot = nullptr;
}

RkPropertyTypeHandler* rkPropertyTypeHandler(u16 type)
{
    // Codes outside the sixteen handler codes are refused before the lock is taken.
    if (type < RK_PT_CUSTOM || type >= RK_PT_CUSTOM + 16)
        return nullptr;
    std::lock_guard<std::mutex> lock(gHandlersLock);
    return gHandlers[type - RK_PT_CUSTOM];
}

u16 rkResourcePropertyType()
{
    std::lock_guard<std::mutex> lock(gHandlersLock);
    for (u16 i = 0; i < 16; ++i)
        if (gHandlers[i] && std::strcmp(gHandlers[i]->typeName(), "resource") == 0)
            return u16(RK_PT_CUSTOM + i);
    // Without a handler named "resource", the bare custom code is returned.
    return RK_PT_CUSTOM;
}
