#pragma once
// The base of every 2D screen unit: one sprite layout (rSprLayout), the sprite animation and
// texture it draws from (cSprAnm), and the unit's own copy of the layout's entries, which it
// turns each frame and may change (subclasses move, hide and recolour entries of their copy).
//
// Drawing: every visible entry of the copy, in order, is placed on the output by the reference
// screen rules (ui/reference_screen.h) and drawn as its sprite's pieces through the primitive
// batcher in the SCREEN pass. An entry of priority p (0 to 63; larger ones draw as 63) draws over
// those of lower priority; equal ones draw in order. Its quads record at recorder priority
// (p x 64 + 63) << 8, so text drawn at a priority above 0xFFF00 lies over the whole layout.
#include "scene/unit.h"
#include "ui/sprite_map.h"

class cSprAnm;
class cTrans;
class rSprLayout;

// The layouts this program's screens use, chosen by number: the sprite animation, texture and
// layout paths of each (no extensions). Number 0 is no layout.
struct SprLayoutPaths {
    const char* name;
    const char* animation;
    const char* texture;
    const char* layout;
};
constexpr u32 kSprLayoutCount = 5;
// Null for a number past the table.
const SprLayoutPaths* sprLayoutPaths(u32 number);

class uSprLayout : public cUnit {
    RK_ABSTRACT_CLASS(uSprLayout)

public:
    static constexpr u32 kMaxPriority = 63;

    uSprLayout();
    ~uSprLayout() override;

    // Rebuilds the unit's copy of the entries from the layout.
    virtual void reload();
    // Before the entries are drawn; false draws nothing this time.
    virtual bool beginDraw(cTrans&) { return true; }
    // After the entries: subclasses draw their own elements here.
    virtual void endDraw(cTrans&) {}
    // Once, in the first frame that has a layout.
    virtual void firstFrame() {}
    // Every later frame: turns the entries that turn.
    virtual void stepFrame();

    void move() override;
    void draw(cDrawContext& context) override;
    void addProperties(RkPropertyList& list) override;

    // Lets go of the current layout and takes a row of the table; false (no layout) when the
    // texture, the animation or the layout is missing or does not load, or for number 0.
    bool selectLayout(u32 number);
    bool selectLayout(const SprLayoutPaths& paths);
    // The first entry of the copy with this name; null when there is none.
    uSprMap* findEntry(const char* name);
    // The rectangle (left, top, right, bottom) an entry's sprite covers around its position,
    // in reference pixels at the entry's size (for hit tests); false when it has no pieces.
    bool spriteRect(const uSprMap& entry, f32 (&rect)[4]) const;
    // Draws one entry (skipped when hidden or of size 0) into the recorder; keeps the screen
    // rectangle it was drawn at in posNTSC and scaleNTSC.
    void drawEntry(uSprMap& entry, cTrans& trans);

    bool hasLayout() const { return mpResource != nullptr; }
    u32 entryCount() const { return mDataNum; }
    uSprMap* entries() { return mpData; }
    cSprAnm* sprAnm() const { return mpSprAnm; }

    rSprLayout* mpResource = nullptr; // one reference
    uSprMap* mpData = nullptr;        // mDataNum entries, from the "Unit" category
    u32 mDataNum = 0;
    cSprAnm* mpSprAnm = nullptr;      // owned
    u32 mInitStep = 0;                // 1 once the first frame with a layout has run

private:
    void releaseLayout();
    void freeEntries();
};
