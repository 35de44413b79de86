/*
 * Exchanges settings between the settings catalogue and the harness plug-in. Describing and
 * reporting cover only items in the graphics or display group whose kind maps to a harness type.
 * harnessDescribeSettings sends one description per item, or one per named value for enums, with
 * ranges for reals and integers. harnessReportSettings sends each item's current value, by name
 * for enums. harnessApplySettings pulls records until the plug-in returns null or the cap is
 * reached, and applies each one to the item whose key matches exactly and whose type agrees.
 */
#include "app/harness_settings.h"

#include <cstring>

#include "app/harness_plugin.h"
#include "foundation/settings_catalogue.h"

namespace {

using Item = RkSettingsItem;
// This is a bit mask: an item qualifies when its group shares any bit with it.
constexpr u16 kHarnessGroups = Item::GROUP_GRAPHICS | Item::GROUP_DISPLAY;
// A plug-in that never ends its list must not hold the program forever.
constexpr unsigned kMaxRecords = 65536;

s32 harnessType(const Item& item)
{
    switch (item.kind()) {
    case Item::KIND_ENUM: return QT_HARNESS_TYPE_ENUM;
    case Item::KIND_REAL: return QT_HARNESS_TYPE_REAL;
    case Item::KIND_INTEGER: return QT_HARNESS_TYPE_INTEGER;
    case Item::KIND_SWITCH: return QT_HARNESS_TYPE_SWITCH;
    default: return 0; // flags have no harness type
    }
}

template <class Visit> void forHarnessItems(const RkSettingsCatalogue& catalogue, Visit visit)
{
    for (u32 i = 0; i < catalogue.itemCount(); ++i) {
        Item* item = catalogue.item(i);
        // Null items and items of kinds with no harness type are skipped.
        if (item && (item->group() & kHarnessGroups) && harnessType(*item) != 0)
            visit(*item);
    }
}

// Keys are compared exactly here: the harness names settings as it was told them.
Item* findExactly(const RkSettingsCatalogue& catalogue, const char* key)
{
    for (u32 i = 0; i < catalogue.itemCount(); ++i) {
        Item* item = catalogue.item(i);
        if (item && !std::strcmp(item->key(), key))
            return item;
    }
    return nullptr;
}

void apply(Item& item, const QtHarnessSetting& record)
{
    switch (record.type) {
    case QT_HARNESS_TYPE_ENUM:
        // An enum record carries the value's name. A null or unknown name leaves the item
        // unchanged.
        if (!record.value.name)
            return;
        for (const Item::Value* entry = item.values(); entry && entry->name; ++entry) {
            if (!std::strcmp(entry->name, record.value.name)) {
                item.setValue(entry->value);
                return;
            }
        }
        return;
    // Reals are narrowed to f32 for the item.
    case QT_HARNESS_TYPE_REAL: item.setRealValue(f32(record.value.real)); return;
    case QT_HARNESS_TYPE_INTEGER: item.setValue(record.value.integer); return;
    // Any non-zero integer turns the switch on; for example, 5 sets 1.
    case QT_HARNESS_TYPE_SWITCH: item.setValue(record.value.integer != 0 ? 1 : 0); return;
    default: return;
    }
}

} // namespace

void harnessDescribeSettings(const RkSettingsCatalogue& catalogue, HarnessPlugin& plugin)
{
    forHarnessItems(catalogue, [&](const Item& item) {
        // Filled afresh for every record, so nothing of one item shows in the next.
        QtHarnessDescription record = {};
        record.type = harnessType(item);
        record.key = item.key();
        // -1 marks a record without a range. Reals and integers set it to 0 and fill in the
        // minimum and maximum.
        record.ranged = -1;
        switch (item.kind()) {
        case Item::KIND_ENUM:
            for (const Item::Value* entry = item.values(); entry && entry->name; ++entry) {
                // Example: an enum with LOW, MEDIUM and HIGH gives three descriptions that share
                // the key and differ in value_name. The return below means no extra record without
                // a name is sent.
                record.value_name = entry->name;
                plugin.describeSetting(record);
            }
            return;
        case Item::KIND_REAL:
            record.minimum.real = item.minimumReal();
            record.maximum.real = item.maximumReal();
            record.ranged = 0;
            break;
        case Item::KIND_INTEGER:
            record.minimum.integer = item.minimumInteger();
            record.maximum.integer = item.maximumInteger();
            record.ranged = 0;
            break;
        default: break;
        }
        plugin.describeSetting(record);
    });
}

void harnessReportSettings(const RkSettingsCatalogue& catalogue, HarnessPlugin& plugin)
{
    forHarnessItems(catalogue, [&](const Item& item) {
        const s32 type = harnessType(item);
        switch (item.kind()) {
        case Item::KIND_ENUM: {
            // An enum whose value matches no named entry is not reported at all.
            const s32 value = item.value();
            for (const Item::Value* entry = item.values(); entry && entry->name; ++entry) {
                if (entry->value == value) {
                    plugin.reportSetting(item.key(), type, entry->name);
                    return;
                }
            }
            return;
        }
        case Item::KIND_REAL: {
            const f64 value = item.realValue();
            // The real is widened to f64 and passed by address, so the pointer is valid only
            // during the call.
            plugin.reportSetting(item.key(), type, &value);
            return;
        }
        default: {
            // Integers and switches are sent as an s32 by address.
            const s32 value = item.value();
            plugin.reportSetting(item.key(), type, &value);
            return;
        }
        }
    });
}

unsigned harnessApplySettings(const RkSettingsCatalogue& catalogue, HarnessPlugin& plugin)
{
    unsigned taken = 0;
    // A plug-in that never returns null stops here after 65536 records. Records without a key
    // count toward the cap too.
    while (taken < kMaxRecords) {
        const QtHarnessSetting* record = plugin.nextSetting();
        if (!record)
            break;
        ++taken;
        if (!record->key)
            continue;
        Item* item = findExactly(catalogue, record->key);
        // The key search covers the whole catalogue, not only graphics and display items. A record
        // whose type does not match the item's harness type is skipped without notice.
        if (item && harnessType(*item) == record->type)
            apply(*item, *record);
    }
    // The count includes records that were skipped or matched no item.
    return taken;
}
