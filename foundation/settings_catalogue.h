#pragma once
// The settings catalogue: every user setting the systems register, read from and written to the
// settings file. The application shell owns the running catalogue; systems register through
// registerItem() without knowing the shell.
#include "foundation/settings_item.h"

class RkRegistry;

class RkSettingsCatalogue {
public:
    using Item = RkSettingsItem;
    static constexpr u32 kMaxItems = 256;

    RkSettingsCatalogue() = default;
    ~RkSettingsCatalogue();
    RkSettingsCatalogue(const RkSettingsCatalogue&) = delete;
    RkSettingsCatalogue& operator=(const RkSettingsCatalogue&) = delete;

    // The catalogue registerItem() adds to; null uninstalls. The running program's is the shell's.
    static void install(RkSettingsCatalogue* catalogue);
    static RkSettingsCatalogue* installed();
    // addItem() on the installed catalogue; null when there is none (tests of single systems).
    static Item* registerItem(const RkProperty& member, u8 kind, u16 group, bool (*enable)(RkObject*) = nullptr,
                              u8 restart = 0);

    // Null when the catalogue is full or the descriptor has no name.
    Item* addItem(const RkProperty& member, u8 kind, u16 group, bool (*enable)(RkObject*) = nullptr,
                  u8 restart = 0);
    // Deletes every item.
    void clear();
    u32 itemCount() const { return mItemCount; }
    Item* item(u32 index) const { return index < mItemCount ? mItems[index] : nullptr; }
    // The first item of `key` in a group of `groupMask`; null when none.
    Item* findItem(const char* key, u16 groupMask = 0xFFFF) const;
    // Every item takes its value from `settings` when it has a file (a missing or empty key keeps
    // the value, an invalid one is ignored).
    void load(RkRegistry& settings);
    // Writes every item and saves the file once. Items that share a key are written with the
    // value of the one that changed since the last load or save. False when the file could not
    // be written (said on standard error).
    bool save(RkRegistry& settings);
    // Gives the twins of `source` (items of the same group and key) its value.
    void shareItemValue(const Item& source);

private:
    Item* mItems[kMaxItems] = {};
    u32 mItemCount = 0;
};
