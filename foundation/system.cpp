/*
 * Locks a system's recursive mutex only when the system always locks or parallel systems are
 * running, and unlocks only what it locked.
 */
#include "foundation/system.h"

RK_REGISTER_ABSTRACT_CLASS(cSystem, RkObject)

void cSystem::addMenuProperties(RkPropertyList&) {}

cSystem::Lock::Lock(cSystem& system) : mSystem(system)
{
    mLocked = system.mAlwaysLock || gRkParallelSystems.load(std::memory_order_acquire);
    if (mLocked)
        system.mLock.lock();
}

cSystem::Lock::~Lock()
{
    if (mLocked)
        mSystem.mLock.unlock();
}
