#pragma once
// Resource pointers as members: written as the resource's class and path, read back by asking
// the resource system for that resource.
#include "foundation/property.h"
#include "resource/resource.h"

// Publishes a member that holds a counted reference to a resource.
template <class T> RkProperty* rkAddResourceMember(RkPropertyList& list, const char* name, T** member, RkObject* owner,
                                                   u16 attr = 0)
{
    RkProperty* entry = list.addMember(name, rkResourcePropertyType(), attr, owner, member);
    if (entry)
        entry->p3 = &T::sClassInfo;
    return entry;
}

// Registers and unregisters the "resource" property type; done by the resource system.
void rkRegisterResourcePropertyType();
void rkUnregisterResourcePropertyType();
