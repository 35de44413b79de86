// Moving 10 000 units on one move line: serially, as jobs on one and on two threads, and the
// same work in a plain loop over the same units. Light units (a 64-float sum) show what the
// line walk and the job dispatch cost; units of about a microsecond show what two threads gain.
#include <vector>

#include "bench/bench_ratios.h"
#include "foundation/categories.h"
#include "foundation/main_system.h"
#include "scene/unit_system.h"

namespace {

constexpr int kUnits = 10000;
constexpr int kLightRounds = 1;
constexpr int kMicroRounds = 26; // about 1 µs a unit on this machine class

class tBenchUnit : public cUnit {
    RK_CLASS(tBenchUnit)

public:
    void move() override
    {
        float sum = 0;
        for (int r = 0; r < mRounds; ++r) {
            for (float v : mValues)
                sum += v * v * mDeltaTime;
            benchmark::DoNotOptimize(sum);
        }
        mSum = sum;
    }

    float mValues[64] = {};
    float mSum = 0;
    int mRounds = 1;
};

} // namespace

RK_REGISTER_CLASS(tBenchUnit, cUnit)

namespace {

// Line 0 holds the light units, line 1 the heavy ones.
u32 lineFor(int rounds) { return rounds == kLightRounds ? 0 : 1; }

struct Scene {
    sMain* main;
    sUnit* units;
    std::vector<tBenchUnit*> list[2];

    Scene()
    {
        rkCreateCategories(); // units come from the "Unit" heap, as in the program
        main = new sMain();
        units = new sUnit();
        for (int rounds : {kLightRounds, kMicroRounds}) {
            u32 line = lineFor(rounds);
            for (int i = 0; i < kUnits; ++i) {
                auto* unit = new tBenchUnit();
                for (int k = 0; k < 64; ++k)
                    unit->mValues[k] = float(i + k);
                unit->mRounds = rounds;
                units->addUnit(unit, line);
                list[line].push_back(unit);
            }
            units->mMoveLine[line].mParallel = false;
            units->moveLine(line); // every unit past its init
        }
    }
    u32 configure(int rounds, u32 threads, bool parallel, bool staticScheduling)
    {
        u32 line = lineFor(rounds);
        main->mJobThreadNum = threads;
        main->mStaticJobScheduling = staticScheduling;
        main->frameStep(); // takes the thread count for the frame
        units->mMoveLine[line].mParallel = parallel;
        return line;
    }
};

Scene& scene()
{
    static Scene* instance = new Scene();
    return *instance;
}

void BM_PlainLoop(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        for (tBenchUnit* unit : s.list[lineFor(int(state.range(0)))])
            unit->move();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kUnits);
}

void BM_SerialLine(benchmark::State& state)
{
    Scene& s = scene();
    u32 line = s.configure(int(state.range(0)), 1, false, false);
    for (auto _ : state) {
        s.units->moveLine(line);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kUnits);
}

void BM_ParallelLine(benchmark::State& state)
{
    Scene& s = scene();
    u32 line = s.configure(int(state.range(0)), u32(state.range(1)), true, state.range(2) != 0);
    for (auto _ : state) {
        s.units->moveLine(line);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kUnits);
}

void parallelArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"rounds", "threads", "static"});
    for (int rounds : {kLightRounds, kMicroRounds})
        for (auto threadsAndStatic : {std::pair{1, 0}, std::pair{2, 0}, std::pair{2, 1}})
            b->Args({rounds, threadsAndStatic.first, threadsAndStatic.second});
}

} // namespace

BENCHMARK(BM_PlainLoop)->ArgName("rounds")->Arg(kLightRounds)->Arg(kMicroRounds)->UseRealTime();
BENCHMARK(BM_SerialLine)->ArgName("rounds")->Arg(kLightRounds)->Arg(kMicroRounds)->UseRealTime();
BENCHMARK(BM_ParallelLine)->Apply(parallelArgs)->UseRealTime();

int main(int argc, char** argv)
{
    return runBenchmarksWithRatios(
        argc, argv,
        {{"1 us units: parallel 2 threads / serial", "BM_ParallelLine/rounds:26/threads:2/static:0/real_time",
          "BM_SerialLine/rounds:26/real_time", BenchRatio::AtMost, 0.6},
         {"1 us units: parallel 2 threads static / serial", "BM_ParallelLine/rounds:26/threads:2/static:1/real_time",
          "BM_SerialLine/rounds:26/real_time", BenchRatio::AtMost, 0.6},
         {"light units: parallel 2 threads / serial", "BM_ParallelLine/rounds:1/threads:2/static:0/real_time",
          "BM_SerialLine/rounds:1/real_time", BenchRatio::Info},
         {"light units: parallel 2 threads static / serial", "BM_ParallelLine/rounds:1/threads:2/static:1/real_time",
          "BM_SerialLine/rounds:1/real_time", BenchRatio::Info},
         {"light units: parallel 1 thread / serial", "BM_ParallelLine/rounds:1/threads:1/static:0/real_time",
          "BM_SerialLine/rounds:1/real_time", BenchRatio::Info},
         {"light units: serial line / plain loop", "BM_SerialLine/rounds:1/real_time", "BM_PlainLoop/rounds:1/real_time",
          BenchRatio::Info}});
}
