/*
 * Implements the OpenGL device's lifetime, thread hand-over, loss and reset, presentation,
 * deferred deletion, program caching, object creation and event queries. A thread-local pointer
 * records which device the current thread holds. testCooperativeLevel, reset, present and the
 * query calls check it first and answer InvalidCall when it is not this device. Objects released
 * on any thread call deferDelete, which only queues work under a mutex. deleteDeferred does the
 * real driver deletions on the holding thread, at present, reset, releaseThread and destruction.
 * Shader pairs are linked into programs on first use and cached under a 64-bit key of both shader
 * ids, and a drained shader deletion drops every program that uses it.
 */
#include "render/gl/gl_device.h"

#include <cstdio>
#include <cstring>

#include "foundation/fatal.h"
#include "render/gl/gl_shaders.h"
#include "render/device/shader_interface.h"

namespace {

// The device that owns the context current on this thread, or null; held() compares against it,
// and acquireThread, releaseThread, init and the destructor are the only places that write it.
thread_local const GlDevice* tHeldDevice = nullptr;

} // namespace

// Sets *alive to true here and false at the end of the destructor, so the owner of the flag can
// tell whether the device still exists; the gamma ramp starts as identity.
GlDevice::GlDevice(const GlApi& gl, GlPlatform& platform, const RdPresentParams& params, const RdCaps& caps,
                   bool* alive)
    : RdStateDevice(params), mGl(gl), mPlatform(platform), mAlive(alive), mLimits(caps),
      mGammaRamp(rdIdentityGammaRamp())
{
    *mAlive = true;
}

RdResult GlDevice::init()
{
    // Marks the device as held before anything else, so calls made while building the back buffer
    // already see held() as true.
    tHeldDevice = this;
    RdResult result = makeBackBuffer();
    if (result != RdResult::Ok)
        return result;
    // Five uniform buffers, one per binding point 0 to 4, bound once in applyFixedState: vertex
    // floats, pixel floats, two blocks of integer plus boolean registers, and the DeviceBlock.
    mGl.CreateBuffers(5, mUniformBuffers);
    // Each register row takes 16 bytes; the bool term divides by 4 so four 4-byte bools share one
    // row, e.g. 16 bools add 4 rows to the integer rows.
    const u32 sizes[5] = {RD_VS_FLOAT_REGISTERS * 16, RD_PS_FLOAT_REGISTERS * 16,
                          (RD_INT_REGISTERS + RD_BOOL_REGISTERS / 4) * 16,
                          (RD_INT_REGISTERS + RD_BOOL_REGISTERS / 4) * 16, sizeof(DeviceBlock)};
    for (u32 i = 0; i < 5; ++i)
        mGl.NamedBufferData(mUniformBuffers[i], sizes[i], nullptr, GL_DYNAMIC_DRAW);
    mGl.CreateSamplers(RD_SAMPLER_STAGES, mSamplers);
    mGl.CreateVertexArrays(1, &mEmptyVertexArray);
    // Must follow the buffer, sampler and vertex-array creation above, since applyFixedState binds
    // those names.
    applyFixedState();
    resetState();
    mPlatform.setSwapInterval(mParams.vsync ? 1 : 0);
    // One error check after every call above, so a failure anywhere in setup makes init fail as a
    // whole.
    if (mGl.GetError() != GL_NO_ERROR)
        return RdResult::DriverInternalError;
    return RdResult::Ok;
}

// State that never changes: set after creation and after anything that may have disturbed it.
void GlDevice::applyFixedState()
{
    // Lower-left origin with a 0..1 depth range; the vertex epilogue described in the header
    // relies on this mapping.
    mGl.ClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    mGl.FrontFace(GL_CCW);
    mGl.Enable(GL_SCISSOR_TEST); // clears and draws always run inside a rectangle
    mGl.Enable(GL_PROGRAM_POINT_SIZE);
    // Binding point i always holds buffer i, so changing programs never needs uniform rebinding.
    for (u32 i = 0; i < 5; ++i)
        mGl.BindBufferBase(GL_UNIFORM_BUFFER, i, mUniformBuffers[i]);
    for (u32 stage = 0; stage < RD_SAMPLER_STAGES; ++stage)
        mGl.BindSampler(stage, mSamplers[stage]);
}

GlDevice::~GlDevice()
{
    // If the context cannot be made current here, only a message is printed; teardown goes on
    // regardless.
    if (!held() && !mPlatform.makeCurrent())
        std::fprintf(stderr, "graphics device destroyed on a thread that cannot take its context\n");
    // Claims the device unconditionally so the held checks in the calls below succeed during
    // teardown.
    tHeldDevice = this;
    unbindAll();
    // Dropping the back buffer may queue its driver objects for deletion, which deleteDeferred
    // then drains.
    setBackBuffer(nullptr);
    if (liveObjects() > 0)
        std::fprintf(stderr, "graphics device destroyed with %d objects still alive\n", int(liveObjects()));
    // Must run before the context is released, because the queued deletions are driver calls.
    deleteDeferred();
    for (auto& [key, program] : mPrograms)
        mGl.DeleteProgram(program);
    for (auto& [key, framebuffer] : mFramebuffers)
        mGl.DeleteFramebuffers(1, &framebuffer);
    mGl.DeleteBuffers(5, mUniformBuffers);
    mGl.DeleteSamplers(RD_SAMPLER_STAGES, mSamplers);
    mGl.DeleteVertexArrays(1, &mEmptyVertexArray);
    if (mGammaTexture)
        mGl.DeleteTextures(1, &mGammaTexture);
    if (mPresentProgram)
        mGl.DeleteProgram(mPresentProgram);
    if (mFrontFramebuffer)
        mGl.DeleteFramebuffers(1, &mFrontFramebuffer);
    if (mFrontTexture)
        mGl.DeleteTextures(1, &mFrontTexture);
    // Waits for the driver to finish all queued work before giving up the context.
    mGl.Finish();
    mPlatform.releaseCurrent();
    tHeldDevice = nullptr;
    *mAlive = false;
}

bool GlDevice::held() const { return tHeldDevice == this; }

RdResult GlDevice::notHeld() const
{
    std::fprintf(stderr, "graphics device called from a thread that does not hold it\n");
    return RdResult::InvalidCall;
}

// Does nothing when this thread already holds the device; a failure to make the context current is
// fatal.
void GlDevice::acquireThread()
{
    if (held())
        return;
    if (!mPlatform.makeCurrent())
        rkFatal("The graphics device is held by another thread.");
    tHeldDevice = this;
    // Another thread may have run with the context; its bindings are the same, the cache is not.
    mCurrentProgram = 0;
    // Zeroing the cached program and vertex array forces the next draw to rebind them instead of
    // trusting a cache another thread may have invalidated.
    mCurrentVertexArray = 0;
    mDirty = DIRTY_ALL;
    // All sampler stages are marked dirty, e.g. 16 stages give the mask 0xFFFF.
    mDirtyTextures = mDirtySamplers = (1u << RD_SAMPLER_STAGES) - 1;
}

void GlDevice::releaseThread()
{
    if (!held())
        return;
    // Pending deletions are drained while the context is still current here; afterwards no thread
    // can issue them until one acquires the device.
    deleteDeferred();
    mPlatform.releaseCurrent();
    tHeldDevice = nullptr;
}

RdResult GlDevice::makeBackBuffer()
{
    // A zero width or height replaces both sizes, first with the drawable's size and, if that is
    // also empty, with the desktop mode.
    if (mParams.backBufferWidth == 0 || mParams.backBufferHeight == 0) {
        u32 width = 0, height = 0;
        mPlatform.drawableSize(&width, &height);
        if (width == 0 || height == 0) {
            RdDisplayMode mode = mPlatform.desktopMode();
            width = mode.width;
            height = mode.height;
        }
        // The chosen size is written back into mParams, so presentParams and a later failed reset
        // see the real size.
        mParams.backBufferWidth = width;
        mParams.backBufferHeight = height;
    }
    // Only the two 8-bit-per-channel RGB formats are accepted, and neither side may exceed the
    // texture limit.
    if (mParams.backBufferWidth > mLimits.maxTextureSize || mParams.backBufferHeight > mLimits.maxTextureSize)
        return RdResult::InvalidCall;
    if (mParams.backBufferFormat != RdFormat::A8R8G8B8 && mParams.backBufferFormat != RdFormat::X8R8G8B8)
        return RdResult::InvalidCall;
    GlFormat format;
    glFormatOf(mParams.backBufferFormat, &format);
    // The back buffer gets a null counts pointer, unlike the surfaces createRenderTarget and
    // createDepthStencilSurface make.
    auto* surface = new GlSurface(this, mParams.backBufferWidth, mParams.backBufferHeight,
                                  mParams.backBufferFormat, 0, 0, RD_USAGE_RENDER_TARGET, format, true, nullptr);
    setBackBuffer(surface);
    return RdResult::Ok;
}

// ---- lifetime

RdResult GlDevice::testCooperativeLevel()
{
    if (!held())
        return notHeld();
    // The reset status is only polled while not yet lost, and a loss found here also sets
    // mContextReset, so reset answers DriverInternalError from then on.
    if (!mLost && mGl.GetGraphicsResetStatus() != GL_NO_ERROR) {
        mLost = true;
        mContextReset = true;
    }
    return mLost ? RdResult::DeviceNotReset : RdResult::Ok;
}

RdResult GlDevice::reset(const RdPresentParams& params)
{
    if (!held())
        return notHeld();
    // A context the driver has reset holds no objects any more; this backend cannot rebuild it.
    if (mContextReset)
        return RdResult::DriverInternalError;
    // Dropping the device's own bindings first keeps them from counting as live default-pool
    // objects in the check below.
    unbindAll();
    if (checkResetAllowed() != RdResult::Ok) {
        std::fprintf(stderr, "device reset refused: %d default-pool objects still alive\n",
                     int(counts()->liveDefaultPool.load()));
        return RdResult::InvalidCall;
    }
    // If the new parameters cannot give a back buffer, the old parameters and a back buffer built
    // from them are restored, and mLost keeps its value.
    RdPresentParams previous = mParams;
    mParams = params;
    RdResult result = makeBackBuffer();
    if (result != RdResult::Ok) {
        mParams = previous;
        makeBackBuffer();
        resetState();
        return result;
    }
    // On success the old back buffer's deletions are drained and the fixed state and swap interval
    // are set again before the device counts as no longer lost.
    deleteDeferred();
    mPlatform.setSwapInterval(mParams.vsync ? 1 : 0);
    applyFixedState();
    resetState();
    mLost = false;
    return RdResult::Ok;
}

RdResult GlDevice::present()
{
    if (!held())
        return notHeld();
    // Presenting inside a scene is refused, and a lost device answers DeviceLost until reset
    // succeeds.
    if (mInScene)
        return RdResult::InvalidCall;
    if (mLost)
        return RdResult::DeviceLost;
    RdResult result = finalCopy();
    if (result != RdResult::Ok)
        return result;
    // A failed swap or a driver reset status marks the device lost, but unlike
    // testCooperativeLevel it leaves mContextReset unset.
    if (!mPlatform.swapBuffers() || mGl.GetGraphicsResetStatus() != GL_NO_ERROR) {
        mLost = true;
        return RdResult::DeviceLost;
    }
    // Deletions are drained once per frame after the swap.
    deleteDeferred();
    return RdResult::Ok;
}

// Only stores the ramp and flags it; no driver call is made here, so this needs no held check.
void GlDevice::setGammaRamp(const RdGammaRamp& ramp)
{
    mGammaRamp = ramp;
    mGammaDirty = true;
}

// ---- deferred deletion

void GlDevice::deferDelete(Deferred kind, GLuint name, u32 shaderId, GLsync sync)
{
    // May be called from any thread, so it only appends under the mutex and issues no driver call.
    std::lock_guard lock(mDeferredMutex);
    mDeferred.push_back({kind, name, shaderId, sync});
}

void GlDevice::deleteDeferred()
{
    std::vector<DeferredDelete> work;
    {
        std::lock_guard lock(mDeferredMutex);
        // Swapping the queue out under the lock lets the deletions run unlocked, and deferrals
        // made meanwhile land in the fresh vector for the next drain.
        work.swap(mDeferred);
    }
    for (const DeferredDelete& item : work) {
        switch (item.kind) {
        case Deferred::Buffer:
            mGl.DeleteBuffers(1, &item.name);
            break;
        case Deferred::Texture:
            // Cached framebuffers that attach this name are dropped first, because the driver may
            // give the freed name to a new object that a stale cache entry would then match.
            forgetFramebuffers(item.name);
            mGl.DeleteTextures(1, &item.name);
            break;
        case Deferred::Renderbuffer:
            forgetFramebuffers(item.name);
            mGl.DeleteRenderbuffers(1, &item.name);
            break;
        case Deferred::VertexArray:
            // Clearing the cached vertex array ensures a later object given the same name is bound
            // again.
            if (mCurrentVertexArray == item.name)
                mCurrentVertexArray = 0;
            mGl.DeleteVertexArrays(1, &item.name);
            break;
        case Deferred::Shader:
            for (auto it = mPrograms.begin(); it != mPrograms.end();) {
                // The key holds the vertex shader's id in the high 32 bits and the pixel shader's
                // in the low 32, e.g. ids 3 and 9 give 0x0000000300000009; a match in either half
                // removes the program.
                if (u32(it->first >> 32) == item.shaderId || u32(it->first) == item.shaderId) {
                    if (mCurrentProgram == it->second)
                        mCurrentProgram = 0;
                    mGl.DeleteProgram(it->second);
                    it = mPrograms.erase(it);
                } else {
                    ++it;
                }
            }
            // The name is 0 when the shader was never compiled, and then only the programs are
            // dropped.
            if (item.name)
                mGl.DeleteShader(item.name);
            break;
        case Deferred::Sync:
            mGl.DeleteSync(item.sync);
            break;
        }
    }
}

GLuint GlDevice::program(GlShader* vertex, GlShader* pixel)
{
    u64 key = u64(vertex->id()) << 32 | pixel->id();
    auto it = mPrograms.find(key);
    if (it != mPrograms.end())
        return it->second;
    // prepare compiles each stage's driver shader as needed; the linked program stays cached until
    // one of its shaders is deleted or the device is destroyed.
    GLuint program = glBuildProgram(mGl, vertex->prepare(mGl), pixel->prepare(mGl), vertex->id(), pixel->id());
    mPrograms.emplace(key, program);
    return program;
}

// ---- objects

RdResult GlDevice::createRenderTarget(u32 width, u32 height, RdFormat format, u32 samples, u32 quality,
                                      RdSurface** out)
{
    if (!out)
        return RdResult::InvalidCall;
    *out = nullptr;
    GlFormat glFormat;
    const RdFormatInfo* info = rdFormatInfo(format);
    // Accepts only colour formats that are not block-compressed and have a GL equivalent; *out was
    // nulled first, so every refusal leaves it null.
    if (!info || !(info->flags & RD_FORMAT_COLOR) || (info->flags & RD_FORMAT_BLOCK) || !glFormatOf(format, &glFormat))
        return RdResult::InvalidCall;
    // samples 0 means no multisampling, 1 is refused, and 2 to 16 are allowed; quality must be 0.
    if (width == 0 || height == 0 || width > mLimits.maxTextureSize || height > mLimits.maxTextureSize ||
        samples == 1 || samples > 16 || quality > 0)
        return RdResult::InvalidCall;
    *out = new GlSurface(this, width, height, format, samples, quality, RD_USAGE_RENDER_TARGET, glFormat, false,
                         counts());
    return RdResult::Ok;
}

RdResult GlDevice::createDepthStencilSurface(u32 width, u32 height, RdFormat format, u32 samples, u32 quality,
                                             RdSurface** out)
{
    if (!out)
        return RdResult::InvalidCall;
    *out = nullptr;
    GlFormat glFormat;
    const RdFormatInfo* info = rdFormatInfo(format);
    if (!info || !(info->flags & RD_FORMAT_DEPTH) || !glFormatOf(format, &glFormat))
        return RdResult::InvalidCall;
    if (width == 0 || height == 0 || width > mLimits.maxTextureSize || height > mLimits.maxTextureSize ||
        samples == 1 || samples > 16 || quality > 0)
        return RdResult::InvalidCall;
    *out = new GlSurface(this, width, height, format, samples, quality, RD_USAGE_DEPTH_STENCIL, glFormat, false,
                         counts());
    return RdResult::Ok;
}

namespace {

RdResult createAnyTexture(GlDevice* device, RdResourceType type, u32 width, u32 height, u32 depth, u32 levels,
                          u32 usage, RdFormat format, RdPool pool, RdTexture** out)
{
    if (!out)
        return RdResult::InvalidCall;
    *out = nullptr;
    // Volume textures are checked against their own extent limit, all other kinds against the 2D
    // texture size.
    const u32 limit = type == RdResourceType::VolumeTexture ? device->limits().maxVolumeExtent
                                                            : device->limits().maxTextureSize;
    // levels is passed by address because the validation may rewrite it, e.g. 0 for a 16x16
    // texture becomes a full chain of 5 levels.
    RdResult result = rdValidateTexture(type, width, height, depth, &levels, usage, format, pool, limit);
    if (result != RdResult::Ok)
        return result;
    GlFormat glFormat;
    if (!glFormatOf(format, &glFormat))
        return RdResult::InvalidCall;
    auto* texture = new GlTexture(device, type, width, height, depth, levels, usage, format, pool, glFormat);
    // rdHandOut is given both the texture and the result of allocate, and its result decides
    // whether the storage step below runs.
    result = rdHandOut(texture, texture->allocate(), out);
    // Made on the device's thread, the driver's storage is made now, so that a texture the driver
    // refuses (out of memory) is a failed create instead of one that samples black.
    if (result == RdResult::Ok && device->held() && !texture->createStorage(device->gl())) {
        texture->release();
        *out = nullptr;
        return RdResult::OutOfVideoMemory;
    }
    return result;
}

} // namespace

RdResult GlDevice::createTexture(u32 width, u32 height, u32 levels, u32 usage, RdFormat format, RdPool pool,
                                 RdTexture** out)
{
    return createAnyTexture(this, RdResourceType::Texture, width, height, 1, levels, usage, format, pool, out);
}

RdResult GlDevice::createCubeTexture(u32 edge, u32 levels, u32 usage, RdFormat format, RdPool pool, RdTexture** out)
{
    return createAnyTexture(this, RdResourceType::CubeTexture, edge, edge, 1, levels, usage, format, pool, out);
}

RdResult GlDevice::createVolumeTexture(u32 width, u32 height, u32 depth, u32 levels, u32 usage, RdFormat format,
                                       RdPool pool, RdTexture** out)
{
    return createAnyTexture(this, RdResourceType::VolumeTexture, width, height, depth, levels, usage, format, pool,
                            out);
}

RdResult GlDevice::createVertexBuffer(u32 size, u32 usage, RdPool pool, RdBuffer** out)
{
    if (!out)
        return RdResult::InvalidCall;
    *out = nullptr;
    RdResult result = rdValidateBuffer(size, usage, pool);
    if (result != RdResult::Ok)
        return result;
    auto* buffer = new GlBuffer(this, RdResourceType::VertexBuffer, size, usage, pool, RdFormat::Unknown);
    return rdHandOut(buffer, buffer->allocate(), out);
}

RdResult GlDevice::createIndexBuffer(u32 size, u32 usage, RdFormat format, RdPool pool, RdBuffer** out)
{
    if (!out)
        return RdResult::InvalidCall;
    *out = nullptr;
    RdResult result = rdValidateBuffer(size, usage, pool);
    if (result != RdResult::Ok)
        return result;
    // Index buffers must state 16- or 32-bit indices; vertex buffers carry the Unknown format.
    if (format != RdFormat::Index16 && format != RdFormat::Index32)
        return RdResult::InvalidCall;
    auto* buffer = new GlBuffer(this, RdResourceType::IndexBuffer, size, usage, pool, format);
    return rdHandOut(buffer, buffer->allocate(), out);
}

RdResult GlDevice::createVertexDeclaration(const RdVertexElement* elements, u32 count, RdVertexDeclaration** out)
{
    if (!out)
        return RdResult::InvalidCall;
    *out = nullptr;
    RdResult result = rdValidateDeclaration(elements, count);
    if (result != RdResult::Ok)
        return result;
    *out = new GlVertexDeclaration(this, std::vector<RdVertexElement>(elements, elements + count));
    return RdResult::Ok;
}

RdResult GlDevice::createVertexShader(const char* source, RdShader** out)
{
    // The source is only checked for being non-empty; compiling happens later in
    // GlShader::prepare, when the pair is first linked.
    if (!out || !source || !*source)
        return RdResult::InvalidCall;
    *out = new GlShader(this, RdShaderStage::Vertex, source);
    return RdResult::Ok;
}

RdResult GlDevice::createPixelShader(const char* source, RdShader** out)
{
    if (!out || !source || !*source)
        return RdResult::InvalidCall;
    *out = new GlShader(this, RdShaderStage::Pixel, source);
    return RdResult::Ok;
}

RdResult GlDevice::createQuery(RdQueryType type, RdQuery** out)
{
    // Only event queries exist, each backed by a fence sync object.
    if (!out || type != RdQueryType::Event)
        return RdResult::InvalidCall;
    *out = new GlQuery(this);
    return RdResult::Ok;
}

// ---- queries

RdResult GlDevice::issueQuery(RdQuery* query)
{
    if (!held())
        return notHeld();
    if (!query)
        return RdResult::InvalidCall;
    auto* q = static_cast<GlQuery*>(query);
    // Issuing again replaces the earlier fence, so only the latest issue is waited on.
    if (q->sync)
        mGl.DeleteSync(q->sync);
    q->sync = mGl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    return q->sync ? RdResult::Ok : RdResult::DriverInternalError;
}

RdResult GlDevice::getQueryData(RdQuery* query, bool flush)
{
    if (!held())
        return notHeld();
    if (!query)
        return RdResult::InvalidCall;
    auto* q = static_cast<GlQuery*>(query);
    if (!q->sync)
        return RdResult::Ok; // never issued: nothing to wait for
    // A zero timeout makes this a poll that never blocks; the flush bit asks the driver to submit
    // pending commands so a fence still in its queue can eventually signal.
    GLenum state = mGl.ClientWaitSync(q->sync, flush ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, 0);
    switch (state) {
    case GL_ALREADY_SIGNALED:
    case GL_CONDITION_SATISFIED:
        return RdResult::Ok;
    // False means the fence has not signalled yet and the caller should ask again.
    case GL_TIMEOUT_EXPIRED:
        return RdResult::False;
    default: // GL_WAIT_FAILED or an answer the driver should not give
        return RdResult::DriverInternalError;
    }
}
