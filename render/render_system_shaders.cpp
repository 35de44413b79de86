// What the render system takes from the shader system: techniques in the recorders' form, the
// parameter defaults and per-scene values every recorder starts with, the sampler-state records
// the replay reads, the shader log, and the warm-up of the start-up preparation.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <iterator>

#include "platform/clock.h"
#include "render/render_system.h"
#include "render/shader_system.h"
#include "render/commands/trans_technique.h"

namespace {

// Zeros for every default that reads registers: vectors, matrices and integer vectors.
alignas(16) const f32 kZeroRegisters[kShaderMaxRegisters * 4] = {};

// Warm-up work per start-up frame, so the progress bar keeps moving.
constexpr f64 kWarmupSliceSeconds = 1.0 / 30.0;

// One value of the shader system's tables as a recorder sets it.
void setValue(cTrans& trans, u32 slot, ShaderParamType type, const ShaderValue& value)
{
    switch (type) {
    case ShaderParamType::Sampler:
        trans.setSampler(slot, static_cast<RdTexture*>(const_cast<void*>(value.data)));
        break;
    case ShaderParamType::Bool:
        trans.setBool(slot, value.scalar != 0);
        break;
    case ShaderParamType::Float:
        trans.setFloat(slot, std::bit_cast<f32>(value.scalar));
        break;
    case ShaderParamType::FloatArray:
        trans.setFloatArray(slot, static_cast<const f32*>(value.data), value.data ? value.count : 0);
        break;
    case ShaderParamType::Float4:
    case ShaderParamType::IntVector: // copied as the same bytes
        if (value.data && value.count)
            trans.setFloats(slot, static_cast<const f32*>(value.data), value.count);
        break;
    default:
        break;
    }
}

} // namespace

cTrans::Technique* sRender::technique(s32 slot)
{
    if (slot < 0 || u32(slot) >= kShaderMaxTechniques)
        return nullptr;
    TechniqueEntry& entry = mTechniques[slot];
    // A form once made stays for the rest of the frame (recorders may hold it); a changed slot is
    // taken up at the next frame's start. Only a missing form takes the lock.
    if (cTrans::Technique* made = entry.technique.load(std::memory_order_acquire))
        return made;
    std::lock_guard lock(mTechniqueLock);
    if (!entry.technique.load(std::memory_order_relaxed)) {
        ShaderTechnique* source = sShader::sInstance ? sShader::sInstance->techniqueAt(slot) : nullptr;
        if (source && source != entry.source)
            makeTechnique(entry, source);
    }
    return entry.technique.load(std::memory_order_relaxed);
}

void sRender::makeTechnique(TechniqueEntry& entry, ShaderTechnique* source)
{
    // The old form stays alive for the frames that still draw with it.
    if (cTrans::Technique* old = entry.technique.load(std::memory_order_relaxed))
        old->release();
    cTrans::Technique* made = source ? cTrans::Technique::create(*mElements, *source) : nullptr;
    entry.source = source;
    entry.technique.store(made, std::memory_order_release);
    if (source && !made)
        std::fprintf(stderr, "A technique's shaders do not fit the recorders' tables; its draws are skipped.\n");
}

void sRender::refreshTechniques()
{
    std::lock_guard lock(mTechniqueLock);
    for (u32 slot = 0; slot < kShaderMaxTechniques; ++slot) {
        TechniqueEntry& entry = mTechniques[slot];
        ShaderTechnique* source = sShader::sInstance ? sShader::sInstance->techniqueAt(s32(slot)) : nullptr;
        if (entry.source != source)
            makeTechnique(entry, source);
    }
}

void sRender::releaseTechniques()
{
    std::lock_guard lock(mTechniqueLock);
    for (u32 i = 0; i < kShaderMaxTechniques; ++i)
        makeTechnique(mTechniques[i], nullptr);
}

void sRender::refreshShaderTables()
{
    refreshTechniques();
    sShader* shaders = sShader::sInstance;
    if (!shaders) {
        mShared.defaults = nullptr;
        std::fill(std::begin(mShared.cameraSlots), std::end(mShared.cameraSlots), -1);
        mDefaultsCount = ~0u;
        mSceneValues.clear();
        return;
    }
    // Slots only ever join the table, with the type they were first registered with.
    const u32 count = shaders->parameterCount();
    if (count != mDefaultsCount) {
        for (u32 slot = 0; slot < kShaderMaxParameters; ++slot) {
            TransParamValue& value = mDefaults[slot];
            value.data = nullptr;
            if (slot >= count)
                continue;
            const ShaderParamType type = shaders->parameter(slot).mType;
            if (type == ShaderParamType::Float || type == ShaderParamType::Float4 ||
                type == ShaderParamType::IntVector)
                value.data = kZeroRegisters;
        }
        mDefaultsCount = count;
    }
    mShared.defaults = mDefaults.get();
    for (u32 p = 0; p < TRANS_CAMERA_PARAMS; ++p)
        mShared.cameraSlots[p] = shaders->parameterSlot(kTransCameraParamNames[p]);
    // The scene values the shader system sets for this buffer are the slots that differ from its
    // defaults; found once here, set at every scene start.
    // Only published slots are read: a file on the loader thread may be adding the next one.
    const ShaderValueTable& defaults = shaders->defaults();
    ShaderValueTable values{};
    std::copy_n(defaults.begin(), count, values.begin());
    shaders->primeRecorder(values, mBuffer);
    mSceneValues.clear();
    for (u32 slot = 0; slot < count; ++slot)
        if (!(values[slot] == defaults[slot]))
            mSceneValues.push_back({slot, shaders->parameter(slot).mType, values[slot]});
    // The replay of the other buffer reads its own copy while this one is written.
    std::copy_n(shaders->samplerStates(), shaders->samplerStateCount(), mSamplerStates[mBuffer]);
}

void sRender::primeRecorder(cTrans& trans, void* self)
{
    for (const SceneValue& v : static_cast<sRender*>(self)->mSceneValues)
        setValue(trans, v.slot, v.type, v.value);
}

std::vector<ShaderLogEntry> sRender::usedShaders() const
{
    std::vector<u64> used;
    for (const cTrans& trans : mTrans)
        used.insert(used.end(), trans.usedShaders().begin(), trans.usedShaders().end());
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    std::vector<ShaderLogEntry> entries;
    for (u64 key : used)
        entries.push_back({u32(key >> 32), u32(key & 0xFF), u32(key >> 8 & 0xFFFFFF)});
    return entries;
}

// ---- the warm-up

bool sRender::startupStep()
{
    sShader* shaders = sShader::sInstance;
    // A change that asks for other shaders ("Lighting") prepares the log's pairs again.
    if (shaders && shaders->warmupGeneration() != mWarmupGeneration) {
        mWarmupGeneration = shaders->warmupGeneration();
        if (mStartupDone && mShaderWarming && !mShaderLog.empty()) {
            mStartupDone = false;
            mWarmupStarted = false;
        }
    }
    if (mStartupDone)
        return true;
    if (!mShaderWarming || mShaderLog.empty() || !shaders || !mDevice || !mBackBuffer) {
        mStartupDone = true;
        return true;
    }
    if (!mWarmupStarted) {
        mWarmup.start(mShaderLog);
        mWarmupStarted = true;
    }
    mThread.run(warmupTask, this);
    if (mPresentLost)
        mPending |= CHANGE_DEVICE_LOST;
    if (mWarmup.done()) {
        if (mWarmup.skipped())
            std::fprintf(stderr, "Shader warm-up: %u of %u pairs of the shader log could not be made ahead.\n",
                         mWarmup.skipped(), mWarmup.total());
        mStartupDone = true;
    }
    return mStartupDone;
}

void sRender::warmupTask(void* self)
{
    auto* r = static_cast<sRender*>(self);
    RdDevice& device = *r->mDevice;
    rdCheck(device.setRenderTarget(0, r->mBackBuffer), "setRenderTarget(back buffer)");
    rdCheck(device.setDepthStencilSurface(nullptr), "setDepthStencilSurface(none)");
    rdCheck(device.beginScene(), "beginScene()");
    rdCheck(device.setViewport({0, 0, r->backBufferWidth(), r->backBufferHeight(), 0.0f, 1.0f}), "setViewport()");
    rdCheck(device.clear(0, nullptr, RD_CLEAR_TARGET, 0xFF000000, 1.0f, 0), "clear(back buffer)");
    const s64 start = platform::counterNow();
    const f64 frequency = f64(platform::counterFrequency());
    do
        r->mWarmup.step(device, *sShader::sInstance, 1);
    while (!r->mWarmup.done() && f64(platform::counterNow() - start) / frequency < kWarmupSliceSeconds);
    ShaderWarmup::drawProgressBar(device, r->backBufferWidth(), r->backBufferHeight(), r->mWarmup.progress());
    rdCheck(device.endScene(), "endScene()");
    r->mPresentLost = rdCheckLost(device.present(), "device.present()");
    if (r->mReplay)
        r->mReplay->invalidate(); // the warm-up set shaders, streams and targets of its own
}
