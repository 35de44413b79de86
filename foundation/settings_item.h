#pragma once
// One user setting in the catalogue: a member of the system that registered it, its kind, its
// settings group and the rules that say which values it may take. Its text form is what
// "config.ini" holds under the item's key in the group's section.
#include "foundation/named_value.h"
#include "foundation/property.h"

class RkSettingsCatalogue;

class RkSettingsItem : public RkObject {
    RK_CLASS(RkSettingsItem)
    RK_ALLOCATE_FROM(RkCategory::Default) // the main system registers before the heaps exist

public:
    enum Kind : u8 { KIND_ENUM = 1, KIND_FLAGS = 2, KIND_REAL = 3, KIND_INTEGER = 4, KIND_SWITCH = 5 };
    enum Group : u16 {
        GROUP_GAME = 0x01,
        GROUP_GRAPHICS = 0x02,
        GROUP_SOUNDS = 0x04,
        GROUP_DISPLAY = 0x08,
        GROUP_ETC = 0x10,
        GROUP_DEVELOP = 0x20,
        GROUP_CPU = 0x40,
        GROUP_JOYPAD = 0x80,
    };
    // A name of an enumeration value or a flag; tables end with a null name.
    using Value = RkNamedValue;
    using EnableGetter = bool (*)(RkObject* owner);
    using AvailabilityGetter = u32 (*)(RkObject* owner);
    static constexpr size_t kTextSize = 256; // a text form and its terminating zero

    // Descriptors of the member an item reads and writes; `key` names the item.
    static RkProperty member(const char* key, u16 type, RkObject* owner, void* address);
    static RkProperty accessor(const char* key, u16 type, RkObject* owner, RkProperty::Getter get,
                               RkProperty::Setter set);

    RkSettingsItem() = default;
    // An item of its own, outside any catalogue (the catalogue's addItem() does this).
    RkSettingsItem(const RkProperty& member, u8 kind, u16 group, EnableGetter enable = nullptr, u8 restart = 0);

    // Kinds 3 and 4: the inclusive range.
    void setRange(s32 minimum, s32 maximum);
    void setRange(f32 minimum, f32 maximum);
    s32 minimumInteger() const { return mMinInt; }
    s32 maximumInteger() const { return mMaxInt; }
    f32 minimumReal() const { return mMinReal; }
    f32 maximumReal() const { return mMaxReal; }
    // Kinds 1 and 2: the names of the values. The table must outlive the item.
    void setValues(const Value* table) { mpValues = table; }
    // Kind 1: value v only when bit v of the mask is set; kind 2: a flag only when it meets it.
    void setAvailability(AvailabilityGetter availability) { mAvailability = availability; }

    const char* key() const { return mMember.name; }
    u16 group() const { return mGroup; }
    u8 kind() const { return mKind; }
    u8 restart() const { return mRestart; }
    const RkProperty& descriptor() const { return mMember; }
    const Value* values() const { return mpValues; }
    u32 countValues() const;
    // False while the enable getter says the item cannot be changed.
    bool enabled() const;

    // The text form: an enumeration's value name ("Unknown" when it has none), flag names joined
    // by " | ", "%f", "%d", or "ON"/"OFF". At most 255 characters.
    void format(char (&out)[kTextSize]) const;
    // Sets the member from a text form; a text that does not name an allowed value changes
    // nothing. Twins in the catalogue follow. True when the value was taken.
    bool parse(const char* text) { return applyText(text, true); }
    // Whether the member may be given `candidate` (kinds 1, 2, 4 and 5).
    bool validate(s32 candidate) const;
    bool validateReal(f32 candidate) const;

    // The member's value: kinds 1, 2, 4 and 5 as an integer (kind 5: 0 or 1), kind 3 as a real.
    s32 value() const;
    f32 realValue() const;
    // Set through the member's setter when it has one; refused unless the value validates.
    bool setValue(s32 candidate);
    bool setRealValue(f32 candidate);

    // Whether the text form differs from the one last loaded or saved.
    bool changedSinceSync() const;
    void markSynced() { format(mSynced); }

    // One property named by the key: a real for kind 3, a bool for kind 5, an s32 otherwise,
    // each through the item so that the rules hold.
    void addProperties(RkPropertyList& list) override;
    // For enumerations a page with the current value's name and one selectable entry per
    // value; for other kinds the same as addProperties().
    void addValuePage(RkPropertyList& list);

private:
    friend class RkSettingsCatalogue;
    bool applyText(const char* text, bool shareWithTwins);
    bool setInteger(s32 candidate, bool shareWithTwins);
    bool setReal(f32 candidate, bool shareWithTwins);
    bool readInteger(s64& out) const;
    bool writeInteger(s64 value);
    const Value* findValue(s32 value) const;
    bool valueAvailable(const Value& entry) const;
    bool flagsFromText(const char* text, s32& flags) const;
    void shared();

    RkProperty mMember;
    RkSettingsCatalogue* mpCatalogue = nullptr; // the catalogue that holds the item, if any
    u16 mGroup = 0;
    u8 mKind = 0;
    u8 mRestart = 0;
    EnableGetter mEnable = nullptr;
    AvailabilityGetter mAvailability = nullptr;
    s32 mMinInt = 0, mMaxInt = 0;
    f32 mMinReal = 0.0f, mMaxReal = 0.0f;
    const Value* mpValues = nullptr;
    char mSynced[kTextSize] = {};
};

// The settings groups in file order: a section per group, named as the group without its
// "Item::GROUP_" prefix.
struct RkSettingsGroup {
    const char* name; // as the property pages show it
    u16 mask;
    const char* section() const { return name + 12; }
};
extern const RkSettingsGroup kRkSettingsGroups[8];
