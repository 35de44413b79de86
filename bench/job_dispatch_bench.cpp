// Job dispatch: 4096 jobs through the job list on one and on two threads, and the same work in a
// plain loop. Two kinds of job: tiny ones (a 64-float sum, tens of nanoseconds), where dispatch
// must cost less than it gains, and ones of about a microsecond, where two threads must pay off.
#include <vector>

#include "bench/bench_ratios.h"
#include "foundation/main_system.h"

namespace {

constexpr int kJobs = 4096;
constexpr int kTinyRounds = 1;
constexpr int kMicroRounds = 26; // about 1 µs a job on this machine class

struct Work {
    float values[64];
    float sum;
    int rounds;
};

void doWork(void* arg)
{
    auto* work = static_cast<Work*>(arg);
    float sum = 0;
    for (int r = 0; r < work->rounds; ++r) {
        for (float v : work->values)
            sum += v * v;
        benchmark::DoNotOptimize(sum); // one round may not be folded into the next
    }
    work->sum = sum;
}

std::vector<Work>& workItems(int rounds)
{
    static std::vector<Work> items(kJobs);
    for (int i = 0; i < kJobs; ++i) {
        for (int k = 0; k < 64; ++k)
            items[i].values[k] = float(i + k);
        items[i].rounds = rounds;
    }
    return items;
}

void BM_PlainLoop(benchmark::State& state)
{
    std::vector<Work>& items = workItems(int(state.range(0)));
    for (auto _ : state) {
        for (Work& w : items)
            doWork(&w);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kJobs);
}

void BM_JobDispatch(benchmark::State& state)
{
    static sMain* main = new sMain();
    std::vector<Work>& items = workItems(int(state.range(0)));
    main->mJobThreadNum = u32(state.range(1));
    main->mStaticJobScheduling = state.range(2) != 0;
    main->frameStep();
    for (auto _ : state) {
        for (Work& w : items)
            main->addJob(&doWork, &w);
        main->dispatchJobs(0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kJobs);
}

void dispatchArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"rounds", "threads", "static"});
    for (int rounds : {kTinyRounds, kMicroRounds})
        for (auto threadsAndStatic : {std::pair{1, 0}, std::pair{2, 0}, std::pair{2, 1}})
            b->Args({rounds, threadsAndStatic.first, threadsAndStatic.second});
}

} // namespace

BENCHMARK(BM_PlainLoop)->ArgName("rounds")->Arg(kTinyRounds)->Arg(kMicroRounds)->UseRealTime();
BENCHMARK(BM_JobDispatch)->Apply(dispatchArgs)->UseRealTime();

int main(int argc, char** argv)
{
    return runBenchmarksWithRatios(
        argc, argv,
        {{"tiny jobs: 2 threads / 1 thread", "BM_JobDispatch/rounds:1/threads:2/static:0/real_time",
          "BM_JobDispatch/rounds:1/threads:1/static:0/real_time", BenchRatio::AtMost, 1.0},
         // Static scheduling hands out jobs by number (j mod threads), not in chunks.
         {"tiny jobs, static: 2 threads / 1 thread", "BM_JobDispatch/rounds:1/threads:2/static:1/real_time",
          "BM_JobDispatch/rounds:1/threads:1/static:0/real_time", BenchRatio::Info},
         {"1 us jobs: speed-up of 2 threads over 1", "BM_JobDispatch/rounds:26/threads:1/static:0/real_time",
          "BM_JobDispatch/rounds:26/threads:2/static:0/real_time", BenchRatio::AtLeast, 1.6},
         {"1 us jobs, static: speed-up of 2 threads over 1", "BM_JobDispatch/rounds:26/threads:1/static:0/real_time",
          "BM_JobDispatch/rounds:26/threads:2/static:1/real_time", BenchRatio::AtLeast, 1.6},
         {"tiny jobs: 1-thread dispatch / plain loop", "BM_JobDispatch/rounds:1/threads:1/static:0/real_time",
          "BM_PlainLoop/rounds:1/real_time", BenchRatio::Info}});
}
