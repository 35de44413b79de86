#pragma once
// Base of the system singletons. Each system is reached through one global pointer that its
// constructor sets and its destructor clears.
#include <mutex>

#include "foundation/object.h"

class cSystem : public RkObject {
    RK_ABSTRACT_CLASS(cSystem)
    RK_ALLOCATE_FROM(RkCategory::System)

public:
    ~cSystem() override = default;

    // Back to the empty state (the unit system deletes every unit, and so on).
    virtual void cleanup() {}
    // Per-frame work.
    virtual void move() {}
    // Appends the system's entries to the tool menu.
    virtual void addMenuProperties(RkPropertyList& list);

    // Systems lock only when they always must or while a job dispatch runs on several threads;
    // the rest of the time all system code runs on the main thread.
    class Lock {
    public:
        explicit Lock(cSystem& system);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        cSystem& mSystem;
        bool mLocked;
    };

    bool mAlwaysLock = false;

protected:
    cSystem() = default;

private:
    std::recursive_mutex mLock; // re-entrant: system code nests its own calls
};

// Sets a system's global pointer for the lifetime of the system.
template <class T> class RkSystemPointer {
public:
    explicit RkSystemPointer(T* self) : mSelf(self) { T::sInstance = self; }
    ~RkSystemPointer()
    {
        if (T::sInstance == mSelf) // a second instance going away leaves the first one reachable
            T::sInstance = nullptr;
    }
    RkSystemPointer(const RkSystemPointer&) = delete;
    RkSystemPointer& operator=(const RkSystemPointer&) = delete;

private:
    T* mSelf;
};

// The body every system singleton shares: its class record and its global pointer, `T::sInstance`.
#define QT_SYSTEM_BODY(T)                                                                          \
    RK_CLASS(T)                                                                                    \
public:                                                                                            \
    static inline T* sInstance = nullptr;                                                          \
                                                                                                   \
private:                                                                                           \
    RkSystemPointer<T> mGlobal{this};                                                              \
                                                                                                   \
public:
