/*
 * Gives every resource a file-time query and publishes its path, identity, counters and state to
 * the property system, all read-only.
 */
#include "resource/resource.h"

#include "foundation/file.h"
#include "foundation/property.h"

RK_REGISTER_ABSTRACT_CLASS(cResource, RkObject)

s64 cResource::getFileTime(const char* path)
{
    RkFile::FileInfo info;
    // A null path or one that `findFirst` cannot match yields 0.
    if (!path || !info.findFirst(path))
        return 0;
    return info.mLastWrite;
}

void cResource::addProperties(RkPropertyList& list)
{
    // `mPath` is a char array, so it is published through a getter lambda; the null setter keeps
    // it read-only.
    list.addAccessor("mPath", RK_PT_CSTRING, RK_PA_READONLY, this,
                     [](RkObject* o, void* out) { *static_cast<const char**>(out) = static_cast<cResource*>(o)->mPath; },
                     nullptr);
    list.addGroup("Desc");
    list.add("mID", RK_PT_U64, &mID, this, RK_PA_READONLY);
    list.add("mRefCount", RK_PT_S32, &mRefCount, this, RK_PA_READONLY);
    list.add("mSize", RK_PT_U32, &mSize, this, RK_PA_READONLY);
    list.add("mAttr", RK_PT_U32, &mAttr, this, RK_PA_READONLY);
    // `mState` is atomic, so it is read through `state()` with acquire ordering rather than
    // exposed by address.
    list.addAccessor(
        "mState", RK_PT_U32, RK_PA_READONLY, this,
        [](RkObject* o, void* out) { *static_cast<u32*>(out) = static_cast<cResource*>(o)->state(); }, nullptr);
    list.addAccessor(
        "mQuality", RK_PT_U32, RK_PA_READONLY, this,
        [](RkObject* o, void* out) { *static_cast<u32*>(out) = static_cast<cResource*>(o)->quality(); }, nullptr);
    list.addGroupEnd();
}
