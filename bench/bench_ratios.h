#pragma once
// Runs a program's benchmarks and then prints ratios of their wall-clock times, so that a
// comparison is measured side by side in one run on one machine state. Each ratio names two
// benchmark runs exactly as Google Benchmark prints them and the goal it is held to (or none,
// for a figure shown for information); with repetitions the median of each is used.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

struct BenchRatio {
    enum Goal { AtMost, AtLeast, Info };
    const char* label;
    const char* numerator;   // benchmark run names
    const char* denominator;
    Goal goal;
    double limit = 0;
};

namespace bench_detail {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {} // no colour codes: the output goes into notes

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0)
                mSeconds[run.benchmark_name()].push_back(run.real_accumulated_time / double(run.iterations));
    }

    // Median seconds per iteration, or a negative value when the run did not happen.
    double seconds(const std::string& name) const
    {
        auto found = mSeconds.find(name);
        if (found == mSeconds.end())
            return -1;
        std::vector<double> times = found->second;
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }

private:
    std::map<std::string, std::vector<double>> mSeconds;
};

} // namespace bench_detail

inline int runBenchmarksWithRatios(int argc, char** argv, std::initializer_list<BenchRatio> ratios)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench_detail::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nRatios (wall-clock time, numerator / denominator):\n");
    for (const BenchRatio& r : ratios) {
        double top = reporter.seconds(r.numerator);
        double bottom = reporter.seconds(r.denominator);
        if (top < 0 || bottom <= 0) {
            std::printf("  %-50s not measured (filtered out or failed)\n", r.label);
            continue;
        }
        double ratio = top / bottom;
        if (r.goal == BenchRatio::Info) {
            std::printf("  %-50s %6.3f\n", r.label, ratio);
            continue;
        }
        bool met = r.goal == BenchRatio::AtMost ? ratio <= r.limit : ratio >= r.limit;
        std::printf("  %-50s %6.3f   goal %s %.2f: %s\n", r.label, ratio, r.goal == BenchRatio::AtMost ? "<=" : ">=",
                    r.limit, met ? "met" : "NOT MET");
    }
    return 0;
}
