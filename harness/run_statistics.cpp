/*
 * Reduces per-frame times to one run's rates and percentiles, and a benchmark's AvgFPS values to
 * their spread over runs; frameStatistics calls percentileMs for the median, 95th and 99th
 * percentiles.
 */
#include "harness/run_statistics.h"

#include <algorithm>
#include <cmath>

namespace harness {

// Nearest rank on a sorted copy: p99 of 100 frames takes rank 99, index 98, and p 0 gives the
// smallest.
double percentileMs(std::vector<double> frameMs, double p)
{
    if (frameMs.empty())
        return 0.0;
    std::sort(frameMs.begin(), frameMs.end());
    const double rank = std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * double(frameMs.size()));
    const size_t index = rank < 1.0 ? 0 : size_t(rank) - 1;
    return frameMs[std::min(index, frameMs.size() - 1)];
}

FrameStatistics frameStatistics(const std::vector<double>& frameMs)
{
    FrameStatistics out;
    if (frameMs.empty())
        return out;
    out.frames = unsigned(frameMs.size());
    double totalMs = 0.0;
    for (double ms : frameMs)
        totalMs += ms;
    out.seconds = totalMs / 1000.0;
    out.averageFps = totalMs > 0.0 ? 1000.0 * double(out.frames) / totalMs : 0.0;
    out.medianMs = percentileMs(frameMs, 50.0);
    out.p95Ms = percentileMs(frameMs, 95.0);
    out.p99Ms = percentileMs(frameMs, 99.0);

    std::vector<double> slowest = frameMs;
    // The 1% low averages the slowest hundredth, at least one frame. Of 100 frames only the
    // slowest counts, so a 500 ms frame gives 2 FPS.
    const size_t count = std::max<size_t>(1, slowest.size() / 100);
    std::partial_sort(slowest.begin(), slowest.begin() + long(count), slowest.end(), std::greater<double>());
    double slowMs = 0.0;
    for (size_t i = 0; i < count; ++i)
        slowMs += slowest[i];
    out.onePercentLowFps = slowMs > 0.0 ? 1000.0 * double(count) / slowMs : 0.0;
    return out;
}

RepeatStatistics repeatStatistics(const std::vector<double>& values)
{
    RepeatStatistics out;
    out.runs = unsigned(values.size());
    if (values.empty())
        return out;
    double sum = 0.0;
    for (double v : values)
        sum += v;
    out.mean = sum / double(values.size());
    // Sample deviation with n − 1, computed only from two values on.
    if (values.size() > 1) {
        double squares = 0.0;
        for (double v : values)
            squares += (v - out.mean) * (v - out.mean);
        out.standardDeviation = std::sqrt(squares / double(values.size() - 1));
    }
    // A mean of 0 gives a coefficient of 0 rather than dividing by zero.
    out.coefficientOfVariation = out.mean != 0.0 ? out.standardDeviation / out.mean : 0.0;
    return out;
}

} // namespace harness
