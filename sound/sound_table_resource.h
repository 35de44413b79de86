#pragma once
// What the sound table resources share: their files are read whole and checked before anything
// is taken from them, and a load that fails says why (lastError(), and standard error).
#include <string>
#include <vector>

#include "foundation/binary_view.h"
#include "resource/resource_system.h"

// Sound table files are small; packages carry sample data.
constexpr u64 kSoundTableFileLimit = 64ull << 20;
constexpr u64 kSoundPackageFileLimit = 1ull << 30;

// Records `why` in `error`, says it on standard error with the resource's name and returns false.
bool soundTableRefuse(const cResource& resource, std::string& error, std::string why);

// Reads a whole file of at most `limit` bytes; false (refused as above) when it cannot.
bool soundReadTableFile(const cResource& resource, RkStream& stream, u64 limit, std::vector<u8>& out, std::string& error);

// Releases a counted reference and clears the pointer.
void soundReleaseResource(cResource*& resource);
template <class T> void soundRelease(T*& resource)
{
    cResource* r = resource;
    soundReleaseResource(r);
    resource = nullptr;
}
// A counted reference to the resource of class T at `path` (REQ_LOAD unless told), or null when
// there is no resource system or it cannot be loaded.
cResource* soundRequestResource(const RkClassInfo* type, const std::string& path, u32 flags);
template <class T> T* soundRequest(const std::string& path, u32 flags = sResource::REQ_LOAD)
{
    return static_cast<T*>(soundRequestResource(&T::sClassInfo, path, flags));
}
