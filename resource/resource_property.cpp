/*
 * Handles the "resource" property type. It writes a resource member as its class name and path,
 * and reads one back by loading that pair through `sResource::sInstance`. Reference counts are
 * balanced so the member ends up owning exactly one reference, and the old value's reference is
 * dropped.
 */
#include "resource/resource_property.h"

#include <cstdio>
#include <cstring>

#include "foundation/property_text.h"
#include "resource/resource_system.h"

namespace {

class ResourcePropertyType final : public RkPropertyTypeHandler {
public:
    const char* typeName() const override { return "resource"; }

    void writeAttributes(const RkProperty& entry, std::vector<RkTextPair>& out) override
    {
        cResource* resource = nullptr;
        entry.read(&resource, sizeof resource);
        // A null member is written as class "null" with an empty path.
        out.push_back({"rtype", resource ? resource->className() : "null"});
        out.push_back({"path", resource ? resource->mPath : ""});
    }

    bool readAttributes(RkProperty& entry, const char* const* values, size_t count) override
    {
        if (count < 2 || !sResource::sInstance)
            return false;
        const RkClassInfo* type = RkClassInfo::findClassByName(&cResource::sClassInfo, values[0]);
        // For plain members `p3` holds the declared class set by `rkAddResourceMember`; accessors
        // carry none, so no kind check is made for them.
        const auto* expected = static_cast<const RkClassInfo*>(entry.isAccessor() ? nullptr : entry.p3);
        if (type && expected && !type->isKindOf(expected)) {
            std::fprintf(stderr, "Member %s cannot hold a %s.\n", entry.name ? entry.name : "", values[0]);
            return false;
        }
        // An unknown class name or the abstract base class leaves `loaded` null, which clears the
        // member.
        cResource* loaded = type && type != &cResource::sClassInfo
                                ? sResource::sInstance->getResource(type, values[1], sResource::REQ_LOAD)
                                : nullptr;
        cResource* previous = nullptr;
        if (!entry.isAccessor())
            entry.read(&previous, sizeof previous);
        // If the write fails, the new reference is dropped so nothing leaks; `release` ignores
        // null.
        if (!entry.write(&loaded, sizeof loaded)) {
            sResource::sInstance->release(loaded);
            return false;
        }
        // For a plain member, the member now owns `loaded` and the replaced resource's reference
        // goes; for an accessor the setter took its own reference, so ours goes.
        if (entry.isAccessor())
            sResource::sInstance->release(loaded); // the setter took its own reference
        else
            sResource::sInstance->release(previous);
        return true;
    }
};

ResourcePropertyType gResourceType;

} // namespace

void rkRegisterResourcePropertyType()
{
    // Registering twice is harmless: the 16 custom type codes are searched for this handler first.
    for (u16 code = RK_PT_CUSTOM; code < RK_PT_CUSTOM + 16; ++code)
        if (rkPropertyTypeHandler(code) == &gResourceType)
            return;
    rkRegisterPropertyTypeHandler(&gResourceType);
}

void rkUnregisterResourcePropertyType() { rkUnregisterPropertyTypeHandler(&gResourceType); }
