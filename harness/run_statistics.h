#pragma once
// The numbers of a run from its frame times, and of several runs from their average rates.
#include <vector>

namespace harness {

struct FrameStatistics {
    unsigned frames = 0;
    double seconds = 0.0;      // the frame times summed
    double averageFps = 0.0;   // frames / seconds
    double medianMs = 0.0;     // frame-time percentiles, nearest rank
    double p95Ms = 0.0;
    double p99Ms = 0.0;
    double onePercentLowFps = 0.0; // the rate of the slowest 1 % of frames (at least one frame)
};

// Percentile p (0 to 100) by nearest rank: the smallest time with at least p % of the frames
// at or below it. 0 for no frames.
double percentileMs(std::vector<double> frameMs, double p);
// All zero for no frames.
FrameStatistics frameStatistics(const std::vector<double>& frameMs);

struct RepeatStatistics {
    unsigned runs = 0;
    double mean = 0.0;
    double standardDeviation = 0.0;     // of the sample (n - 1); 0 for one run
    double coefficientOfVariation = 0.0; // standard deviation / mean; 0 when the mean is 0
};

RepeatStatistics repeatStatistics(const std::vector<double>& values);

} // namespace harness
