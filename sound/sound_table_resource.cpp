/*
 * Helpers the sound table resources share. A refused load records its reason and prints it with
 * the resource's class and path. Requests and releases go through sResource::sInstance only when
 * it exists. Whole files are read under a byte limit.
 */
#include "sound/sound_table_resource.h"

#include <cstdio>

#include "resource/resource_system.h"

bool soundTableRefuse(const cResource& resource, std::string& error, std::string why)
{
    error = std::move(why);
    std::fprintf(stderr, "%s %s: %s\n", resource.className(), resource.mPath[0] ? resource.mPath : "(no path)",
                 error.c_str());
    return false;
}

void soundReleaseResource(cResource*& resource)
{
    if (resource && sResource::sInstance)
        sResource::sInstance->release(resource);
    // The pointer is cleared even when there is no resource system, so the caller never keeps a
    // reference it no longer owns.
    resource = nullptr;
}

cResource* soundRequestResource(const RkClassInfo* type, const std::string& path, u32 flags)
{
    // An empty path is answered with null before the resource system is asked.
    if (!sResource::sInstance || path.empty())
        return nullptr;
    return sResource::sInstance->getResource(type, path.c_str(), flags);
}

bool soundReadTableFile(const cResource& resource, RkStream& stream, u64 limit, std::vector<u8>& out, std::string& error)
{
    std::string why;
    // soundTableRefuse runs only when the read fails, and it returns false, so the result is the
    // read's success.
    return rkReadWholeStream(stream, limit, out, why) || soundTableRefuse(resource, error, why);
}
