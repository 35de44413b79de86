/*
 * Registers the minor systems' class hierarchy and gives the effect systems their EffectVolume
 * enum setting in the graphics group.
 */
#include "app/engine_systems.h"

#include "foundation/property.h"

#include <cstdio>

#include "foundation/settings_catalogue.h"

RK_REGISTER_CLASS(sToolBase, cSystem)
RK_REGISTER_CLASS(sTool, sToolBase)
RK_REGISTER_CLASS(sSkeletonTool, sTool)
RK_REGISTER_ABSTRACT_CLASS(sEffectBase, cSystem)
RK_REGISTER_CLASS(sEffect, sEffectBase)
RK_REGISTER_CLASS(sEffectVFR, sEffectBase)
RK_REGISTER_CLASS(sCollision, cSystem)
RK_REGISTER_CLASS(sPathFinding, cSystem)
RK_REGISTER_CLASS(sGpuParticle, cSystem)
RK_REGISTER_CLASS(sVibration, cSystem)

sEffectBase::sEffectBase()
{
    // The name-to-value table ends with a null name and is static, so it lasts as long as the
    // program.
    static const RkSettingsItem::Value kVolumes[] = {
        {"LOW", VOLUME_LOW}, {"MEDIUM", VOLUME_MEDIUM}, {"HIGH", VOLUME_HIGH}, {nullptr, 0}};
    // The values are attached only when the catalogue returns an item.
    if (RkSettingsItem* item = RkSettingsCatalogue::registerItem(RkSettingsItem::member("EffectVolume", RK_PT_S32, this, &mEffectVolume),
                                               RkSettingsItem::KIND_ENUM, RkSettingsItem::GROUP_GRAPHICS))
        item->setValues(kVolumes);
}

