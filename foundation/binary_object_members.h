#pragma once
// What the "LWS" binary object file (foundation/binary_object_file.h) stores of a property entry,
// shared by its reader and writer.
#include "foundation/property.h"

namespace lws {

// How a member's values are laid out in a body.
enum class Encoding {
    None,     // not stored (markers, events, plain-pointer texts)
    Records,  // "class", "classref": object records
    Text,     // "string": zero-terminated texts
    Designation, // "property", "propertylist": record header, type code, member name
    Handler,  // types 58 up: a count and texts
    Raw,      // every other type: values of a fixed size
};

Encoding encodingOf(u16 type);
// The byte size of one value the type word records: the value's size in memory for raw values,
// 4 for the others (a record header, a text's place).
u32 storedSize(u16 type);
// Whether the writer stores the entry: saved in mode 0, and read-only only when it leads to
// objects (their members are then stored as their own lists say).
bool isStored(const RkProperty& entry);

} // namespace lws
