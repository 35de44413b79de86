/*
 * Registers the layout head, the layout entry and a unit's entry copy with the object system, and
 * publishes the head and entry fields as typed properties under their own names. A unit's copy is
 * built from a layout entry with its working colour, position and size seeded from that entry.
 */
#include "ui/sprite_map.h"

#include "foundation/property.h"

// uSprMap is registered as derived from sprMap, so it takes the entry's published properties.
RK_REGISTER_CLASS(sprMapHead, RkObject)
RK_REGISTER_CLASS(sprMap, RkObject)
RK_REGISTER_CLASS(uSprMap, sprMap)

void sprMapHead::addProperties(RkPropertyList& list)
{
    list.add("version", RK_PT_U16, &version, this);
    list.add("sprListId", RK_PT_U8, &sprListId, this);
    list.add("sprNum", RK_PT_U32, &sprNum, this);
}

void sprMap::addProperties(RkPropertyList& list)
{
    list.add("isDisp", RK_PT_BOOL, &isDisp, this);
    list.add("sprStr", RK_PT_STRING, &sprStr, this);
    list.add("sprId", RK_PT_U16, &sprId, this);
    list.add("rot", RK_PT_U16, &rot, this);
    list.add("rotA", RK_PT_U16, &rotA, this);
    list.add("attrFlag", RK_PT_U32, &attrFlag, this);
    list.add("prio", RK_PT_U32, &prio, this);
    list.add("srcAlpha", RK_PT_U16, &srcAlpha, this);
    list.add("dstAlpha", RK_PT_U16, &dstAlpha, this);
    list.add("opAlpha", RK_PT_U16, &opAlpha, this);
    list.add("color", RK_PT_COLOR, &color, this);
    list.add("posNTSC", RK_PT_POINT, &posNTSC, this);
    list.add("scaleNTSC", RK_PT_SIZE, &scaleNTSC, this);
    list.add("posHDTV", RK_PT_POINT, &posHDTV, this);
    list.add("scaleHDTV", RK_PT_SIZE, &scaleHDTV, this);
}

uSprMap::uSprMap(const sprMap& entry) : sprMap(entry)
{
    // The constructor copies the published values, mRotation included, and then sets the working
    // values from colour, posHDTV and scaleHDTV. A unit that animates them starts from what the
    // layout gave.
    mWorkColor = color;
    mWorkPos[0] = posHDTV[0];
    mWorkPos[1] = posHDTV[1];
    mWorkScale[0] = scaleHDTV[0];
    mWorkScale[1] = scaleHDTV[1];
}
