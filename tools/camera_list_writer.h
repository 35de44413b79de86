#pragma once
// Turns the text form of a camera list ("<name>.lcm.txt") into an "LCM" file
// (render/camera_list_format.h). One statement a line, '#' starts a comment:
//
//   cut Opening                               # a cut, named for the reader (the file keeps the order)
//   key 0   position 0 1.6 6  target 0 1 0  fov 50  ease inout
//   key 90  position 3 2 4    roll 8
//   cut Close horizontal                      # its fields of view are horizontal
//   key 0   position 1 1.5 2  target 0 1.4 0  fov 70
//   empty                                     # an empty cut: playback skips it
//
// A key gives its frame (ascending within the cut), then any of:
//   position x y z   where the camera stands
//   target x y z     the point it looks at (never where it stands)
//   roll degrees     turns the camera about its view direction (positive: its up vector
//                    towards its right)
//   fov degrees      the field of view, vertical unless the cut says "horizontal"
//   ease name        how the values move on to the next key: linear, in (speeding up), out
//                    (slowing down), inout, step (held until the next key)
// The first key of a cut needs a position and a target; every later key takes what it leaves out
// from the key before. Otherwise roll is 0, fov 60 and ease linear. A cut holds the frames 0 to
// its last key's frame, baked one by one (render/camera_cut_bake.h); at most 256 cuts.
#include <string>
#include <vector>

#include "foundation/types.h"

bool buildCameraList(const std::string& text, std::vector<u8>& out, std::string& error);
