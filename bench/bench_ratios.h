#pragma once
// Runs a program's benchmarks and then prints ratios of their wall-clock times, so that a
// comparison is measured side by side in one run on one machine state. Each ratio names two
// benchmark runs exactly as Google Benchmark prints them and the goal it is held to (or none,
// for a figure shown for information).
//
// Unless the command line says otherwise, every benchmark runs nine times with the repetitions
// of all of them interleaved at random, and the medians are compared: on a shared machine a
// burst of other work then lands on both sides of a ratio instead of on one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

struct BenchRatio {
    enum Goal { AtMost, AtLeast, Info };
    // Wall-clock time, or the processor time of the benchmark's thread: the steadier measure
    // on a shared machine, for benchmarks that run on one thread.
    enum Clock { Wall, Cpu };
    const char* label;
    const char* numerator;   // benchmark run names
    const char* denominator;
    Goal goal;
    double limit = 0;
    Clock clock = Wall;
};

namespace bench_detail {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {} // no colour codes: the output goes into notes

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
                mMedian[run.run_name.str()] = {run.GetAdjustedRealTime() / unit, run.GetAdjustedCPUTime() / unit};
            } else if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                double iterations = double(run.iterations);
                mTimes[run.benchmark_name()].push_back(
                    {run.real_accumulated_time / iterations, run.cpu_accumulated_time / iterations});
            }
        }
    }

    // Median seconds per iteration on the clock asked for, or a negative value when the run
    // did not happen.
    double seconds(const std::string& name, BenchRatio::Clock clock) const
    {
        auto pick = [clock](const Times& t) { return clock == BenchRatio::Wall ? t.wall : t.cpu; };
        auto median = mMedian.find(name);
        if (median != mMedian.end())
            return pick(median->second);
        auto found = mTimes.find(name);
        if (found == mTimes.end())
            return -1;
        std::vector<double> times;
        for (const Times& t : found->second)
            times.push_back(pick(t));
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }

private:
    struct Times {
        double wall, cpu;
    };
    std::map<std::string, std::vector<Times>> mTimes;
    std::map<std::string, Times> mMedian; // by run name, without the aggregate's suffix
};

} // namespace bench_detail

inline int runBenchmarksWithRatios(int argc, char** argv, std::initializer_list<BenchRatio> ratios)
{
    std::vector<char*> args(argv, argv + argc);
    auto given = [&](const char* flag) {
        for (int i = 1; i < argc; ++i)
            if (std::string(argv[i]).rfind(flag, 0) == 0)
                return true;
        return false;
    };
    static char repetitions[] = "--benchmark_repetitions=9";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    static char aggregatesOnly[] = "--benchmark_display_aggregates_only=true";
    if (!given("--benchmark_repetitions")) {
        args.push_back(repetitions);
        if (!given("--benchmark_enable_random_interleaving"))
            args.push_back(interleaving);
        if (!given("--benchmark_display_aggregates_only") && !given("--benchmark_report_aggregates_only"))
            args.push_back(aggregatesOnly);
    }
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    bench_detail::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nRatios (numerator / denominator; wall-clock time unless marked [cpu]):\n");
    for (const BenchRatio& r : ratios) {
        double top = reporter.seconds(r.numerator, r.clock);
        double bottom = reporter.seconds(r.denominator, r.clock);
        std::string label = std::string(r.label) + (r.clock == BenchRatio::Cpu ? " [cpu]" : "");
        if (top < 0 || bottom <= 0) {
            std::printf("  %-50s not measured (filtered out or failed)\n", label.c_str());
            continue;
        }
        double ratio = top / bottom;
        // The absolute times beside the ratio: a ratio alone hides which side moved.
        char times[64];
        std::snprintf(times, sizeof times, "(%.4g ms / %.4g ms)", top * 1e3, bottom * 1e3);
        if (r.goal == BenchRatio::Info) {
            std::printf("  %-50s %6.3f   %s\n", label.c_str(), ratio, times);
            continue;
        }
        bool met = r.goal == BenchRatio::AtMost ? ratio <= r.limit : ratio >= r.limit;
        std::printf("  %-50s %6.3f   goal %s %.2f: %s   %s\n", label.c_str(), ratio,
                    r.goal == BenchRatio::AtMost ? "<=" : ">=", r.limit, met ? "met" : "NOT MET", times);
    }
    return 0;
}
