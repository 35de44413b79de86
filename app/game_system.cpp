/*
 * Registers the LOOP switch and the ranged BGM VOLUME integer with the settings catalogue. The
 * volume goes to the sound system's BGM master volume when one exists, and a local copy is kept
 * otherwise.
 */
#include "app/game_system.h"

#include <algorithm>

#include "foundation/property.h"
#include "foundation/settings_catalogue.h"
#include "sound/sound_constants.h"
#include "sound/sound_system.h"

RK_REGISTER_CLASS(sGame, cSystem)

sGame::sGame()
{
    using Item = RkSettingsItem;
    RkSettingsCatalogue::registerItem(Item::member("LOOP", RK_PT_BOOL, this, &mDemoLoop), Item::KIND_SWITCH,
                                      Item::GROUP_GAME);
    // This item uses accessors, so the catalogue reads and writes it through bgmVolume and
    // setBgmVolume, not the field.
    if (Item* item = RkSettingsCatalogue::registerItem(
            Item::accessor("BGM VOLUME", RK_PT_U32, this, rkGetter<&sGame::bgmVolume>, rkSetter<&sGame::setBgmVolume>),
            Item::KIND_INTEGER, Item::GROUP_SOUNDS))
        item->setRange(s32(0), s32(kMaxBgmVolume));
}

u32 sGame::bgmVolume() const
{
    if (sSoundN* sound = sSoundN::sInstance)
        return sound->masterVolume(snd::kCategoryBgm);
    return mBgmVolume;
}

void sGame::setBgmVolume(u32 volume)
{
    // Example: 200 is stored as 127, both locally and in the sound system.
    mBgmVolume = std::min(volume, kMaxBgmVolume);
    if (sSoundN* sound = sSoundN::sInstance)
        sound->setMasterVolume(snd::kCategoryBgm, mBgmVolume);
}

void sGame::addProperties(RkPropertyList& list)
{
    cSystem::addProperties(list);
    list.add("mDemoLoop", RK_PT_BOOL, &mDemoLoop, this);
    list.addAccessor("mBgmVolume", RK_PT_U32, 0, this, rkGetter<&sGame::bgmVolume>, rkSetter<&sGame::setBgmVolume>);
}
