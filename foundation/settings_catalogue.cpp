/*
 * Keeps up to kMaxItems heap-allocated settings items, a single process-wide installed catalogue
 * that registerItem() forwards to, and the load and save passes that move each item's text form to
 * and from a registry section per settings group. Items whose group and key match ignoring case
 * are twins and are kept in agreement: a change through one is copied to the others by
 * shareItemValue(), and save() reconciles them before writing. load() and save() both end by
 * calling markSynced() on every item, so changedSinceSync() measures change since the later of the
 * two. The catalogue owns its items and deletes them in clear() and in the destructor.
 */
#include "foundation/settings_catalogue.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "foundation/ascii_text.h"
#include "foundation/registry.h"

namespace {

// True only for two distinct items of the same group whose keys match ignoring case; an item is
// never its own twin, so shareItemValue() does not write the source back onto itself.
bool twins(const RkSettingsItem& a, const RkSettingsItem& b)
{
    return &a != &b && a.group() == b.group() && rkEqualIgnoringCase(a.key(), b.key());
}

} // namespace

RkSettingsCatalogue::Item* RkSettingsCatalogue::addItem(const RkProperty& member, u8 kind, u16 group, bool (*enable)(RkObject*), u8 restart)
{
    // Refuses once all kMaxItems slots are used, or when the name is null or empty, since a
    // keyless item could never be found or written to a section.
    if (mItemCount == kMaxItems || !member.name || !*member.name)
        return nullptr;
    Item* item = new Item(member, kind, group, enable, restart);
    if (!item)
        return nullptr;
    // The back-pointer lets the item's setters call shareItemValue() on this catalogue.
    item->mpCatalogue = this;
    mItems[mItemCount++] = item;
    return item;
}

namespace {
std::atomic<RkSettingsCatalogue*> gInstalled{nullptr};
} // namespace

RkSettingsCatalogue::~RkSettingsCatalogue()
{
    clear();
    RkSettingsCatalogue* self = this;
    // Resets the installed pointer only while it still points at this catalogue, so destroying a
    // catalogue that was never installed, or was replaced, leaves the current one in place.
    gInstalled.compare_exchange_strong(self, nullptr);
}

void RkSettingsCatalogue::install(RkSettingsCatalogue* catalogue) { gInstalled.store(catalogue); }

RkSettingsCatalogue* RkSettingsCatalogue::installed() { return gInstalled.load(); }

RkSettingsCatalogue::Item* RkSettingsCatalogue::registerItem(const RkProperty& member, u8 kind, u16 group,
                                                             bool (*enable)(RkObject*), u8 restart)
{
    RkSettingsCatalogue* catalogue = installed();
    return catalogue ? catalogue->addItem(member, kind, group, enable, restart) : nullptr;
}

void RkSettingsCatalogue::clear()
{
    for (u32 i = 0; i < mItemCount; ++i)
        delete mItems[i];
    mItemCount = 0;
}

RkSettingsCatalogue::Item* RkSettingsCatalogue::findItem(const char* key, u16 groupMask) const
{
    // A null key matches nothing. The group test is a bitwise AND, so the default mask 0xFFFF
    // matches any group; the first match in registration order wins.
    for (u32 i = 0; key && i < mItemCount; ++i)
        if ((mItems[i]->group() & groupMask) && rkEqualIgnoringCase(mItems[i]->key(), key))
            return mItems[i];
    return nullptr;
}

void RkSettingsCatalogue::shareItemValue(const Item& source)
{
    // Formatted once and applied to every twin with sharing off, so a twin's applyText() does not
    // call back into shareItemValue(). A twin that refuses the text, for example while disabled,
    // keeps its own value.
    char text[Item::kTextSize];
    source.format(text);
    for (u32 i = 0; i < mItemCount; ++i)
        if (twins(*mItems[i], source))
            mItems[i]->applyText(text, false);
}

void RkSettingsCatalogue::load(RkRegistry& settings)
{
    // Without a file every item keeps its current value, but all are still marked synced below.
    if (settings.hasFile()) {
        for (const RkSettingsGroup& group : kRkSettingsGroups) {
            for (u32 i = 0; i < mItemCount; ++i) {
                Item* item = mItems[i];
                if (!(item->group() & group.mask))
                    continue;
                char current[Item::kTextSize];
                item->format(current);
                // Passing the current text form as the default makes a missing key re-apply the
                // item's own value. An item whose group has several bits, such as 0x03, is read
                // from each matching section in table order, the later one winning.
                RkString text = settings.getString(item->key(), group.section(), current);
                item->applyText(text.c_str(), false);
            }
        }
    }
    for (u32 i = 0; i < mItemCount; ++i)
        mItems[i]->markSynced();
}

bool RkSettingsCatalogue::save(RkRegistry& settings)
{
    // Twins must agree before they are written, or the last one would silently undo a change
    // made through another: the newest change wins, else the last twin's value stands.
    for (u32 i = 0; i < mItemCount; ++i) {
        // Only the lowest-indexed twin of each set leads the reconciliation; later members are
        // skipped because their set was handled already.
        bool first = true;
        for (u32 j = 0; j < i && first; ++j)
            first = !twins(*mItems[j], *mItems[i]);
        if (!first)
            continue;
        const Item* source = mItems[i];
        // With twins at indexes 0, 3 and 5 where only 3 changed, source moves to 3 and stays
        // there; if none changed it ends at 5, the last twin; if 3 and 5 both changed, 5 wins.
        for (u32 j = i + 1; j < mItemCount; ++j)
            if (twins(*mItems[j], *mItems[i]) && (mItems[j]->changedSinceSync() || !source->changedSinceSync()))
                source = mItems[j];
        shareItemValue(*source);
    }
    // Marked synced before the file check, so a later save() compares against these values even
    // when nothing is written.
    for (u32 i = 0; i < mItemCount; ++i)
        mItems[i]->markSynced();
    if (!settings.hasFile())
        return true;

    for (const RkSettingsGroup& group : kRkSettingsGroups) {
        for (u32 i = 0; i < mItemCount; ++i) {
            Item* item = mItems[i];
            if (!(item->group() & group.mask))
                continue;
            char text[Item::kTextSize];
            item->format(text);
            settings.setString(item->key(), group.section(), text);
        }
    }
    // Every section is set first and the file is written once.
    if (settings.save())
        return true;
    std::fprintf(stderr, "The settings could not be saved to %s.\n", settings.path());
    return false;
}
