// Category heap against glibc malloc on the same mixed sequence of allocations and frees, with
// and without the heap's lock. The heap runs also report how far into its region the sequence
// reached (peak_region) beside the peak of bytes handed out (peak_used): their gap is what
// fragmentation costs.
#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/bench_ratios.h"
#include "foundation/heap_allocator.h"

namespace {

struct Step {
    bool allocate;
    u32 size;
    u32 slot;
};

// A working set of 4096 live blocks, sizes skewed small like engine objects and strings.
const std::vector<Step>& sequence()
{
    static const std::vector<Step> steps = [] {
        std::mt19937 random(1234);
        std::vector<Step> out;
        std::vector<bool> live(4096, false);
        for (int i = 0; i < 200000; ++i) {
            u32 slot = random() % 4096;
            u32 size = (random() % 8 == 0) ? 256 + random() % 8192 : 8 + random() % 248;
            out.push_back({!live[slot], size, slot});
            live[slot] = !live[slot];
        }
        for (u32 slot = 0; slot < 4096; ++slot)
            if (live[slot])
                out.push_back({false, 0, slot});
        return out;
    }();
    return steps;
}

template <class Alloc, class Free> void run(benchmark::State& state, Alloc alloc, Free release)
{
    std::vector<void*> slots(4096, nullptr);
    for (auto _ : state) {
        for (const Step& step : sequence()) {
            if (step.allocate)
                slots[step.slot] = alloc(step.size);
            else
                release(slots[step.slot]);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(sequence().size()));
}

// One untimed pass over the sequence from a fresh heap: the furthest byte of the region any
// block reached, and the most bytes handed out at once.
void reportRegionUse(benchmark::State& state)
{
    RkHeapAllocator heap(0, "bench", 64u << 20);
    std::vector<void*> slots(4096, nullptr);
    uintptr_t start = uintptr_t(heap.regionStart());
    uintptr_t peakEnd = start;
    for (const Step& step : sequence()) {
        if (step.allocate) {
            slots[step.slot] = heap.alloc(step.size, 16);
            peakEnd = std::max(peakEnd, uintptr_t(slots[step.slot]) + step.size);
        } else {
            heap.free(slots[step.slot]);
        }
    }
    state.counters["peak_region_KiB"] = double(peakEnd - start) / 1024;
    state.counters["peak_used_KiB"] = double(heap.maxUsedSize()) / 1024;
}

void BM_HeapAllocator(benchmark::State& state)
{
    RkHeapAllocator heap(0, "bench", 64u << 20);
    run(state, [&](u32 size) { return heap.alloc(size, 16); }, [&](void* p) { heap.free(p); });
    reportRegionUse(state);
}

void BM_HeapAllocatorLocked(benchmark::State& state)
{
    RkHeapAllocator heap(0, "bench", 64u << 20);
    heap.setAttr(heap.attr() | RK_ALLOC_ALWAYS_LOCK);
    run(state, [&](u32 size) { return heap.alloc(size, 16); }, [&](void* p) { heap.free(p); });
}

void BM_GlibcMalloc(benchmark::State& state)
{
    run(state, [](u32 size) { return std::malloc(size); }, [](void* p) { std::free(p); });
}

} // namespace

BENCHMARK(BM_HeapAllocator);
BENCHMARK(BM_HeapAllocatorLocked);
BENCHMARK(BM_GlibcMalloc);

int main(int argc, char** argv)
{
    return runBenchmarksWithRatios(
        argc, argv,
        {{"heap / malloc", "BM_HeapAllocator", "BM_GlibcMalloc", BenchRatio::AtMost, 1.0, BenchRatio::Cpu},
         {"locked heap / malloc", "BM_HeapAllocatorLocked", "BM_GlibcMalloc", BenchRatio::AtMost, 1.0, BenchRatio::Cpu},
         {"heap / malloc", "BM_HeapAllocator", "BM_GlibcMalloc", BenchRatio::Info},
         {"locked heap / malloc", "BM_HeapAllocatorLocked", "BM_GlibcMalloc", BenchRatio::Info}});
}
