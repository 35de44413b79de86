#pragma once
// What our plug-in keeps of one run, and the files it writes from it: a JSON record, the frame
// times as CSV and a plot of them as SVG.
#include <string>
#include <utility>
#include <vector>

#include "harness/run_statistics.h"

namespace harness {

struct RunRecord {
    std::string benchmark;
    unsigned run = 1; // 1-based, of `repeats`
    unsigned repeats = 1;
    std::string date; // ISO 8601, UTC
    std::vector<std::pair<std::string, std::string>> settings; // as read back after applying
    std::string programVersion, processor, glRenderer, glVersion, glVendor;
    int renderWidth = 0, renderHeight = 0;
    bool failed = false;
    std::string failure;
    double avgFps = 0.0;         // the program's "AvgFPS"
    double nominalFrames = 0.0;  // the program's summed nominal frame time ("FrameTime")
    std::vector<double> frameMs;       // per frame, by the plug-in's monotonic clock
    std::vector<double> nominalDelta;  // per frame, the program's nominal frame time (frames)
    FrameStatistics stats;
    bool hasRepeatStatistics = false;
    RepeatStatistics repeatStats; // over the runs of this benchmark so far
};

// The driver part of an OpenGL version text ("4.5 (Core Profile) Mesa 22.3.6" gives
// "Mesa 22.3.6"; empty when the text has nothing after the version).
std::string glDriverOf(const std::string& glVersion);
// "bench demo" becomes "bench_demo": only letters, digits, '-' and '_' reach a file name.
std::string fileNameOf(const std::string& benchmark);

std::string runJson(const RunRecord& record, const std::string& csvName, const std::string& svgName);
std::string frameCsv(const RunRecord& record);
std::string frameSvg(const RunRecord& record);

} // namespace harness
