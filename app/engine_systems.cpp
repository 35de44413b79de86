#include "app/engine_systems.h"

#include "foundation/property.h"

#include <cstdio>

#include "app/app_item.h"

RK_REGISTER_CLASS(sCamera, cSystem)
RK_REGISTER_CLASS(sToolBase, cSystem)
RK_REGISTER_CLASS(sTool, sToolBase)
RK_REGISTER_CLASS(sSkeletonTool, sTool)
RK_REGISTER_CLASS(sPrim, cSystem)
RK_REGISTER_ABSTRACT_CLASS(sEffectBase, cSystem)
RK_REGISTER_CLASS(sEffect, sEffectBase)
RK_REGISTER_CLASS(sEffectVFR, sEffectBase)
RK_REGISTER_CLASS(sCollision, cSystem)
RK_REGISTER_CLASS(sPathFinding, cSystem)
RK_REGISTER_CLASS(sLight, cSystem)
RK_REGISTER_CLASS(sCapture, cSystem)
RK_REGISTER_CLASS(sGpuParticle, cSystem)
RK_REGISTER_CLASS(sSoundN, cSystem)
RK_REGISTER_CLASS(sVibration, cSystem)
RK_REGISTER_CLASS(sBenchmark, cSystem)
RK_REGISTER_CLASS(sFont, cSystem)
RK_REGISTER_CLASS(sGame, cSystem)

bool sBenchmark::registerBenchmark(const char* name, const char* areaClassName, u32 frames)
{
    if (mCount == kMaxBenchmarks)
        return false;
    mEntries[mCount++] = {name ? name : "", areaClassName, frames};
    return true;
}

sEffectBase::sEffectBase()
{
    static const sApp::Item::Value kVolumes[] = {
        {"LOW", VOLUME_LOW}, {"MEDIUM", VOLUME_MEDIUM}, {"HIGH", VOLUME_HIGH}, {nullptr, 0}};
    if (sApp::Item* item = sApp::registerItem(sApp::Item::member("EffectVolume", RK_PT_S32, this, &mEffectVolume),
                                               sApp::Item::KIND_ENUM, sApp::Item::GROUP_GRAPHICS))
        item->setValues(kVolumes);
}

void sCamera::addProperties(RkPropertyList& list) { list.add("mBlankColor", RK_PT_COLOR, &mBlankColor, this); }
