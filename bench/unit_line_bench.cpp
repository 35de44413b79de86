// Moving 10 000 units on one parallel move line against the same work in a plain loop over the
// same units: the ratio is what the line walk and the job dispatch cost.
#include <benchmark/benchmark.h>

#include <vector>

#include "foundation/main_system.h"
#include "foundation/categories.h"
#include "scene/unit_system.h"

namespace {

constexpr int kUnits = 10000;

class tBenchUnit : public cUnit {
    RK_CLASS(tBenchUnit)

public:
    void move() override
    {
        float sum = 0;
        for (float v : mValues)
            sum += v * v * mDeltaTime;
        mSum = sum;
    }

    float mValues[64] = {};
    float mSum = 0;
};

} // namespace

RK_REGISTER_CLASS(tBenchUnit, cUnit)

namespace {

struct Scene {
    sMain* main;
    sUnit* units;
    std::vector<tBenchUnit*> list;

    Scene()
    {
        rkCreateCategories(); // units come from the "Unit" heap, as in the program
        main = new sMain();
        units = new sUnit();
        for (int i = 0; i < kUnits; ++i) {
            auto* unit = new tBenchUnit();
            for (int k = 0; k < 64; ++k)
                unit->mValues[k] = float(i + k);
            units->addUnit(unit, 0);
            list.push_back(unit);
        }
        units->mMoveLine[0].mParallel = false;
        units->moveLine(0); // every unit past its init
    }
    void configure(u32 threads, bool parallel, bool staticScheduling)
    {
        main->mJobThreadNum = threads;
        main->mStaticJobScheduling = staticScheduling;
        main->frameStep(); // takes the thread count for the frame
        units->mMoveLine[0].mParallel = parallel;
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
        for (tBenchUnit* unit : s.list)
            unit->move();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kUnits);
}

void BM_SerialLine(benchmark::State& state)
{
    Scene& s = scene();
    s.configure(1, false, false);
    for (auto _ : state) {
        s.units->moveLine(0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kUnits);
}

void BM_ParallelLine(benchmark::State& state)
{
    Scene& s = scene();
    s.configure(u32(state.range(0)), true, state.range(1) != 0);
    for (auto _ : state) {
        s.units->moveLine(0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kUnits);
}

} // namespace

BENCHMARK(BM_PlainLoop);
BENCHMARK(BM_SerialLine);
BENCHMARK(BM_ParallelLine)->ArgNames({"threads", "static"})->Args({1, 0})->Args({2, 0})->Args({2, 1});
BENCHMARK_MAIN();
