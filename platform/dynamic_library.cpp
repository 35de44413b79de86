#include "platform/dynamic_library.h"

#include <dlfcn.h>

namespace platform {

bool DynamicLibrary::open(const std::string& path, std::string* error)
{
    close();
    // dlopen searches the library path for a bare name; "./" keeps it a file name.
    const std::string exact = path.find('/') == std::string::npos ? "./" + path : path;
    mHandle = dlopen(exact.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!mHandle && error) {
        const char* reason = dlerror();
        *error = reason ? reason : "unknown reason";
    }
    return mHandle != nullptr;
}

void* DynamicLibrary::symbol(const char* name) const
{
    return mHandle && name ? dlsym(mHandle, name) : nullptr;
}

void DynamicLibrary::close()
{
    if (mHandle)
        dlclose(mHandle);
    mHandle = nullptr;
}

} // namespace platform
