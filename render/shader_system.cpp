/*
 * Owns the engine's shader parameter and technique tables, keyed by name hash, along with the
 * sampler-state records, every parameter slot's default value and the joint matrix pool. The
 * constructor registers the built-in and material parameters, caches the slots it primes itself,
 * applies the texture filter and the quality items, and then loads the shader archive, whose files
 * fill technique slots through installTechnique. Registration adds a slot under the system lock
 * and publishes it by storing the new count with release order, so a reader that loads the count
 * with acquire sees complete slots. The render system calls beginFrame and endFrame around
 * recording, primes recorders with primeRecorder and binds joint matrices with bindJoints.
 */
#include "render/shader_system.h"

#include "render/render_system.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "foundation/main_system.h"
#include "foundation/ascii_text.h"
#include "foundation/file.h"
#include "render/render_system.h"
#include "render/shaders/shader_builtins.h"
#include "render/textures/texture_host.h"
#include "render/textures/texture_resource.h"
#include "render/shaders/shader_hash.h"
#include "resource/archive.h"
#include "resource/resource_system.h"

RK_REGISTER_CLASS(sShader, cSystem)
RK_REGISTER_CLASS(sShader::ParameterDesc, RkObject)
RK_REGISTER_CLASS(sShader::TechniqueDesc, RkObject)

namespace {

// Defaults of vectors and matrices: zeros, as many registers as any parameter can have.
alignas(16) const f32 kZeroRegisters[kShaderMaxRegisters + 1][4] = {};
// Primed as gLwFogPlane on every recorder by primeRecorder.
alignas(16) const f32 kFogPlane[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Joint matrices of a palette without a block: identity rows in every register triple.
struct IdentityJoints {
    // The constructor sets component r of register j*3+r, so each joint's first three registers
    // hold the rows of an identity matrix.
    alignas(16) f32 registers[JointMatrixPool::kMaxJoints * JointMatrixPool::kRegistersPerJoint][4] = {};
    IdentityJoints()
    {
        for (u32 j = 0; j < JointMatrixPool::kMaxJoints; ++j)
            for (u32 r = 0; r < 3; ++r)
                registers[j * 3 + r][r] = 1.0f;
    }
};
const IdentityJoints kIdentityJoints;

// Sampler defaults by family: the generic point and linear samplers clamp, everything else
// (material and shape maps) wraps with mipmaps.
ShaderSamplerState defaultSamplerState(const char* name)
{
    // Matches over the prefix's length only, so any name that begins with the prefix belongs to
    // its family; it is called only after name is checked for null.
    auto startsWith = [&](const char* prefix) { return std::strncmp(name, prefix, std::strlen(prefix)) == 0; };
    if (name && startsWith("PointSampler"))
        return ShaderSamplerState::make(RdTextureAddress::Clamp, RdTextureFilter::Point, RdTextureFilter::Point,
                                        RdTextureFilter::None);
    if (name && (startsWith("LinearSampler") || startsWith("LwPrim") || startsWith("LwFont")))
        return ShaderSamplerState::make(RdTextureAddress::Clamp, RdTextureFilter::Linear, RdTextureFilter::Linear,
                                        RdTextureFilter::None);
    // A null name, as addParameter passes, also lands here: wrap addressing with a linear mip
    // filter.
    return ShaderSamplerState::make(RdTextureAddress::Wrap, RdTextureFilter::Linear, RdTextureFilter::Linear,
                                    RdTextureFilter::Linear);
}

bool hasRegisters(ShaderParamType type)
{
    // Only these types take the caller's register count; every other type gets one register.
    return type == ShaderParamType::IntVector || type == ShaderParamType::Float4 ||
           type == ShaderParamType::FloatArray;
}

} // namespace

namespace {
// Pre-incremented from 0, so the first system gets serial 1 and no system has 0, the owner a fresh
// ShaderSlotCache starts with.
std::atomic<u64> gShaderSystemSerial{0};
} // namespace

sShader::sShader() : mSerial(++gShaderSystemSerial)
{
    mAlwaysLock = true; // shader files register from the resource loader's thread
    // Every slot points back to its system before any registration runs.
    for (ParameterDesc& p : mParameter)
        p.mpOwner = this;
    registerBuiltins();
    registerMaterialSlots();
    // Looked up once without registering; -1 when the name is unknown, and primeRecorder and
    // bindJoints then skip that value.
    mSlotTestParam = parameterSlot("gLwTestParam");
    mSlotEnvironment = parameterSlot("LwSamplerEnvironmentMap");
    mSlotDFAAFactor = parameterSlot("gLwDFAAFactor");
    mSlotFogPlane = parameterSlot("gLwFogPlane");
    mSlotJointWorld = parameterSlot("gLwJointWorld");
    mSlotJointWorldPrev = parameterSlot("gLwJointWorldPrev");
    // findTechnique reserves the slot by name now, so the screen techniques have slot numbers
    // before any file fills them.
    mScreenClear = findTechnique("tLwScreenClear");
    mScreenCopy = findTechnique("tLwScreenCopy");
    // Applies the default ANISOTROPIC4X to whichever filtered samplers are already registered.
    applyTextureFilter();
    registerQualityItems();
    // The render system made the device first; the settings load after every system is made.
    if (sRender::sInstance && sRender::sInstance->caps().videoMemory > 0) {
        RdCaps caps{};
        // The device's video memory is passed in as its texture memory.
        caps.textureMemory = sRender::sInstance->caps().videoMemory;
        adoptDeviceCaps(caps);
    }
    requestArchive();
    // Installed last, once the tables are filled; the destructor uninstalls it only while it is
    // still the current table.
    MaterialTechniques::install(&mMaterialTable);
}

sShader::~sShader()
{
    if (MaterialTechniques::current() == &mMaterialTable)
        MaterialTechniques::install(nullptr);
    releaseSystemTextures();
    // The archive's files empty their technique slots as they go.
    if (mpArchive && sResource::sInstance)
        sResource::sInstance->release(mpArchive);
    mpArchive = nullptr;
}

void sShader::registerBuiltins()
{
    for (const ShaderBuiltin& builtin : rdShaderBuiltins()) {
        // Registering by name records the name. A sampler then gets its family default in place of
        // the generic state that addParameter gave it.
        s32 slot = findParameter(builtin.name, builtin.type, builtin.count);
        if (slot >= 0 && builtin.type == ShaderParamType::Sampler)
            mSamplerStates[mParameter[slot].mSamplerState] = defaultSamplerState(builtin.name);
    }
}

void sShader::requestArchive()
{
    sResource* resources = sResource::sInstance;
    if (!resources)
        return;
    // A data file that is asked for and missing stops the program; a data tree without shaders
    // (tools, tests) only draws nothing.
    char file[1024];
    // A failed path lookup and a missing file both return here and leave mpArchive null.
    if (!resources->getFilePath(&rArchive::sClassInfo, kArchivePath, file, sizeof file) || !RkFile::exists(file)) {
        std::fprintf(stderr, "sShader: there is no shader archive %s; techniques come only from files loaded later.\n",
                     kArchivePath);
        return;
    }
    // Loaded at once: every technique is in its slot before the first frame records.
    mpArchive = resources->get<rArchive>(kArchivePath, sResource::REQ_LOAD);
    if (!mpArchive)
        std::fprintf(stderr, "sShader: the shader archive %s did not load.\n", kArchivePath);
}

ShaderValue sShader::defaultFor(ShaderParamType type, u32 registers) const
{
    switch (type) {
    case ShaderParamType::IntVector:
    // Vectors point into the shared zero registers, sized to the slot's count; kZeroRegisters has
    // kShaderMaxRegisters + 1 rows, so any clamped count fits.
    case ShaderParamType::Float4: return {kZeroRegisters, registers, 0};
    // A joint block defaults to no data and the pool's kNone handle value.
    case ShaderParamType::JointBlock: return {nullptr, 0, u32(JointMatrixPool::kNone)};
    // Samplers and every other type get an empty value, with no texture.
    default: return {};
    }
}

s32 sShader::addParameter(u32 id, ShaderParamType type, u32 registers)
{
    // Relaxed loads are enough because the only caller, findParameter, holds the lock that every
    // writer of these counts holds.
    const u32 slot = mParameterNum.load(std::memory_order_relaxed);
    const u32 samplerState = mSamplerStateNum.load(std::memory_order_relaxed);
    // Returns -1 when the table is full or the type is not a real one; a new sampler also needs a
    // free sampler-state record.
    if (slot == kShaderMaxParameters || u32(type) >= u32(ShaderParamType::Count))
        return -1;
    if (type == ShaderParamType::Sampler && samplerState == kShaderMaxSamplerStates)
        return -1;
    ParameterDesc& p = mParameter[slot];
    p.mId = id;
    p.mType = type;
    p.mUsed = true;
    if (hasRegisters(type))
        p.mRegCount = u8(registers < 1 ? 1 : registers > kShaderMaxRegisters ? kShaderMaxRegisters : registers);
    else
        p.mRegCount = 1;
    if (type == ShaderParamType::Sampler) {
        p.mSamplerState = u8(samplerState);
        mSamplerStates[samplerState] = defaultSamplerState(nullptr);
        // The sampler-state count is published before the parameter count, so a reader who sees
        // the slot also sees its record.
        mSamplerStateNum.store(samplerState + 1, std::memory_order_release);
    }
    mDefaults[slot] = defaultFor(type, p.mRegCount);
    // Published last, after the id, type, registers and default are written, so every slot below
    // the count is complete.
    mParameterNum.store(slot + 1, std::memory_order_release);
    return s32(slot);
}

s32 sShader::findParameter(u32 id, ShaderParamType type, u32 registers)
{
    Lock lock(*this);
    const u32 count = mParameterNum.load(std::memory_order_relaxed);
    // Matches by id alone: an existing slot comes back whatever type and size are asked, and
    // rShader::install compares the type itself.
    for (u32 slot = 0; slot < count; ++slot)
        if (mParameter[slot].mId == id)
            return s32(slot);
    return addParameter(id, type, registers);
}

s32 sShader::findParameter(const char* name, ShaderParamType type, u32 registers)
{
    if (!name)
        return -1;
    Lock lock(*this);
    // Only the first name a slot is found by is kept; a slot first registered by id alone gets its
    // name here.
    s32 slot = findParameter(rdShaderHash(name), type, registers);
    if (slot >= 0 && mParameter[slot].mName.empty())
        mParameter[slot].mName = name;
    return slot;
}

s32 sShader::parameterSlot(const char* name) const
{
    if (!name)
        return -1;
    const u32 id = rdShaderHash(name);
    // Reads without the lock: the acquire load in parameterCount makes every slot below it
    // complete.
    const u32 count = parameterCount();
    for (u32 slot = 0; slot < count; ++slot)
        if (mParameter[slot].mId == id)
            return s32(slot);
    return -1;
}

s32 sShader::findTechnique(u32 id)
{
    Lock lock(*this);
    const u32 count = mTechniqueNum.load(std::memory_order_relaxed);
    for (u32 slot = 0; slot < count; ++slot)
        if (mTechnique[slot].mId == id)
            return s32(slot);
    // An existing id is still found when the table is full; only a new id fails.
    if (count == kShaderMaxTechniques)
        return -1;
    TechniqueDesc& t = mTechnique[count];
    t.mId = id;
    t.mUsed = true;
    // The slot is published with no technique, so techniqueAt gives null until installTechnique
    // stores one.
    mTechniqueNum.store(count + 1, std::memory_order_release);
    return s32(count);
}

s32 sShader::findTechnique(const char* name)
{
    if (!name)
        return -1;
    Lock lock(*this);
    s32 slot = findTechnique(rdShaderHash(name));
    if (slot >= 0 && mTechnique[slot].mName.empty())
        mTechnique[slot].mName = name;
    return slot;
}

ShaderTechnique* sShader::techniqueAt(s32 slot) const
{
    // A slot out of range, including -1, gives null.
    return slot >= 0 && u32(slot) < kShaderMaxTechniques ? mTechnique[slot].technique() : nullptr;
}

bool sShader::installTechnique(u32 id, ShaderTechnique* technique)
{
    Lock lock(*this);
    // Reserves the slot when the id is new, so installing needs no earlier findTechnique.
    s32 slot = findTechnique(id);
    if (slot < 0)
        return false;
    mTechnique[slot].mpTechnique.store(technique, std::memory_order_release);
    return true;
}

void sShader::removeTechnique(u32 id, const ShaderTechnique* technique)
{
    Lock lock(*this);
    const u32 count = mTechniqueNum.load(std::memory_order_relaxed);
    for (u32 slot = 0; slot < count; ++slot)
        if (mTechnique[slot].mId == id) {
            ShaderTechnique* expected = const_cast<ShaderTechnique*>(technique);
            // Empties the slot only while it still holds this technique, so unloading one file
            // does not clear a technique that another file has since installed for the same id.
            mTechnique[slot].mpTechnique.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
            return;
        }
}

void sShader::dropDeviceShaders()
{
    Lock lock(*this);
    // Walks the whole table rather than the published count; empty slots give null and are
    // skipped.
    for (u32 slot = 0; slot < kShaderMaxTechniques; ++slot)
        if (ShaderTechnique* technique = mTechnique[slot].technique())
            technique->dropDevice();
}

sShader::ShaderPair sShader::shaders(s32 techniqueSlot, u32 selector) const
{
    ShaderTechnique* technique = techniqueAt(techniqueSlot);
    if (!technique)
        return {};
    const u32 pass = ShaderSelector::pass(selector), variation = ShaderSelector::variation(selector);
    ShaderPair pair{technique, technique->vertexShader(pass, variation), technique->pixelShader(pass, variation)};
    // When the pass and variation lack either shader, the whole pair is null, technique included.
    return pair ? pair : ShaderPair{};
}

void sShader::beginFrame()
{
    // Tried only while mSystemTexturesTried is unset and the texture host has a device.
    if (!mSystemTexturesTried && TextureHost::current() && TextureHost::current()->device())
        loadSystemTextures();
    Lock lock(*this);
    // The joint buffers are held when units stop moving or the camera pauses; with no main system,
    // only the camera pause counts.
    const bool unitsStill = sMain::sInstance && !sMain::sInstance->unitsMove();
    mJoints.beginFrame(unitsStill || mCameraPause);
}

void sShader::endFrame()
{
    Lock lock(*this);
    mJoints.endFrame(mJointBlend);
}

void sShader::primeRecorder(ShaderValueTable& values, u32 bufferIndex) const
{
    if (mSlotTestParam >= 0)
        values[mSlotTestParam] = {mTestParam, 1, 0};
    if (mSlotEnvironment >= 0)
        values[mSlotEnvironment] = {mpDefaultCube, 0, 0};
    if (mSlotDFAAFactor >= 0)
        values[mSlotDFAAFactor] = {nullptr, 0, std::bit_cast<u32>(bufferIndex == 0 ? 1.0f : -1.0f)};
    if (mSlotFogPlane >= 0)
        values[mSlotFogPlane] = {kFogPlane, 1, 0};
}

JointMatrixPool::Handle sShader::reserveJoints(u32 joints)
{
    Lock lock(*this);
    return mJoints.reserve(joints);
}

void sShader::releaseJoints(JointMatrixPool::Handle handle)
{
    Lock lock(*this);
    mJoints.release(handle);
}

u8* sShader::jointWriteAddress(JointMatrixPool::Handle handle)
{
    Lock lock(*this);
    return mJoints.writeAddress(handle);
}

bool sShader::jointsWritten(JointMatrixPool::Handle handle)
{
    Lock lock(*this);
    return mJoints.written(handle);
}

void sShader::bindJoints(ShaderValueTable& values, JointMatrixPool::Handle handle)
{
    Lock lock(*this);
    const f32* current = mJoints.current(handle);
    const f32* previous = mJoints.previous(handle);
    // The count covers every register of the identity table, kMaxJoints times kRegistersPerJoint.
    ShaderValue now{kIdentityJoints.registers, u32(std::size(kIdentityJoints.registers)), 0};
    ShaderValue before = now;
    // Both buffers must hold the block; otherwise the current and previous values both get
    // identity matrices.
    if (current && previous) {
        now = {current, JointMatrixPool::registers(handle), 0};
        before = {previous, JointMatrixPool::registers(handle), 0};
    }
    if (mSlotJointWorld >= 0)
        values[mSlotJointWorld] = now;
    if (mSlotJointWorldPrev >= 0)
        values[mSlotJointWorldPrev] = before;
}
