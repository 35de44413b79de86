// Job dispatch overhead: the same small pieces of work through the job list and in a plain loop.
#include <benchmark/benchmark.h>

#include <vector>

#include "foundation/main_system.h"

namespace {

constexpr int kJobs = 4096;

struct Work {
    float values[64];
    float sum;
};

void doWork(void* arg)
{
    auto* work = static_cast<Work*>(arg);
    float sum = 0;
    for (float v : work->values)
        sum += v * v;
    work->sum = sum;
}

std::vector<Work>& workItems()
{
    static std::vector<Work> items = [] {
        std::vector<Work> out(kJobs);
        for (int i = 0; i < kJobs; ++i)
            for (int k = 0; k < 64; ++k)
                out[i].values[k] = float(i + k);
        return out;
    }();
    return items;
}

void BM_PlainLoop(benchmark::State& state)
{
    for (auto _ : state) {
        for (Work& w : workItems())
            doWork(&w);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kJobs);
}

void BM_JobDispatch(benchmark::State& state)
{
    static sMain* main = new sMain();
    main->mJobThreadNum = u32(state.range(0));
    main->mStaticJobScheduling = state.range(1) != 0;
    main->frameStep();
    for (auto _ : state) {
        for (Work& w : workItems())
            main->addJob(&doWork, &w);
        main->dispatchJobs(0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kJobs);
}

} // namespace

BENCHMARK(BM_PlainLoop);
BENCHMARK(BM_JobDispatch)->ArgNames({"threads", "static"})->Args({1, 0})->Args({2, 0})->Args({2, 1});
BENCHMARK_MAIN();
