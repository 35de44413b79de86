/*
 * Finds a resource already held, or starts a cached background load when its file exists; answers
 * null without a resource system or a file.
 */
#include "app/area_resources.h"

#include "foundation/file.h"

cResource* areaRequest(const RkClassInfo* type, const char* path)
{
    sResource* resources = sResource::sInstance;
    if (!resources)
        return nullptr;
    if (cResource* held = resources->getResource(type, path, sResource::REQ_FIND))
        return held;
    char file[1024];
    if (!resources->getFilePath(type, path, file, sizeof file) || !RkFile::exists(file))
        return nullptr;
    return resources->getResource(type, path, sResource::REQ_ASYNC | sResource::REQ_CACHE);
}
