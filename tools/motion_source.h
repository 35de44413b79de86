#pragma once
// The text motion lists are made from ("<name>.lmt.txt" becomes "<name>.lmt"; "<name>.mot.txt"
// becomes "<name>.mot" from its one motion). One statement a line, '#' starts a comment:
//
//   skeleton nativePC/model/cast/singer.chr.txt  # the character the motions are made for (a
//                                       # character source under content/), or "standard"
//   tempo 120                           # beats a minute for the dance moves that give none
//   bounds 0.004 0.0005                 # the writer's error bounds: radians, metres
//
//   motion 0 idle                       # number, then a generator and its settings
//   motion 1 walk speed 1.4             #   (tools/motion_cycles.h: frames, speed, angle,
//   motion 2 turn angle -90             #   tempo, beats)
//   motion 8 bounce beats 4
//   motion 20 keyed frames 60 loop 0    # keyed poses; "loop -1" plays once
//     key 0  joint 11 rotate 0 0 -40 ease inout   # a joint's rotation (degrees about x, then
//     key 30 joint 11 rotate 0 0 -80              #   y, then z) at a frame
//     key 0  joint 0 position 0 -0.02 0           # a joint's shift from where it rests
//     key 0  root position 0 0 0 yaw 0            # the path: where the character stands and
//     key 60 root position 0 0 1.2 yaw 0          #   its heading (degrees)
//     plant                             # the feet stay where they stand at frame 0
//     event 0 1 10                      # sequence track 0 (0-3): event bits 1 for 10 frames,
//     event 0 0 50                      #   each entry after the one before
//
// Keys of one joint (or of the root) come in rising frames; between two keys values move by the
// earlier key's ease (linear, in, out, inout, step), before the first key they hold it and after
// the last they hold that. A keyed motion with "plant", and every generator, needs a skeleton.
// Motions are any numbers from 0 to 255 (motion players reach motions by list x 256 + number).
#include <functional>
#include <string>
#include <vector>

#include "foundation/types.h"

// Reads a character source by its path under the content root; false when there is none.
using MotionSkeletonReader = std::function<bool(const std::string& path, std::string& text)>;

bool buildMotionListSource(const std::string& text, const MotionSkeletonReader& read, std::vector<u8>& out,
                           std::string& error);
// A motion file from a source of exactly one motion.
bool buildMotionFileSource(const std::string& text, const MotionSkeletonReader& read, std::vector<u8>& out,
                           std::string& error);
