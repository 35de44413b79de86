#pragma once
// Sprite layout sources of the content tree: "<name>.sprmap.xml" is the layout's editable form
// (the engine's XML object form, as rSprLayoutXml saves it; ui/sprite_layout_resource.h has an
// example) and makes the "sprmap" file beside it, the form the program loads.
#include <string>
#include <vector>

#include "foundation/types.h"

bool buildSpriteLayout(const std::string& xml, std::vector<u8>& out, std::string& error);
