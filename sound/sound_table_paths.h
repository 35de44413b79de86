#pragma once
// Resource paths inside sound table files: zero-terminated, short enough for a resource and
// relative (resource/resource_system.h).
#include <string>

#include "foundation/binary_view.h"

// Reads the path at `offset`; false with the reason (naming it `what`) when it is not there or
// not a path the resource system takes.
bool readSoundTablePath(const RkBinaryView& file, u64 offset, const char* what, std::string& out, std::string& error);
// Whether a path may be written; false with the reason.
bool checkSoundTablePath(const std::string& path, const char* what, std::string& error);
