#pragma once
// Turns the text form of a settings-default table into a "CFG" file.
//
//   # a comment
//   [Display]
//   columns = default | low | high
//   Resolution = 1280x720 | 960x540 | 1920x1080
//
// The first column is the text every variant gets; a later column's text replaces it for a
// variant whose name contains that column's label.
#include <string>
#include <vector>

#include "foundation/types.h"

bool buildConfigTable(const std::string& source, std::vector<u8>& out, std::string& error);
