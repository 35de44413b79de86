#pragma once
// Writes "BFX" shader files (render/bfx_format.h) from their plain-data form.
#include <string>
#include <vector>

#include "render/shaders/bfx_file.h"

// False when the data cannot be written as a valid file (too many entries, bindings out of
// group order, indexes past their tables).
bool writeBfx(const BfxFile& file, std::vector<u8>& out, std::string& error);
