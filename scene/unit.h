#pragma once
// The unit: any object that lives in the scene and is updated every frame from a move line of
// the unit system. Creation is immediate, `init` runs at the first move, and a kill takes two
// passes of the unit's line before the unit is deleted (see sUnit).
#include <atomic>

#include "foundation/object.h"

class cUnitHandle;

// What a render pass asks of the units it draws: the view being drawn (0 to 7) and a mask of
// draw modes. The render system hands units a derived context that also carries its recorder.
struct cDrawContext {
    u32 mView = 0;
    u32 mModeMask = 0;
};

class cUnit : public RkObject {
    RK_ABSTRACT_CLASS(cUnit)
    RK_ALLOCATE_FROM(RkCategory::Unit)

public:
    enum State : u32 {
        kDead = 0,          // off its line, about to be deleted
        kCreated = 1,       // waiting for its first move
        kActive = 2,
        kKillRequested = 3,
        kDying = 4,
    };

    // The flags word.
    static constexpr u32 kStateMask = 0x7;
    static constexpr u32 kLineShift = 3;
    static constexpr u32 kLineMask = 0x7Fu << kLineShift;
    static constexpr u32 kNoLine = 63;
    static constexpr u32 kMoveBit = 0x400;
    static constexpr u32 kTransBit = 0x800;
    static constexpr u32 kFixBit = 0x2000;
    static constexpr u32 kDrawableBit = 0x4000;
    static constexpr u32 kModeShift = 16;
    static constexpr u32 kViewShift = 24;

    cUnit();
    ~cUnit() override;
    cUnit(const cUnit&) = delete;
    cUnit& operator=(const cUnit&) = delete;

    // Created or active.
    bool isAlive() const override;
    // Once, at the first move.
    virtual void init() {}
    // Move pass A, B and C.
    virtual void move() {}
    virtual void moveB() {}
    virtual void moveC() {}
    // Issues the unit's drawing for a render pass.
    virtual void draw(cDrawContext&) {}
    // A bounding sphere (centre x, y, z, radius), or false when the unit has none.
    virtual bool getSphere(f32 (&)[4]) const { return false; }
    virtual const char* getName() const { return className(); }
    void addProperties(RkPropertyList& list) override;
    // Asks for the unit's end; ignored with Fix set or once killed. Classes that own sub-objects
    // release them here as well. Safe from any thread.
    virtual void kill();

    State state() const { return State(flags() & kStateMask); }
    // The move line the unit is on, or kNoLine.
    u32 moveLine() const { return (flags() & kLineMask) >> kLineShift; }
    // Moved and drawn only while active.
    bool isMoved() const { return state() == kActive && (flags() & kMoveBit); }
    bool isDrawn() const;
    // Drawn by a render pass with this context.
    bool drawsIn(const cDrawContext& context) const;

    bool moveFlag() const { return flags() & kMoveBit; }
    void setMoveFlag(bool on) { setBits(kMoveBit, on); }
    bool transFlag() const { return flags() & kTransBit; }
    void setTransFlag(bool on) { setBits(kTransBit, on); }
    bool fix() const { return flags() & kFixBit; }
    void setFix(bool on) { setBits(kFixBit, on); }
    bool drawable() const { return flags() & kDrawableBit; }
    void setDrawable(bool on) { setBits(kDrawableBit, on); }
    u32 transMode() const { return (flags() >> kModeShift) & 0xFF; }
    void setTransMode(u32 modes) { setField(0xFFu << kModeShift, (modes & 0xFF) << kModeShift); }
    u32 transView() const { return flags() >> kViewShift; }
    void setTransView(u32 views) { setField(0xFFu << kViewShift, (views & 0xFF) << kViewShift); }
    u32 flags() const { return mFlags.load(std::memory_order_relaxed); }

    // A reference that reads null once this unit is deleted; the only safe way to keep a unit.
    cUnitHandle handle() const;

    // Published members.
    f32 mDeltaTime = 1.0f; // this frame's time step, written by the line before each move
    u32 mRno = 0;          // step of the unit's own state machine; the unit system never uses it

private:
    friend class sUnit;
    friend class cUnitHandle;
    friend class MoveLineWalk;

    void setBits(u32 bits, bool on);
    void setField(u32 mask, u32 value);
    void setState(State state) { setField(kStateMask, state); }
    // False when the state was no longer `from` (a kill came first).
    bool changeState(State from, State to);
    void setLine(u32 line) { setField(kLineMask, line << kLineShift); }

    // Atomic: a unit on a parallel line may be killed from another unit's job while it moves.
    std::atomic<u32> mFlags;
    cUnit* mpNext = nullptr;
    cUnit* mpPrev = nullptr;
    u32 mHandleSlot = 0;
    u32 mHandleGeneration = 0;
};
