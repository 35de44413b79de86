/*
 * Implements the unit's lifetime and its flags word. The constructor takes a handle slot, and the
 * destructor unlinks the unit from any line and gives the slot back. Every state or bit change is
 * an atomic read-modify-write on mFlags, so a kill from another thread is never overwritten.
 */
#include "scene/unit.h"

#include "scene/unit_handle.h"
#include "scene/unit_system.h"

RK_REGISTER_ABSTRACT_CLASS(cUnit, RkObject)

cUnit::cUnit()
    : mFlags(kCreated | (kNoLine << kLineShift) | kMoveBit | kTransBit | kDrawableBit | (0x0Fu << kViewShift))
{
    // A new unit starts Created, on no line, with its move, trans and drawable bits set, and in
    // views 0 to 3.
    cUnitSlots::acquire(this, mHandleSlot, mHandleGeneration);
}

cUnit::~cUnit()
{
    // A unit deleted by its creator while still on a line would leave the line pointing at
    // freed memory.
    if (moveLine() != kNoLine && sUnit::sInstance)
        sUnit::sInstance->removeUnit(this);
    // Releasing the slot advances its generation, so every handle to this unit reads null from
    // here on.
    cUnitSlots::release(mHandleSlot);
}

bool cUnit::isAlive() const
{
    State s = state();
    return s == kCreated || s == kActive;
}

bool cUnit::isDrawn() const
{
    constexpr u32 bits = kTransBit | kDrawableBit;
    return state() == kActive && (flags() & bits) == bits;
}

bool cUnit::drawsIn(const cDrawContext& context) const
{
    // With transView 0x0F and mView 2, bit 2 is set and the unit draws if its modes overlap the
    // mask; an mView of 8 or more is refused because the view byte has only eight bits.
    return isDrawn() && context.mView < 8 && (transView() >> context.mView & 1) &&
           (transMode() & context.mModeMask) != 0;
}

void cUnit::kill()
{
    u32 old = flags();
    for (;;) {
        State s = State(old & kStateMask);
        if ((old & kFixBit) || (s != kCreated && s != kActive))
            return;
        if (mFlags.compare_exchange_weak(old, (old & ~kStateMask) | kKillRequested, std::memory_order_relaxed))
            return;
    }
}

bool cUnit::changeState(State from, State to)
{
    u32 old = flags();
    while ((old & kStateMask) == from)
        if (mFlags.compare_exchange_weak(old, (old & ~kStateMask) | to, std::memory_order_relaxed))
            return true;
    return false;
}

cUnitHandle cUnit::handle() const { return cUnitHandle(this); }

void cUnit::setBits(u32 bits, bool on)
{
    if (on)
        mFlags.fetch_or(bits, std::memory_order_relaxed);
    else
        mFlags.fetch_and(~bits, std::memory_order_relaxed);
}

void cUnit::setField(u32 mask, u32 value)
{
    u32 old = flags();
    while (!mFlags.compare_exchange_weak(old, (old & ~mask) | (value & mask), std::memory_order_relaxed)) {
    }
}
