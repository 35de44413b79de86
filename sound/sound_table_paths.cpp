/*
 * Checks resource paths in sound tables: shorter than cResource::kMaxPath and accepted by
 * sResource::isAcceptablePath. A failure message names the field `what`.
 */
#include "sound/sound_table_paths.h"

#include "resource/resource_system.h"

bool checkSoundTablePath(const std::string& path, const char* what, std::string& error)
{
    const char* why = nullptr;
    if (path.size() >= cResource::kMaxPath || !sResource::isAcceptablePath(path.c_str(), &why)) {
        // The reason in parentheses is added only when isAcceptablePath set `why`; otherwise the
        // message ends at "resource path".
        error = std::string(what) + " \"" + path + "\" is not a resource path" + (why ? std::string(" (") + why + ")" : "");
        return false;
    }
    return true;
}

bool readSoundTablePath(const RkBinaryView& file, u64 offset, const char* what, std::string& out, std::string& error)
{
    if (!file.textAt(offset, out, cResource::kMaxPath - 1)) {
        error = std::string(what) + " at offset " + rkNumberText(offset) + " is not a terminated path inside the file";
        return false;
    }
    // A path read from the file passes the same check that is applied before writing one.
    return checkSoundTablePath(out, what, error);
}
