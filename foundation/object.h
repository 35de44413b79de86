#pragma once
// The run-time class registry and the common base object.
//
// Every registered class carries one static RkClassInfo record. In the header:
//     class uFoo : public cUnit { RK_CLASS(uFoo) ... };          // concrete
//     class cBar : public RkObject { RK_ABSTRACT_CLASS(cBar) ... }; // never created by name
// and once in a .cpp file:
//     RK_REGISTER_CLASS(uFoo, cUnit)
//     RK_REGISTER_ABSTRACT_CLASS(cBar, RkObject)
// Registration runs during static initialisation, before main().
#include <new>

#include "foundation/category.h"
#include "foundation/types.h"

class RkObject;
class RkPropertyList;

enum : u8 {
    RK_CLASS_ABSTRACT = 0x01, // never created by name or enumeration
    RK_CLASS_HIDDEN = 0x02,   // left out of selection lists, still creatable
};

class RkClassInfo {
public:
    using Factory = RkObject* (*)();

    constexpr RkClassInfo() = default;
    RkClassInfo(const RkClassInfo&) = delete;
    RkClassInfo& operator=(const RkClassInfo&) = delete;

    // A new instance from the class's category, or null (abstract class, no memory).
    RkObject* newInstance() const { return mFactory ? mFactory() : nullptr; }

    const char* name() const { return mName; }
    RkClassInfo* next() const { return mNext; }
    RkClassInfo* child() const { return mChild; }
    RkClassInfo* parent() const { return mParent; }
    RkClassInfo* hashNext() const { return mHashNext; }
    u32 size() const { return mSizeAttr & 0xFFFFFF; }
    u8 attr() const { return u8(mSizeAttr >> 24); }
    u32 id() const { return mId; }
    bool isAbstract() const { return attr() & RK_CLASS_ABSTRACT; }
    bool isHidden() const { return attr() & RK_CLASS_HIDDEN; }
    bool isKindOf(const RkClassInfo* target) const;

    // Fills `record` and links it under `parent` (the root when null) and into its hash bucket.
    // A second record with an id already taken stops the program: ids are what data files store.
    static RkClassInfo& registerClass(RkClassInfo& record, const char* name, RkClassInfo* parent,
                                      size_t size, u8 attr, Factory factory);
    static RkClassInfo* findClassById(u32 id);
    static RkClassInfo* findClassByName(const RkClassInfo* start, const char* name);
    static RkClassInfo* findClassByName(const char* name) { return findClassByName(root(), name); }
    static RkObject* createByName(const char* name);
    static void sortClassTree(RkClassInfo* record);
    static RkClassInfo* root();
    // The class id of a name: the engine CRC masked to 31 bits.
    static u32 classIdOf(const char* name);

private:
    friend struct RkClassRegistryAccess;
    const char* mName = nullptr;
    RkClassInfo* mNext = nullptr;
    RkClassInfo* mChild = nullptr;
    RkClassInfo* mParent = nullptr;
    RkClassInfo* mHashNext = nullptr;
    u32 mSizeAttr = 0;
    u32 mId = 0;
    Factory mFactory = nullptr;
};

// Class-specific operator new/delete for a family: allocation goes to the family's category,
// release goes back to whichever allocator holds the block.
#define RK_ALLOCATE_FROM(category)                                                                 \
public:                                                                                            \
    static RkCategory classCategory() { return category; }                                         \
    static void* operator new(std::size_t size) noexcept { return rkCategoryAlloc(category, size); } \
    static void* operator new(std::size_t size, std::align_val_t align) noexcept                   \
    {                                                                                              \
        return rkCategoryAlloc(category, size, std::size_t(align));                                \
    }                                                                                              \
    static void* operator new(std::size_t, void* where) noexcept { return where; }                 \
    static void operator delete(void* p) noexcept { rkFreeAnywhere(p); }                           \
    static void operator delete(void* p, std::align_val_t) noexcept { rkFreeAnywhere(p); }         \
    static void operator delete(void*, void*) noexcept {}

#define RK_ABSTRACT_CLASS(T)                                                                       \
public:                                                                                            \
    static RkClassInfo sClassInfo;                                                                 \
    RkClassInfo* getClassInfo() const override { return &sClassInfo; }

#define RK_CLASS(T)                                                                                \
    RK_ABSTRACT_CLASS(T)                                                                           \
    static RkObject* classNewInstance() { return new T(); }

#define RK_REGISTER_RECORD(T, parentRecord, attr, factory)                                         \
    constinit RkClassInfo T::sClassInfo{};                                                         \
    namespace {                                                                                    \
    [[maybe_unused]] const RkClassInfo& RK_CONCAT(rkRegistered_, __LINE__) =                       \
        RkClassInfo::registerClass(T::sClassInfo, #T, parentRecord, sizeof(T), attr, factory);     \
    }

#define RK_REGISTER_CLASS(T, Parent) RK_REGISTER_RECORD(T, &Parent::sClassInfo, 0, &T::classNewInstance)
#define RK_REGISTER_CLASS_ATTR(T, Parent, attr)                                                    \
    RK_REGISTER_RECORD(T, &Parent::sClassInfo, attr, &T::classNewInstance)
#define RK_REGISTER_ABSTRACT_CLASS(T, Parent)                                                      \
    RK_REGISTER_RECORD(T, &Parent::sClassInfo, RK_CLASS_ABSTRACT, nullptr)

class RkObject {
    RK_ALLOCATE_FROM(RkCategory::Global)

public:
    static RkClassInfo sClassInfo;
    static RkObject* classNewInstance() { return new RkObject(); }

    RkObject() = default;
    virtual ~RkObject() = default;
    virtual bool isAlive() const { return true; }
    // Appends the class's reflected members.
    virtual void addProperties(RkPropertyList& list);
    // The most derived class of the object.
    virtual RkClassInfo* getClassInfo() const { return &sClassInfo; }

    const char* className() const { return getClassInfo()->name(); }
    bool isKindOf(const RkClassInfo* target) const { return getClassInfo()->isKindOf(target); }
    template <class T> bool isKindOf() const { return isKindOf(&T::sClassInfo); }
};

// Null when `object` is null or not of class T or a descendant.
template <class T> T* rkCast(RkObject* object)
{
    return object && object->isKindOf<T>() ? static_cast<T*>(object) : nullptr;
}
