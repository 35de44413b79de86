#include "foundation/binary_object_members.h"

namespace lws {

Encoding encodingOf(u16 type)
{
    switch (type) {
    case RK_PT_CLASS:
    case RK_PT_CLASSREF: return Encoding::Records;
    case RK_PT_STRING: return Encoding::Text;
    case RK_PT_PROPERTY:
    case RK_PT_PROPERTYLIST: return Encoding::Designation;
    case RK_PT_CSTRING: return Encoding::None; // a pointer to someone's text
    default: break;
    }
    if (type >= RK_PT_CUSTOM)
        return Encoding::Handler;
    return rkPropTypeSize(type) > 0 ? Encoding::Raw : Encoding::None;
}

u32 storedSize(u16 type) { return encodingOf(type) == Encoding::Raw ? u32(rkPropTypeSize(type)) : 4u; }

bool isStored(const RkProperty& entry)
{
    if ((entry.attr & RK_PA_NOSAVE) || !rkPropInMode(entry.attr, 0))
        return false;
    const Encoding encoding = encodingOf(entry.type);
    if (encoding == Encoding::None || (encoding == Encoding::Designation && entry.type != RK_PT_PROPERTY))
        return false;
    // A read-only value could never be read back; a read-only object is filled where it is.
    return encoding == Encoding::Records || !(entry.attr & RK_PA_READONLY);
}

} // namespace lws
