#pragma once
// An area: one state of the application (the title, a menu, the running demo). Each area class
// names the area class it nests under; the area system keeps the live areas as a path down
// that tree and changes it only through jumps.
#include <mutex>

#include "foundation/object.h"

class cArea : public RkObject {
    RK_ABSTRACT_CLASS(cArea)
    RK_ALLOCATE_FROM(RkCategory::Area)

public:
    cArea() = default;
    ~cArea() override = default;
    cArea(const cArea&) = delete;
    cArea& operator=(const cArea&) = delete;

    // May `init` run now? Polled every frame until true (an area waiting for its loading).
    virtual bool isReady() { return true; }
    void addProperties(RkPropertyList& list) override;
    // Once, the first frame `isReady` is true.
    virtual void init() {}
    // Every frame after `init`.
    virtual void move() {}
    // Right before the area is deleted by a jump, a reload or the clean-up.
    virtual void exit() {}
    // The class record of the area this one nests under; the cArea record is the top.
    virtual RkClassInfo* getParentArea() const { return &sClassInfo; }
    // The area's name in the tree; it must outlive the area (static text).
    virtual const char* getAreaName() const { return className(); }
    // True once the scene the area shows has run out or was stopped while the area is still up
    // (a timeline played to its end, a demo stopped by the user): a benchmark run of the area
    // measures nothing after that.
    virtual bool sceneEnded() const { return false; }

    // Published members.
    u32 mRno = 0;      // step of the area's own state machine; the area system never uses it
    bool mInit = false; // set once `init` has run
    s32 mAreaPt = 0;    // index in the area stack, 0 at the bottom

protected:
    std::recursive_mutex mLock; // for subclasses
};
