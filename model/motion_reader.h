#pragma once
// Reads motion lists ("LMT") and motions ("MOT") held in memory (model/motion_format.h). A file
// is checked whole: a count or offset that does not fit the file, per-frame data shorter than
// the frame count, a key count beyond its data, sequence entries past the end, a loop frame at
// or past the frame count, a motion of no frames, or values that are not finite numbers each
// fail the read with a message saying where. What a file asks to be decoded may not add up to
// more than the file holds, so tracks or motions that share their data cannot make a small
// file decode into a huge one.
#include <memory>
#include <string>
#include <vector>

#include "model/motion_data.h"

class RkBinaryView;

// One motion per number; null where the list has none. Returns what is wrong, or nothing.
std::string rkReadMotionList(const RkBinaryView& file, std::vector<std::unique_ptr<MotionData>>& out);
std::string rkReadMotionFile(const RkBinaryView& file, MotionData& out);
