#pragma once
// Shared libraries loaded at run time (the harness plug-in).
#include <string>

namespace platform {

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary() { close(); }
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Loads the library at `path` exactly: a path without a "/" is never looked up on the
    // library search path. False, with the loader's reason in `error`, when it fails.
    bool open(const std::string& path, std::string* error);
    // The address of an exported symbol, or null.
    void* symbol(const char* name) const;
    void close();
    bool isOpen() const { return mHandle != nullptr; }

private:
    void* mHandle = nullptr;
};

} // namespace platform
