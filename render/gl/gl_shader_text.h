#pragma once
// The text the OpenGL backend compiles for a shader: the device's declarations, the content's
// text and the epilogue of the Direct3D 9 pixel rules. The shader compiler checks exactly this.
#include <string>

#include "render/device/resources.h"

std::string glShaderText(RdShaderStage stage, const std::string& source);
