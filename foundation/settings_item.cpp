/*
 * Implements one setting that reads and writes another object's member through its own copy of an
 * RkProperty, checks candidates against the item's kind (enumeration table, flag table, integer or
 * real range, or switch) and its enable and availability getters, and converts between the member
 * and a text form. Every write path funnels into setInteger() or setReal(), which validate, write
 * through the property and then optionally ask the owning catalogue to copy the result to twins.
 * applyText() parses the forms format() produces, and markSynced() keeps a formatted snapshot that
 * changedSinceSync() compares against. addProperties() and addValuePage() publish the item itself,
 * so edits from property pages pass through the same rules.
 */
#include "foundation/settings_item.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "foundation/ascii_text.h"
#include "foundation/settings_catalogue.h"

RK_REGISTER_CLASS(RkSettingsItem, RkObject)

const RkSettingsGroup kRkSettingsGroups[8] = {
    {"Item::GROUP_GAME", RkSettingsItem::GROUP_GAME},       {"Item::GROUP_GRAPHICS", RkSettingsItem::GROUP_GRAPHICS},
    {"Item::GROUP_DISPLAY", RkSettingsItem::GROUP_DISPLAY}, {"Item::GROUP_ETC", RkSettingsItem::GROUP_ETC},
    {"Item::GROUP_DEVELOP", RkSettingsItem::GROUP_DEVELOP}, {"Item::GROUP_SOUNDS", RkSettingsItem::GROUP_SOUNDS},
    {"Item::GROUP_CPU", RkSettingsItem::GROUP_CPU},         {"Item::GROUP_JOYPAD", RkSettingsItem::GROUP_JOYPAD},
};

namespace {

// Strips only spaces and tabs from both ends; an all-blank text becomes empty.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

RkProperty RkSettingsItem::member(const char* key, u16 type, RkObject* owner, void* address)
{
    // A plain member: p0 holds the member's address and attr keeps RkProperty's default.
    RkProperty entry;
    entry.name = key;
    entry.type = type;
    entry.owner = owner;
    entry.p0 = address;
    return entry;
}

RkProperty RkSettingsItem::accessor(const char* key, u16 type, RkObject* owner, RkProperty::Getter get,
                                RkProperty::Setter set)
{
    // RK_PA_ACCESSOR marks that p0 and p2 hold the getter and setter rather than an address.
    RkProperty entry;
    entry.name = key;
    entry.type = type;
    entry.attr = RK_PA_ACCESSOR;
    entry.owner = owner;
    entry.p0 = reinterpret_cast<void*>(get);
    entry.p2 = reinterpret_cast<void*>(set);
    return entry;
}

// Ranges start at 0..0 and the table at null, so until setRange() an integer or real item accepts
// only 0, and until setValues() an enumeration accepts nothing; mpCatalogue stays null, making
// sharing a no-op.
RkSettingsItem::RkSettingsItem(const RkProperty& descriptor, u8 kind, u16 group, EnableGetter enable, u8 restart)
    : mMember(descriptor), mGroup(group), mKind(kind), mRestart(restart), mEnable(enable)
{
    mMember.newer = mMember.older = nullptr; // the copy belongs to no list
}

void RkSettingsItem::setRange(s32 minimum, s32 maximum)
{
    mMinInt = minimum;
    mMaxInt = maximum;
}

void RkSettingsItem::setRange(f32 minimum, f32 maximum)
{
    mMinReal = minimum;
    mMaxReal = maximum;
}

u32 RkSettingsItem::countValues() const
{
    u32 count = 0;
    // Counts entries up to the null-name terminator; a null table gives 0.
    for (const Value* entry = mpValues; entry && entry->name; ++entry)
        ++count;
    return count;
}

// With no enable getter the item is always enabled.
bool RkSettingsItem::enabled() const { return !mEnable || mEnable(mMember.owner); }

// ---- the member ---------------------------------------------------------------------------

bool RkSettingsItem::readInteger(s64& out) const
{
    // Reads the member at its own width and widens it to s64; out is assigned only after a
    // successful get, and any other type returns false so value() reports 0.
    switch (mMember.type) {
    case RK_PT_BOOL: {
        bool v;
        return mMember.get(v) && ((out = v), true);
    }
    case RK_PT_U8: {
        u8 v;
        return mMember.get(v) && ((out = v), true);
    }
    case RK_PT_S8: {
        s8 v;
        return mMember.get(v) && ((out = v), true);
    }
    case RK_PT_U16: {
        u16 v;
        return mMember.get(v) && ((out = v), true);
    }
    case RK_PT_S16: {
        s16 v;
        return mMember.get(v) && ((out = v), true);
    }
    case RK_PT_U32: {
        u32 v;
        return mMember.get(v) && ((out = v), true);
    }
    case RK_PT_S32: {
        s32 v;
        return mMember.get(v) && ((out = v), true);
    }
    case RK_PT_S64: {
        s64 v;
        return mMember.get(v) && ((out = v), true);
    }
    default: return false;
    }
}

bool RkSettingsItem::writeInteger(s64 value)
{
    // BOOL stores any nonzero value as true; other types take the value converted to their width,
    // so 300 written to a U8 member becomes 44.
    switch (mMember.type) {
    case RK_PT_BOOL: return mMember.set(bool(value != 0));
    case RK_PT_U8: return mMember.set(u8(value));
    case RK_PT_S8: return mMember.set(s8(value));
    case RK_PT_U16: return mMember.set(u16(value));
    case RK_PT_S16: return mMember.set(s16(value));
    case RK_PT_U32: return mMember.set(u32(value));
    case RK_PT_S32: return mMember.set(s32(value));
    case RK_PT_S64: return mMember.set(s64(value));
    default: return false;
    }
}

// A switch reads as 0 or 1 whatever its member holds; an S64 member outside the s32 range is
// clamped, so 5000000000 reads as INT32_MAX.
s32 RkSettingsItem::value() const
{
    s64 v = 0;
    if (!readInteger(v))
        return 0;
    if (mKind == KIND_SWITCH)
        return v != 0;
    return s32(std::clamp<s64>(v, INT32_MIN, INT32_MAX));
}

f32 RkSettingsItem::realValue() const
{
    f32 v = 0.0f;
    // Only an F32 member is read; any other type, or a failed get, gives 0.0f.
    return mMember.type == RK_PT_F32 && mMember.get(v) ? v : 0.0f;
}

// ---- rules --------------------------------------------------------------------------------

const RkSettingsItem::Value* RkSettingsItem::findValue(s32 value) const
{
    // First entry holding that value, or null for a null table or no match.
    for (const Value* entry = mpValues; entry && entry->name; ++entry)
        if (entry->value == value)
            return entry;
    return nullptr;
}

bool RkSettingsItem::valueAvailable(const Value& entry) const
{
    // Without a getter every entry is available.
    if (!mAvailability)
        return true;
    u32 mask = mAvailability(mMember.owner);
    // A flag is available when it shares any bit with the mask; an enumeration value is a bit
    // index, so values outside 0..31 are never available once a getter is set. Mask 0x9 allows
    // values 0 and 3.
    if (mKind == KIND_FLAGS)
        return (u32(entry.value) & mask) != 0;
    return entry.value >= 0 && entry.value < 32 && (mask >> entry.value & 1u);
}

bool RkSettingsItem::validate(s32 candidate) const
{
    // A disabled item refuses every kind, the switch included.
    if (!enabled())
        return false;
    switch (mKind) {
    case KIND_ENUM: {
        const Value* entry = findValue(candidate);
        return entry && valueAvailable(*entry);
    }
    case KIND_FLAGS: {
        // Any union of allowed flags, a single flag being the common case.
        u32 covered = 0;
        // Zero-valued entries are skipped; an entry counts only when all its bits lie in candidate
        // and it is available. With A=1, B=2, C=4 and mask 0x3, candidate 5 gathers only A,
        // covered is 1, not 5, so refused; candidate 0 covers 0 and is valid.
        for (const Value* entry = mpValues; entry && entry->name; ++entry)
            if (entry->value != 0 && (u32(entry->value) & ~u32(candidate)) == 0 && valueAvailable(*entry))
                covered |= u32(entry->value);
        return covered == u32(candidate);
    }
    // Both ends inclusive: with 16..128, 16 and 128 pass and 129 fails.
    case KIND_INTEGER: return candidate >= mMinInt && candidate <= mMaxInt;
    // Any integer passes while enabled; setInteger() reduces it to 0 or 1.
    case KIND_SWITCH: return true;
    default: return false;
    }
}

bool RkSettingsItem::validateReal(f32 candidate) const
{
    // Only a KIND_REAL item over an F32 member takes a real.
    return mKind == KIND_REAL && mMember.type == RK_PT_F32 && enabled() && candidate >= mMinReal &&
           candidate <= mMaxReal; // NaN fails both comparisons
}

// ---- setting --------------------------------------------------------------------------------

void RkSettingsItem::shared()
{
    // A standalone item has no catalogue and shares with nobody.
    if (mpCatalogue)
        mpCatalogue->shareItemValue(*this);
}

bool RkSettingsItem::setInteger(s32 candidate, bool shareWithTwins)
{
    // Real items take values only through setReal().
    if (mKind == KIND_REAL || !validate(candidate))
        return false;
    // A switch candidate is collapsed first, so 7 is stored as true. A failing write skips
    // sharing; a setter that clamps still succeeds, and twins then get the formatted value the
    // member really holds.
    if (!writeInteger(mKind == KIND_SWITCH ? candidate != 0 : candidate))
        return false;
    if (shareWithTwins)
        shared();
    return true;
}

bool RkSettingsItem::setReal(f32 candidate, bool shareWithTwins)
{
    if (!validateReal(candidate) || !mMember.set(candidate))
        return false;
    if (shareWithTwins)
        shared();
    return true;
}

// The public setters always share with twins.
bool RkSettingsItem::setValue(s32 candidate) { return setInteger(candidate, true); }
bool RkSettingsItem::setRealValue(f32 candidate) { return setReal(candidate, true); }

// ---- text form --------------------------------------------------------------------------------

void RkSettingsItem::format(char (&out)[kTextSize]) const
{
    // An unknown kind leaves the text empty.
    out[0] = 0;
    switch (mKind) {
    case KIND_ENUM: {
        // A value missing from the table formats as "Unknown".
        const Value* entry = findValue(value());
        std::snprintf(out, sizeof out, "%s", entry ? entry->name : "Unknown");
        break;
    }
    case KIND_FLAGS: {
        size_t used = 0;
        // Each table entry sharing any bit with the value is listed in table order, and bits in no
        // entry are dropped: with A=1, B=2, C=4, flags 7 give "A | B | C" and flags 8 give "".
        u32 flags = u32(value());
        for (const Value* entry = mpValues; entry && entry->name; ++entry) {
            if (!(u32(entry->value) & flags))
                continue;
            int n = std::snprintf(out + used, sizeof out - used, "%s%s", used ? " | " : "", entry->name);
            // When a name does not fit, the text is cut back to the end of the previous name and
            // the loop stops.
            if (n < 0 || size_t(n) >= sizeof out - used) { // never a cut-off name
                out[used] = 0;
                break;
            }
            used += size_t(n);
        }
        break;
    }
    // %f gives six decimals, so 0.5 becomes "0.500000".
    case KIND_REAL: std::snprintf(out, sizeof out, "%f", double(realValue())); break;
    case KIND_INTEGER: std::snprintf(out, sizeof out, "%d", value()); break;
    case KIND_SWITCH: std::snprintf(out, sizeof out, "%s", value() ? "ON" : "OFF"); break;
    default: break;
    }
}

bool RkSettingsItem::flagsFromText(const char* text, s32& flags) const
{
    // The names format() joins with " | ", each of which must be in the table.
    flags = 0;
    std::string_view rest = text;
    while (true) {
        size_t bar = rest.find('|');
        std::string_view name = trimmed(rest.substr(0, bar));
        // An empty segment is an error unless the whole text is blank, which parses as no flags:
        // "A |" and "| A" fail, "" and "  " give 0.
        if (name.empty() && !(bar == std::string_view::npos && flags == 0 && trimmed(rest).empty()))
            return false;
        if (!name.empty()) {
            const Value* found = nullptr;
            for (const Value* entry = mpValues; entry && entry->name && !found; ++entry)
                if (rkEqualIgnoringCase(name, entry->name))
                    found = entry;
            // Each name is validated alone, so an unavailable flag fails even inside a union;
            // setInteger() then validates the union again.
            if (!found || !validate(found->value))
                return false;
            flags |= found->value;
        }
        if (bar == std::string_view::npos)
            return true;
        rest.remove_prefix(bar + 1);
    }
}

bool RkSettingsItem::applyText(const char* text, bool shareWithTwins)
{
    if (!text)
        return false;
    switch (mKind) {
    case KIND_ENUM:
        // Names match trimmed and ignoring case; a numeral such as "3" matches no name.
        for (const Value* entry = mpValues; entry && entry->name; ++entry)
            if (rkEqualIgnoringCase(trimmed(text), entry->name))
                return setInteger(entry->value, shareWithTwins);
        return false;
    case KIND_FLAGS: {
        s32 flags;
        return flagsFromText(text, flags) && setInteger(flags, shareWithTwins);
    }
    case KIND_REAL: {
        char* end = nullptr;
        // strtod skips leading blanks and stops at trailing junk, so "2.5x" reads 2.5; "nan" and
        // "inf" fail isfinite, and magnitudes above 3.0e38, such as 1e39, are refused before
        // narrowing to f32.
        double v = std::strtod(text, &end);
        if (end == text || !std::isfinite(v) || std::fabs(v) > 3.0e38)
            return false;
        return setReal(f32(v), shareWithTwins);
    }
    // Only the leading number counts, so "128xyz" gives 128; the range check then decides.
    case KIND_INTEGER: return setInteger(rkLeadingInteger(trimmed(text)), shareWithTwins);
    case KIND_SWITCH: {
        std::string_view word = trimmed(text);
        bool on;
        // The words are tried first; anything else is on only for a nonzero leading number, so
        // "yes" is off.
        if (rkEqualIgnoringCase(word, "ON") || rkEqualIgnoringCase(word, "TRUE"))
            on = true;
        else if (rkEqualIgnoringCase(word, "OFF") || rkEqualIgnoringCase(word, "FALSE"))
            on = false;
        else
            on = rkLeadingInteger(word) != 0;
        return setInteger(on, shareWithTwins);
    }
    default: return false;
    }
}

bool RkSettingsItem::changedSinceSync() const
{
    // Compares formatted text, so changes that format the same, such as flag bits outside the
    // table, do not count. Before the first markSynced() the snapshot is empty, so any non-empty
    // form counts as changed.
    char now[kTextSize];
    format(now);
    return std::strcmp(now, mSynced) != 0;
}

// ---- properties -------------------------------------------------------------------------------

namespace {

using Item = RkSettingsItem;

// Property callbacks: reads go through value() or realValue() and writes through setValue() or
// setRealValue(), so a write from a property list is validated and shared with twins; a refused
// value is dropped without a result.
void readPublishedInteger(RkObject* o, void* out) { *static_cast<s32*>(out) = static_cast<Item*>(o)->value(); }
void writePublishedInteger(RkObject* o, const void* in) { static_cast<Item*>(o)->setValue(*static_cast<const s32*>(in)); }
void readPublishedSwitch(RkObject* o, void* out) { *static_cast<bool*>(out) = static_cast<Item*>(o)->value() != 0; }
void writePublishedSwitch(RkObject* o, const void* in) { static_cast<Item*>(o)->setValue(*static_cast<const bool*>(in)); }
void readPublishedReal(RkObject* o, void* out) { *static_cast<f32*>(out) = static_cast<Item*>(o)->realValue(); }
void writePublishedReal(RkObject* o, const void* in) { static_cast<Item*>(o)->setRealValue(*static_cast<const f32*>(in)); }

// Names the current value, "Unknown" when no entry holds it.
void getValueName(RkObject* o, void* out)
{
    const Item* item = static_cast<Item*>(o);
    const char* name = "Unknown";
    for (const Item::Value* entry = item->values(); entry && entry->name; ++entry)
        if (entry->value == item->value()) {
            name = entry->name;
            break;
        }
    *static_cast<const char**>(out) = name;
}

// Selecting an entry passes its value back through setValue(), so the item's rules still apply.
void selectValue(RkObject* o, u32 value) { static_cast<Item*>(o)->setValue(s32(value)); }

} // namespace

void RkSettingsItem::addProperties(RkPropertyList& list)
{
    // Enumerations, flags and integers all publish as s32.
    switch (mKind) {
    case KIND_REAL: list.addAccessor(key(), RK_PT_F32, 0, this, readPublishedReal, writePublishedReal); break;
    case KIND_SWITCH: list.addAccessor(key(), RK_PT_BOOL, 0, this, readPublishedSwitch, writePublishedSwitch); break;
    default: list.addAccessor(key(), RK_PT_S32, 0, this, readPublishedInteger, writePublishedInteger); break;
    }
}

void RkSettingsItem::addValuePage(RkPropertyList& list)
{
    // Kinds other than enumeration publish their single property.
    if (mKind != KIND_ENUM) {
        addProperties(list);
        return;
    }
    // Layout: page begin, a read-only entry naming the current value, one event per table entry,
    // page end, so three values give six entries.
    list.addPageBegin(key());
    list.addAccessor(key(), RK_PT_CSTRING, RK_PA_READONLY | RK_PA_NOSAVE, this, getValueName, nullptr);
    for (const Value* entry = mpValues; entry && entry->name; ++entry)
        list.addEvent32(entry->name, this, selectValue, u32(entry->value));
    list.addPageEnd();
}
