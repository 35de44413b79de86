#pragma once
// The text form of a property value: the attribute names and decimal texts the XML form uses,
// and the way back. Numbers never depend on the locale.
#include <string>
#include <vector>

#include "foundation/property.h"

struct RkTextPair {
    std::string name;
    std::string value;
};

// Appends the value attributes of the entry (element p4 for arrays). Plain value types only:
// "class", "classref", "property" and handler types are written by the object writer.
bool rkPropertyValueToText(const RkProperty& entry, std::vector<RkTextPair>& out);
// Stores the value from attribute texts taken in the writer's order. False when the entry's
// type has no text form or the value could not be stored.
bool rkPropertyValueFromText(RkProperty& entry, const char* const* values, size_t count);

// How many value attributes the text form of a plain type has (0 when it has none).
size_t rkPropertyValueFieldCount(u16 type);

// Number texts: reals as six decimals when that reads back exactly, otherwise the shortest text
// that does (so very small values survive a round trip).
std::string rkFormatReal(double value, bool single);
std::string rkFormatInteger(s64 value);
std::string rkFormatUnsigned(u64 value);
// Calendar fields of a second count, and back (UTC, proleptic Gregorian).
void rkSecondsToCalendar(s64 seconds, s64 fields[6]);
s64 rkCalendarToSeconds(const s64 fields[6]);
