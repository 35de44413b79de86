#pragma once
// Reflected members: every class lists its members (name, type, attributes, where the value
// lives) so editors, the settings catalogue and the XML text form work without per-class code.
#include <type_traits>
#include <vector>

#include "foundation/object.h"

enum RkPropType : u16 {
    RK_PT_UNDEFINED, RK_PT_CLASS, RK_PT_CLASSREF, RK_PT_BOOL, RK_PT_U8, RK_PT_U16, RK_PT_U32, RK_PT_U64,
    RK_PT_S8, RK_PT_S16, RK_PT_S32, RK_PT_S64, RK_PT_F32, RK_PT_F64, RK_PT_STRING, RK_PT_COLOR, RK_PT_POINT,
    RK_PT_SIZE, RK_PT_RECT, RK_PT_MATRIX44, RK_PT_VECTOR3, RK_PT_VECTOR4, RK_PT_QUATERNION, RK_PT_PROPERTY,
    RK_PT_EVENT, RK_PT_GROUP, RK_PT_PAGEBEGIN, RK_PT_PAGEEND, RK_PT_EVENT32, RK_PT_ARRAY, RK_PT_PROPERTYLIST,
    RK_PT_GROUPEND, RK_PT_CSTRING, RK_PT_TIME, RK_PT_FLOAT2, RK_PT_FLOAT3, RK_PT_FLOAT4, RK_PT_FLOAT3X3,
    RK_PT_FLOAT4X3, RK_PT_FLOAT4X4, RK_PT_EASECURVE, RK_PT_LINE, RK_PT_LINESEGMENT, RK_PT_RAY, RK_PT_PLANE,
    RK_PT_SPHERE, RK_PT_CAPSULE, RK_PT_AABB, RK_PT_OBB, RK_PT_CYLINDER, RK_PT_TRIANGLE, RK_PT_CONE, RK_PT_TORUS,
    RK_PT_ELLIPSOID, RK_PT_RANGE, RK_PT_RANGEF, RK_PT_RANGEU16, RK_PT_HERMITECURVE, RK_PT_CUSTOM,
    RK_PT_BUILTIN_COUNT = RK_PT_CUSTOM, // codes from here on belong to registered type handlers
};

enum : u16 {
    RK_PA_READONLY = 0x0001,
    RK_PA_NOSAVE = 0x0002,
    RK_PA_DISPLAY = 0x0004,
    RK_PA_REFERENCE = 0x0010, // "class"/"classref" written as type and id only
    RK_PA_ARRAY = 0x0020,
    RK_PA_ACCESSOR = 0x0080,
    RK_PA_CONFIG = 0x0100,    // configuration set (mode 1)
    RK_PA_THIRD = 0x0200,     // third set (mode 2)
    RK_PA_SCENE_TOO = 0x0400, // also in the scene set
};

// Name of a type code ("u32", "classref", ...); "undefined" for unknown codes.
const char* rkPropTypeName(u16 type);
// The code of a type name; 0 for unknown names.
u16 rkPropTypeCode(const char* name);
// Bytes of a value of the type in memory on this machine (pointers are 8 bytes); 0 for markers.
size_t rkPropTypeSize(u16 type);
// Whether an entry with these attributes takes part in a walk of mode 0 (scene), 1 (config), 2.
bool rkPropInMode(u16 attr, int mode);

class RkProperty {
public:
    // Accessor shapes. The owner is passed back as it was registered.
    using Getter = void (*)(RkObject* owner, void* out);
    using Setter = void (*)(RkObject* owner, const void* in);
    using GetterAt = void (*)(RkObject* owner, u32 index, void* out);
    using SetterAt = void (*)(RkObject* owner, u32 index, const void* in);
    using Counter = u32 (*)(RkObject* owner);
    using Resizer = void (*)(RkObject* owner, u32 count);
    using Event = void (*)(RkObject* owner);
    using Event32 = void (*)(RkObject* owner, u32 value);

    const char* name = nullptr;
    u16 type = RK_PT_UNDEFINED;
    u16 attr = 0;
    RkObject* owner = nullptr;
    void* p0 = nullptr;  // member address, or the getter
    uintptr_t p1 = 0;    // fixed array count, counter function, or event value
    void* p2 = nullptr;  // setter
    void* p3 = nullptr;  // array resizer
    u32 p4 = 0;          // element index of the next access
    RkProperty* newer = nullptr;
    RkProperty* older = nullptr;

    bool isArray() const { return attr & RK_PA_ARRAY; }
    bool isAccessor() const { return attr & RK_PA_ACCESSOR; }
    // Bytes of one value (for an array, of one element).
    size_t valueSize() const;

    // Copies the value (for arrays, element p4) into `out`; `size` must be the value size, so a
    // member found by name but of another type is never read or written with the wrong size.
    bool read(void* out, size_t size) const;
    bool write(const void* in, size_t size);
    // Where the value lives for direct entries (element p4 for arrays); for accessor entries of
    // embedded objects ("class"), the object the getter gives; null for other accessors.
    void* address() const;

    template <class T> bool get(T& out) const { return read(&out, sizeof(T)); }
    template <class T> bool set(const T& in) { return write(&in, sizeof(T)); }

    u32 count() const;
    bool resize(u32 count);
    // Runs an "event" or "event32" entry.
    bool activate();
};

class RkPropertyList {
public:
    static constexpr u32 kPoolSize = 8192;

    RkPropertyList() = default;
    ~RkPropertyList() { clear(); }
    RkPropertyList(const RkPropertyList&) = delete;
    RkPropertyList& operator=(const RkPropertyList&) = delete;

    // Returns every entry to the pool.
    void clear();
    // True when an entry could not be had from the pool: the list is incomplete.
    bool overflowed() const { return mOverflowed; }

    RkProperty* addMember(const char* name, u16 type, u16 attr, RkObject* owner, void* address);
    RkProperty* addArray(const char* name, u16 type, u16 attr, RkObject* owner, void* address, u32 count);
    RkProperty* addAccessor(const char* name, u16 type, u16 attr, RkObject* owner, RkProperty::Getter get,
                            RkProperty::Setter set);
    RkProperty* addAccessorArray(const char* name, u16 type, u16 attr, RkObject* owner, RkProperty::GetterAt get,
                                 RkProperty::Counter count, RkProperty::SetterAt set, RkProperty::Resizer resize);
    RkProperty* addGroup(const char* name, u16 attr = RK_PA_NOSAVE | RK_PA_DISPLAY);
    RkProperty* addGroupEnd();
    RkProperty* addPageBegin(const char* name);
    RkProperty* addPageEnd();
    RkProperty* addEvent(const char* name, RkObject* owner, RkProperty::Event function);
    RkProperty* addEvent32(const char* name, RkObject* owner, RkProperty::Event32 function, u32 value);

    // Members published by address, typed so the code matches the member.
    template <class T> RkProperty* add(const char* name, u16 type, T* member, RkObject* owner, u16 attr = 0)
    {
        return addMember(name, type, attr, owner, const_cast<std::remove_const_t<T>*>(member));
    }

    // A pointer member: the reader only ever stores an object of class T (or a descendant) in it.
    template <class T> RkProperty* addRef(const char* name, T** member, RkObject* owner, u16 attr = 0)
    {
        RkProperty* entry = addMember(name, RK_PT_CLASSREF, attr, owner, member);
        if (entry)
            entry->p3 = &T::sClassInfo;
        return entry;
    }
    // An embedded object member.
    template <class T> RkProperty* addObject(const char* name, T* member, RkObject* owner, u16 attr = 0)
    {
        return addMember(name, RK_PT_CLASS, attr, owner, static_cast<RkObject*>(member));
    }
    // A growable array of embedded objects its owner keeps: `at` gives element i's address (as
    // an RkObject*), `count` their number, `resize` makes it n (an owner that refuses leaves the
    // count as it was, and readers then fail).
    RkProperty* addObjectArray(const char* name, u16 attr, RkObject* owner, RkProperty::GetterAt at,
                               RkProperty::Counter count, RkProperty::Resizer resize)
    {
        return addAccessorArray(name, RK_PT_CLASS, attr, owner, at, count, nullptr, resize);
    }
    // The same over a std::vector member of the owner (`Member` points to it) that holds at most
    // `Max` objects.
    template <auto Member, u32 Max, class Owner> RkProperty* addObjectVector(const char* name, u16 attr, Owner* owner)
    {
        return addObjectArray(
            name, attr, owner,
            [](RkObject* o, u32 i, void* out) { *static_cast<RkObject**>(out) = &(static_cast<Owner*>(o)->*Member)[i]; },
            [](RkObject* o) { return u32((static_cast<Owner*>(o)->*Member).size()); },
            [](RkObject* o, u32 n) {
                if (n <= Max)
                    (static_cast<Owner*>(o)->*Member).resize(n);
            });
    }

    // Walking order is the order of adding.
    RkProperty* first() const { return mOldest; }
    static RkProperty* next(const RkProperty* entry) { return entry->newer; }
    RkProperty* findEntry(const char* name) const;
    RkProperty* findEntry(const char* name, u16 type) const;
    RkProperty* entryAt(u32 index) const;
    u32 size() const { return mCount; }

    // How many pool entries are in use, for tests and the tools.
    static u32 poolInUse();

private:
    RkProperty* append(const char* name, u16 type, u16 attr, RkObject* owner);

    RkProperty* mNewest = nullptr;
    RkProperty* mOldest = nullptr;
    u32 mCount = 0;
    bool mOverflowed = false;
};

struct RkTextPair;

// Serves property types from code RK_PT_CUSTOM on (the resource manager registers the only one,
// "resource"). The text form is "ctype" = typeName(), then the handler's own pairs.
class RkPropertyTypeHandler {
public:
    virtual ~RkPropertyTypeHandler() = default;
    virtual const char* typeName() const = 0;
    virtual void writeAttributes(const RkProperty& entry, std::vector<RkTextPair>& out) = 0;
    // `values` are the attribute texts after "ctype", in the order writeAttributes gives them.
    virtual bool readAttributes(RkProperty& entry, const char* const* values, size_t count) = 0;
};

// The code the handler serves, or 0 when all 16 places are taken.
u16 rkRegisterPropertyTypeHandler(RkPropertyTypeHandler* handler);
void rkUnregisterPropertyTypeHandler(RkPropertyTypeHandler* handler);
RkPropertyTypeHandler* rkPropertyTypeHandler(u16 type);
// The code resource references use: that of the handler named "resource", else RK_PT_CUSTOM.
u16 rkResourcePropertyType();

// Accessor adapters from member functions:
//   list.addAccessor("mFrameWait", RK_PT_BOOL, 0, this, rkGetter<&sMain::frameWait>,
//                    rkSetter<&sMain::setFrameWait>);
template <class Method> struct RkMemberTraits;
template <class C, class R> struct RkMemberTraits<R (C::*)() const> {
    using Class = C;
    using Value = std::decay_t<R>;
};
template <class C, class A> struct RkMemberTraits<void (C::*)(A)> {
    using Class = C;
    using Value = std::decay_t<A>;
};
template <auto Method> void rkGetter(RkObject* owner, void* out)
{
    using T = RkMemberTraits<decltype(Method)>;
    *static_cast<typename T::Value*>(out) = (static_cast<typename T::Class*>(owner)->*Method)();
}
template <auto Method> void rkSetter(RkObject* owner, const void* in)
{
    using T = RkMemberTraits<decltype(Method)>;
    (static_cast<typename T::Class*>(owner)->*Method)(*static_cast<const typename T::Value*>(in));
}
