// What units, move lines, areas and their systems publish.
#include "foundation/property.h"
#include "scene/area.h"
#include "scene/area_system.h"
#include "scene/unit.h"
#include "scene/unit_system.h"

namespace {

// Casts the object an accessor was registered with back to its concrete type; each lambda below
// names the type whose `this` it was given.
template <class T> T& self(RkObject* o) { return *static_cast<T*>(o); }

// store and load copy one T through the property system's untyped buffer, so T must match the
// published type, such as bool for RK_PT_BOOL.
template <class T> void store(void* out, T value) { *static_cast<T*>(out) = value; }
template <class T> T load(const void* in) { return *static_cast<const T*>(in); }

} // namespace

void cUnit::addProperties(RkPropertyList& list)
{
    // Opened here and closed at addGroupEnd; subclasses that call this first get "Unit" as the
    // first entry of their list.
    list.addGroup("Unit");
    // Read-only and without a setter: the name is produced on each read, not saved.
    list.addAccessor("Name", RK_PT_CSTRING, RK_PA_READONLY | RK_PA_NOSAVE, this,
                     [](RkObject* o, void* out) { store(out, self<cUnit>(o).getName()); }, nullptr);
    list.addAccessor("mMoveLine", RK_PT_U32, RK_PA_READONLY, this,
                     [](RkObject* o, void* out) { store(out, self<cUnit>(o).moveLine()); }, nullptr);
    list.add("mRno", RK_PT_U32, &mRno, this, RK_PA_READONLY);
    list.addAccessor(
        "Move", RK_PT_BOOL, 0, this, [](RkObject* o, void* out) { store(out, self<cUnit>(o).isMoved()); },
        [](RkObject* o, const void* in) { self<cUnit>(o).setMoveFlag(load<bool>(in)); });
    list.addAccessor(
        "Trans", RK_PT_BOOL, 0, this,
        [](RkObject* o, void* out) {
            cUnit& u = self<cUnit>(o);
            // Reads true only when the unit is active, flagged and drawable. The setter writes the
            // flag alone, so writing true can still read back false.
            store(out, u.state() == cUnit::kActive && u.transFlag() && u.drawable());
        },
        [](RkObject* o, const void* in) { self<cUnit>(o).setTransFlag(load<bool>(in)); });
    list.addAccessor(
        "Fix", RK_PT_BOOL, 0, this, [](RkObject* o, void* out) { store(out, self<cUnit>(o).fix()); },
        [](RkObject* o, const void* in) { self<cUnit>(o).setFix(load<bool>(in)); });
    list.addAccessor(
        "mTransView", RK_PT_U32, 0, this, [](RkObject* o, void* out) { store(out, self<cUnit>(o).transView()); },
        [](RkObject* o, const void* in) { self<cUnit>(o).setTransView(load<u32>(in)); });
    list.addAccessor(
        "mTransMode", RK_PT_U32, 0, this, [](RkObject* o, void* out) { store(out, self<cUnit>(o).transMode()); },
        [](RkObject* o, const void* in) { self<cUnit>(o).setTransMode(load<u32>(in)); });
    list.add("mDeltaTime", RK_PT_F32, &mDeltaTime, this, RK_PA_READONLY);
    list.addGroupEnd();
}

void sUnit::MoveLine::addProperties(RkPropertyList& list)
{
    // The line's own fields are published directly; the name is read-only and not saved.
    list.add("mName", RK_PT_CSTRING, &mName, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("mParallel", RK_PT_BOOL, &mParallel, this);
    list.add("mPause", RK_PT_BOOL, &mPause, this);
    list.add("mTrans", RK_PT_BOOL, &mTrans, this);
    list.add("mDeltaTime", RK_PT_F32, &mDeltaTime, this);
    // Counted anew on every read through unitCount.
    list.addAccessor("UnitNum", RK_PT_U32, RK_PA_READONLY | RK_PA_NOSAVE, this,
                     [](RkObject* o, void* out) { store(out, self<MoveLine>(o).unitCount()); }, nullptr);
    // Units are listed for the tools; they are made by their owners, never from text.
    list.addAccessorArray(
        "Unit", RK_PT_CLASSREF, RK_PA_READONLY | RK_PA_NOSAVE | RK_PA_REFERENCE, this,
        [](RkObject* o, u32 i, void* out) { store<RkObject*>(out, self<MoveLine>(o).unitAt(i)); },
        [](RkObject* o) { return self<MoveLine>(o).unitCount(); }, nullptr, nullptr);
}

void sUnit::addProperties(RkPropertyList& list)
{
    // The move lines are embedded objects (RK_PT_CLASS), all kLineCount of them, published as one
    // array.
    list.addArray("mMoveLine", RK_PT_CLASS, 0, this, mMoveLine, kLineCount);
}

void cArea::addProperties(RkPropertyList& list)
{
    list.addGroup("Area");
    list.add("mInit", RK_PT_BOOL, &mInit, this, RK_PA_READONLY);
    list.add("mRno", RK_PT_U32, &mRno, this, RK_PA_READONLY);
    list.add("mAreaPt", RK_PT_S32, &mAreaPt, this, RK_PA_READONLY);
    list.addGroupEnd();
}

void sArea::addProperties(RkPropertyList& list)
{
    // Area pointers are listed as read-only references, kMaxAreas slots in all.
    list.addArray("mpArea", RK_PT_CLASSREF, RK_PA_READONLY | RK_PA_REFERENCE, this, mpArea, kMaxAreas);
    list.add("mAreaPt", RK_PT_U32, &mAreaPt, this, RK_PA_READONLY);
}
