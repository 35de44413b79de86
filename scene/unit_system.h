#pragma once
// The unit system: 32 ordered move lines ("Line0" to "Line31"). Each frame the lines are moved
// in ascending order and each line moves its units in insertion order, optionally spreading
// one line's units over the job threads. A killed unit is skipped for one pass of its line and
// deleted in the pass after, so no unit meets a freed unit in the frame of the kill; holders
// that keep a unit across frames use cUnitHandle.
#include "foundation/system.h"
#include "scene/unit.h"

class MoveLineWalk;

class sUnit : public cSystem {
    RK_CLASS(sUnit)

public:
    static constexpr u32 kLineCount = 32;
    static inline sUnit* sInstance = nullptr;

    class MoveLine : public RkObject {
        RK_CLASS(MoveLine)

    public:
        // Its number in sUnit, or cUnit::kNoLine before sUnit numbers it.
        u32 number() const { return mNumber; }
        cUnit* first() const { return mpFirst; }
        cUnit* last() const { return mpLast; }
        u32 unitCount() const;
        // The index-th unit in line order, or null.
        cUnit* unitAt(u32 index) const;
        void addProperties(RkPropertyList& list) override;

        // Published members.
        const char* mName = "";
        bool mParallel = true;  // units move as jobs on the job threads
        bool mPause = false;    // units keep their state and are not moved
        bool mTrans = true;     // units are drawn
        f32 mDeltaTime = 1.0f;  // time scale of the line

    private:
        friend class sUnit;
        friend class MoveLineWalk;
        u32 mNumber = cUnit::kNoLine;
        cUnit* mpFirst = nullptr;
        cUnit* mpLast = nullptr;
        MoveLineWalk* mpWalks = nullptr; // walks in progress, newest first
    };

    sUnit();
    void addProperties(RkPropertyList& list) override;
    ~sUnit() override; // deletes the units still on lines

    // Deletes every unit on every line at once (no kill protocol).
    void cleanup() override;
    // Move pass A over all lines, when the main system lets units move this frame.
    void move() override;
    // The main loop's second step: move pass C over all lines.
    void move2() { moveAllC(); }

    // Move pass A of one line: states advance (init, kill, deletion), then active units move.
    virtual void moveLine(u32 line);
    // Move pass C of one line, always on this thread.
    virtual void moveLineC(u32 line);
    virtual void moveAllC();
    virtual const char* lineName(u32 line) const;
    // Draws, line by line, every unit that takes part in the context's view and modes.
    virtual void drawAll(cDrawContext& context);
    // Move pass B of one line; nothing in the engine calls it.
    virtual void moveLineB(u32 line);

    // Appends `unit` to line `line`. False for a null unit, a line out of range or a unit that
    // is already on a line (remove it first to move it).
    bool addUnit(cUnit* unit, u32 line);
    // Takes `unit` off its line; false when it was on none.
    bool removeUnit(cUnit* unit);
    // `kill` on every unit of line 8, or of every line.
    void killLine8() { killLine(8); }
    void killAll();
    void killLine(u32 line);

    // Published member.
    MoveLine mMoveLine[kLineCount];

private:
    // True when units move in this frame: the main loop is not paused, or it runs a skipped frame.
    static bool unitsMoveNow();
    // The line when a pass may move it now: units move this frame, and the line exists, is
    // not paused and is not empty.
    MoveLine* lineToMove(u32 number);

    RkSystemPointer<sUnit> mGlobal{this};
};
