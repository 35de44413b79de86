/*
 * Maps FilterParam and FilterTechnique values to the shader system's parameter and technique slots
 * by name. The two name tables run in enum order and are sized by static_asserts. slots() caches
 * every slot in one static table and rebuilds it when the sShader instance or its parameter count
 * differs from the ones it was built for. The name getters read the tables directly and never
 * touch the cache.
 */
#include "filter/filter_params.h"

#include <atomic>
#include <mutex>

#include "render/shader_system.h"

namespace {

// Entry i is the shader name of FilterParam value i; a new enum value needs its name at the same
// index.
constexpr const char* kParamNames[] = {
    "gLwScreen", "gLwScreenOfs", "gLwScreenScale",
    "gLwFilterParam0", "gLwFilterParam1", "gLwFilterParam2", "gLwFilterParam3",
    "gLwFilterParam4", "gLwFilterParam5", "gLwFilterParam6", "gLwFilterParam7",
    "gLwFilterColor0", "gLwFilterColor1", "gLwFilterColor2",
    "gLwFilterMatrix", "gLwFilterDepth",
    "gLwSampleOffsets", "gLwSampleWeights", "gLwSampleScales",
    "gLwMiddleGray", "gLwBrightPassThreshold", "gLwBrightPassOffset", "gLwElapsedTime", "gLwMaxLuminance",
    "gLwTextureBlendFactor",
    "gLwToneMapRange",
    "gLwFilterViewProjI", "gLwFilterReproject",
    "PointSampler0", "PointSampler1", "PointSampler2", "PointSampler3",
    "LinearSampler0", "LinearSampler1", "LinearSampler2", "LinearSampler3", "LinearSampler4", "LinearSampler5", "LinearSampler6", "LinearSampler7",
    "ShapeSampler0",
};
static_assert(std::size(kParamNames) == size_t(FilterParam::Count));

constexpr const char* kTechniqueNames[] = {
    "tLwAvgLogCopy", "tLwReductionCopy", "tLwFilterToneMap", "tLwFilterToneMapSub", "tLwFilterBloom",
    "tLwFilterGaussianBlur", "tLwFilterColorCorrect", "tLwFilterDOF", "tLwFilterMotionBlur", "tLwFilterRadialBlur",
    "tLwFilterFeedbackBlur", "tLwFilterTVNoise", "tLwFilterVolumeNoise", "tLwFilterLightScattering",
    "tLwFilterImagePlane", "tLwFilterStandard",
};
static_assert(std::size(kTechniqueNames) == size_t(FilterTechnique::Count));

// The slots of one shader system at one parameter count.
struct Slots {
    std::mutex lock;
    std::atomic<const sShader*> system{nullptr};
    // Starting at ~0u means the first call always rebuilds, even with no shader system (count 0).
    std::atomic<u32> parameterCount{~0u};
    std::atomic<s32> params[size_t(FilterParam::Count)];
    std::atomic<s32> techniques[size_t(FilterTechnique::Count)];
};

Slots& slots()
{
    static Slots table;
    sShader* shaders = sShader::sInstance;
    const u32 count = shaders ? shaders->parameterCount() : 0;
    // Fast path without the lock: the acquire loads pair with the release stores that end a
    // rebuild, so a match here also sees the slots stored before them.
    if (table.system.load(std::memory_order_acquire) == shaders &&
        table.parameterCount.load(std::memory_order_acquire) == count)
        return table;
    std::lock_guard guard(table.lock);
    // Checked again under the lock, so two threads that both find the table stale rebuild it only
    // once.
    if (table.system.load(std::memory_order_relaxed) != shaders ||
        table.parameterCount.load(std::memory_order_relaxed) != count) {
        for (size_t i = 0; i < size_t(FilterParam::Count); ++i)
            table.params[i].store(shaders ? shaders->parameterSlot(kParamNames[i]) : -1, std::memory_order_relaxed);
        for (size_t i = 0; i < size_t(FilterTechnique::Count); ++i)
            table.techniques[i].store(shaders ? shaders->findTechnique(kTechniqueNames[i]) : -1,
                                      std::memory_order_relaxed);
        // Stored after the slots, with release, so the fast path does not match this system before
        // its slots are written.
        table.system.store(shaders, std::memory_order_release);
        table.parameterCount.store(count, std::memory_order_release);
    }
    return table;
}

} // namespace

s32 filterParamSlot(FilterParam param)
{
    // Out-of-range values, Count included, give -1 without building the cache.
    return param < FilterParam::Count ? slots().params[size_t(param)].load(std::memory_order_relaxed) : -1;
}

s32 filterTechniqueSlot(FilterTechnique technique)
{
    return technique < FilterTechnique::Count ? slots().techniques[size_t(technique)].load(std::memory_order_relaxed)
                                              : -1;
}

const char* filterParamName(FilterParam param)
{
    // Out-of-range values give an empty name.
    return param < FilterParam::Count ? kParamNames[size_t(param)] : "";
}

const char* filterTechniqueName(FilterTechnique technique)
{
    return technique < FilterTechnique::Count ? kTechniqueNames[size_t(technique)] : "";
}
