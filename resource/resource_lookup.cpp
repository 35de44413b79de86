/*
 * Looks for the named resource in two passes. First every type is asked only for a resource
 * already held, so a held later type wins over an earlier type's file. Then a type is loaded only
 * if its file exists, since loading a missing file stops the program.
 */
#include "resource/resource_lookup.h"

#include "foundation/file.h"

cResource* rkFindOrLoadResource(sResource& resources, const RkClassInfo* const* types, u32 typeCount, const char* path)
{
    if (!path || !path[0] || !sResource::isAcceptablePath(path))
        return nullptr;
    for (u32 i = 0; i < typeCount; ++i)
        if (cResource* found = resources.getResource(types[i], path, sResource::REQ_LOAD | sResource::REQ_FIND))
            return found;
    for (u32 i = 0; i < typeCount; ++i) {
        char file[1024];
        if (resources.getFilePath(types[i], path, file, sizeof file) && RkFile::exists(file))
            if (cResource* loaded = resources.getResource(types[i], path, sResource::REQ_LOAD))
                return loaded;
    }
    return nullptr;
}
