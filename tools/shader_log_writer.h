#pragma once
// Writes the shader log ("shaderlog.slg", render/shader_log.h) from its text form, one pair
// list a line; '#' starts a comment:
//
//   tLwScreenCopy 0 Point Tinted     a technique, a pass and value names (from variation 0,
//                                    each name sets its switch, as selection by name does)
//   tLwScreenClear 0                 variation 0
//   tLwMaterialStandard all          every pass and variation that has both shaders
//
// The techniques are looked up in the "BFX" files already built under <dataRoot>/nativePC, so a
// name, pass or value that does not exist there is an error.
#include <string>
#include <vector>

#include "foundation/types.h"

bool buildShaderLog(const std::string& source, const std::string& dataRoot, std::vector<u8>& out, std::string& error);
