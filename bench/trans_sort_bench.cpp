// Sorting one frame's 65 536 command keys: the recorders' radix sort against std::stable_sort.
// Both sort the same (key, record) pairs from the same unsorted copy each iteration. "Frame"
// keys look like a frame's: few scenes and sub-scenes, every pass, priorities spread over 20
// bits; "Random" keys differ in every byte.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "render/commands/trans_sort.h"
#include "render/commands/trans_words.h"

namespace {

// Records are i * 64, so every entry's record is unique and shows where it started.
constexpr u32 kCommands = 65536;

std::vector<TransKeyEntry> frameKeys()
{
    std::mt19937 random(1);
    std::vector<TransKeyEntry> keys(kCommands);
    for (u32 i = 0; i < kCommands; ++i) {
        // About a quarter of the keys go to the screen scene and about an eighth to sub-scenes 28
        // to 30; pass and priority are random within their ranges.
        u32 scene = random() % 4 == 0 ? u32(TRANS_SCREEN_SCENE) : 0u;
        u32 subScene = random() % 8 == 0 ? 28 + u32(random() % 3) : u32(TRANS_MAIN_SUBSCENE);
        keys[i] = {transKey(scene, subScene, random() % PASS_COUNT, random() & TRANS_PRIORITY_MASK), i * 64};
    }
    return keys;
}

std::vector<TransKeyEntry> randomKeys()
{
    std::mt19937 random(2);
    std::vector<TransKeyEntry> keys(kCommands);
    for (u32 i = 0; i < kCommands; ++i)
        keys[i] = {u32(random()), i * 64};
    return keys;
}

// The copy from input sits inside the timed loop, so both sorts pay for it; the scratch buffer is
// allocated once, outside it.
void radixSort(benchmark::State& state, const std::vector<TransKeyEntry>& input)
{
    std::vector<TransKeyEntry> keys(kCommands), scratch(kCommands);
    for (auto _ : state) {
        std::memcpy(keys.data(), input.data(), kCommands * sizeof(TransKeyEntry));
        transSortKeys(keys.data(), kCommands, scratch.data());
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
}

void stableSort(benchmark::State& state, const std::vector<TransKeyEntry>& input)
{
    std::vector<TransKeyEntry> keys(kCommands);
    for (auto _ : state) {
        std::memcpy(keys.data(), input.data(), kCommands * sizeof(TransKeyEntry));
        // Compares only the key, so equal keys keep their input order.
        std::stable_sort(keys.begin(), keys.end(),
                         [](const TransKeyEntry& a, const TransKeyEntry& b) { return a.key < b.key; });
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
}

// The input keys are made when the argument is evaluated, before any iteration is timed.
void BM_FrameKeys_Radix(benchmark::State& state) { radixSort(state, frameKeys()); }
void BM_FrameKeys_StableSort(benchmark::State& state) { stableSort(state, frameKeys()); }
void BM_RandomKeys_Radix(benchmark::State& state) { radixSort(state, randomKeys()); }
void BM_RandomKeys_StableSort(benchmark::State& state) { stableSort(state, randomKeys()); }

BENCHMARK(BM_FrameKeys_Radix)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameKeys_StableSort)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RandomKeys_Radix)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RandomKeys_StableSort)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
