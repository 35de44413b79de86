/*
 * Provides a rendering driver and device that keep no GPU state and work in CPU memory. The driver
 * answers identity, display-mode and format queries from its config. The device validates each
 * call, allocates memory-backed surfaces, textures and buffers, and counts the calls. It also
 * writes every call into a trace guarded by mTraceLock. State setters are traced and then handed
 * to RdStateDevice, which keeps the state. Clears and copies write real bytes, while draws are
 * only validated and counted. Tests can make the nth create fail or lose the device at the next
 * present, and the device then walks through the lost and reset states.
 */
#include "render/null/null_device.h"

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "render/null/null_pixels.h"
#include "render/null/null_resources.h"

// ---- driver

RdNullDriver::RdNullDriver(RdNullConfig config) : mConfig(std::move(config))
{
    // snprintf truncates each field to its buffer size and always writes a terminating NUL.
    std::snprintf(mIdentifier.description, sizeof mIdentifier.description, "%s", mConfig.description);
    std::snprintf(mIdentifier.driver, sizeof mIdentifier.driver, "null");
    std::snprintf(mIdentifier.vendor, sizeof mIdentifier.vendor, "Quivertide");
}

bool RdNullDriver::refuses(RdFormat format) const
{
    return std::find(mConfig.refused.begin(), mConfig.refused.end(), format) != mConfig.refused.end();
}

RdDisplayMode RdNullDriver::adapterDisplayMode() const
{
    // With no configured modes the adapter reports 1280x720 at 60 with X8R8G8B8.
    return mConfig.modes.empty() ? RdDisplayMode{1280, 720, 60, RdFormat::X8R8G8B8} : mConfig.modes[0];
}

u32 RdNullDriver::adapterModeCount(RdFormat format) const
{
    // Only X8R8G8B8 enumerates modes, and every other format reports zero modes.
    return format == RdFormat::X8R8G8B8 ? u32(mConfig.modes.size()) : 0;
}

bool RdNullDriver::enumAdapterMode(RdFormat format, u32 index, RdDisplayMode* out) const
{
    if (format != RdFormat::X8R8G8B8 || !out || index >= mConfig.modes.size())
        return false;
    *out = mConfig.modes[index];
    return true;
}

bool RdNullDriver::checkDeviceFormat(u32 usage, RdResourceType type, RdFormat format) const
{
    const RdFormatInfo* info = rdFormatInfo(format);
    // Unknown, refused and index formats are never usable as device formats.
    if (!info || refuses(format) || (info->flags & RD_FORMAT_INDEX))
        return false;
    bool depth = info->flags & RD_FORMAT_DEPTH;
    // A depth format must come with depth-stencil usage, and depth-stencil usage needs a depth
    // format. A depth format with only render-target usage fails, and so does a color format asked
    // for as depth-stencil.
    if (bool(usage & RD_USAGE_DEPTH_STENCIL) != depth && (depth || (usage & RD_USAGE_DEPTH_STENCIL)))
        return false;
    // Block-compressed formats cannot be volume textures, render targets or depth surfaces.
    if ((info->flags & RD_FORMAT_BLOCK) &&
        (type == RdResourceType::VolumeTexture || (usage & (RD_USAGE_RENDER_TARGET | RD_USAGE_DEPTH_STENCIL))))
        return false;
    return true;
}

bool RdNullDriver::checkMultiSample(RdFormat format, bool, u32 samples, u32* qualityLevels) const
{
    // The quality count is zeroed first, so every rejection reports 0 levels, while success
    // reports exactly 1.
    if (qualityLevels)
        *qualityLevels = 0;
    const RdFormatInfo* info = rdFormatInfo(format);
    // The sample count must lie in 2..16 and have its own bit set in sampleCounts. For example, 4
    // samples needs bit 4, which has the value 16.
    if (!info || refuses(format) || (info->flags & RD_FORMAT_BLOCK) || samples < 2 || samples > 16 ||
        !(mConfig.sampleCounts & (1u << samples)))
        return false;
    if (qualityLevels)
        *qualityLevels = 1;
    return true;
}

RdResult RdNullDriver::createDevice(const RdPresentParams& params, RdDevice** out)
{
    if (!out)
        return RdResult::InvalidCall;
    auto* device = new RdNullDevice(*this, params);
    *out = device;
    return RdResult::Ok;
}

// ---- device

RdNullDevice::RdNullDevice(const RdNullDriver& driver, const RdPresentParams& params)
    : RdStateDevice(params), mDriver(driver), mGammaRamp(rdIdentityGammaRamp())
{
    // A zero width or height takes the size of the adapter's current mode.
    if (mParams.backBufferWidth == 0 || mParams.backBufferHeight == 0) {
        RdDisplayMode mode = driver.adapterDisplayMode();
        mParams.backBufferWidth = mode.width;
        mParams.backBufferHeight = mode.height;
    }
    makeBackBuffer();
    resetState();
}

RdNullDevice::~RdNullDevice() = default;

RdResult RdNullDevice::makeBackBuffer()
{
    // The back buffer is built without the counts() pointer that other surfaces get.
    auto* surface = new NullSurface(mParams.backBufferWidth, mParams.backBufferHeight, mParams.backBufferFormat, 0, 0,
                                    RD_USAGE_RENDER_TARGET, nullptr);
    // When allocation fails, the new surface is released and the existing back buffer is kept.
    if (!surface->allocate()) {
        surface->release();
        return RdResult::OutOfMemory;
    }
    setBackBuffer(surface);
    return RdResult::Ok;
}

void RdNullDevice::record(const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    // Lines longer than 255 characters are cut short. Formatting happens outside the lock, and
    // only the append is serialized.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(mTraceLock);
    mTrace.emplace_back(line);
}

void RdNullDevice::failCreate(u32 nth, RdResult result)
{
    // With nth 3 the first two creates succeed, the third returns result, and later creates
    // succeed again. An nth of 0 injects nothing.
    mFailIn = nth;
    mFailResult = result;
}

void RdNullDevice::loseAtNextPresent(u32 lostPolls)
{
    mLoseAtPresent = true;
    // The loss takes effect inside the next present(). lostPolls sets how many
    // testCooperativeLevel polls report DeviceLost before they report DeviceNotReset.
    mLostPolls = lostPolls;
}

RdResult RdNullDevice::countCreate(const char* what)
{
    RdResult result = RdResult::Ok;
    {
        std::lock_guard<std::mutex> lock(mTraceLock);
        ++mCounters.creates;
        // The countdown only runs while a failure is armed, so mFailIn never wraps below zero.
        if (mFailIn > 0 && --mFailIn == 0)
            result = mFailResult;
    }
    // record() takes mTraceLock itself, so it runs only after the scope above has released that
    // non-recursive mutex.
    if (result != RdResult::Ok)
        record("%s -> %s", what, rdResultName(result));
    else
        record("%s", what);
    return result;
}

// ---- lifetime

RdResult RdNullDevice::testCooperativeLevel()
{
    record("testCooperativeLevel");
    if (!mLost)
        return RdResult::Ok;
    // With lostPolls 2 the polls return DeviceLost, DeviceLost, then DeviceNotReset until a reset
    // succeeds.
    if (mLostPollsLeft > 0) {
        --mLostPollsLeft;
        return RdResult::DeviceLost;
    }
    return RdResult::DeviceNotReset;
}

RdResult RdNullDevice::reset(const RdPresentParams& params)
{
    record("reset(%ux%u)", params.backBufferWidth, params.backBufferHeight);
    // A reset is refused while the device still reports DeviceLost.
    if (mLost && mLostPollsLeft > 0)
        return RdResult::DeviceLost;
    // Bindings are dropped before the check. If the check still fails, the reset returns
    // InvalidCall and leaves mParams unchanged.
    unbindAll();
    if (checkResetAllowed() != RdResult::Ok)
        return RdResult::InvalidCall;
    RdPresentParams previous = mParams;
    mParams = params;
    if (mParams.backBufferWidth == 0 || mParams.backBufferHeight == 0) {
        RdDisplayMode mode = mDriver.adapterDisplayMode();
        mParams.backBufferWidth = mode.width;
        mParams.backBufferHeight = mode.height;
    }
    RdResult result = makeBackBuffer();
    // When the new back buffer cannot be allocated, the old parameters are restored and their back
    // buffer is rebuilt. The failure is still returned, and mLost stays set.
    if (result != RdResult::Ok) {
        mParams = previous;
        makeBackBuffer();
    }
    // State is reset on both the success and the failure path.
    resetState();
    if (result == RdResult::Ok) {
        mLost = false;
        ++mCounters.resets;
    }
    return result;
}

RdResult RdNullDevice::present()
{
    record("present");
    if (mInScene)
        return RdResult::InvalidCall;
    // The present that triggers the loss also returns DeviceLost and is not counted.
    if (mLoseAtPresent) {
        mLoseAtPresent = false;
        mLost = true;
        mLostPollsLeft = mLostPolls;
    }
    if (mLost)
        return RdResult::DeviceLost;
    ++mCounters.presents;
    return RdResult::Ok;
}

void RdNullDevice::setGammaRamp(const RdGammaRamp& ramp)
{
    record("setGammaRamp");
    mGammaRamp = ramp;
}

// ---- objects

namespace {

bool validSurface(u32 width, u32 height, u32 samples, u32 quality, u32 maxSize)
{
    // A samples value of 0 means no multisampling, so only exactly 1 sample is rejected, and
    // quality must be 0.
    return width > 0 && height > 0 && width <= maxSize && height <= maxSize && samples != 1 && samples <= 16 &&
           quality == 0;
}

} // namespace

RdResult RdNullDevice::createRenderTarget(u32 width, u32 height, RdFormat format, u32 samples, u32 quality,
                                          RdSurface** out)
{
    if (!out)
        return RdResult::InvalidCall;
    *out = nullptr;
    const RdFormatInfo* info = rdFormatInfo(format);
    // Every argument is checked before countCreate, so a rejected call neither counts nor uses up
    // an injected failure.
    if (!info || !(info->flags & RD_FORMAT_COLOR) || (info->flags & RD_FORMAT_BLOCK) || mDriver.refuses(format) ||
        !validSurface(width, height, samples, quality, mDriver.caps().maxTextureSize) ||
        (samples && !mDriver.checkMultiSample(format, true, samples, nullptr)))
        return RdResult::InvalidCall;
    RdResult result = countCreate("createRenderTarget");
    if (result != RdResult::Ok)
        return result;
    auto* surface = new NullSurface(width, height, format, samples, quality, RD_USAGE_RENDER_TARGET, counts());
    // rdHandOut receives the new surface together with the outcome of its allocation.
    return rdHandOut(surface, surface->allocate(), out);
}

RdResult RdNullDevice::createDepthStencilSurface(u32 width, u32 height, RdFormat format, u32 samples, u32 quality,
                                                 RdSurface** out)
{
    if (!out)
        return RdResult::InvalidCall;
    *out = nullptr;
    const RdFormatInfo* info = rdFormatInfo(format);
    // Unlike render targets, block-compressed formats are not excluded here. Any format flagged as
    // depth passes this test.
    if (!info || !(info->flags & RD_FORMAT_DEPTH) || mDriver.refuses(format) ||
        !validSurface(width, height, samples, quality, mDriver.caps().maxTextureSize) ||
        (samples && !mDriver.checkMultiSample(format, true, samples, nullptr)))
        return RdResult::InvalidCall;
    RdResult result = countCreate("createDepthStencilSurface");
    if (result != RdResult::Ok)
        return result;
    auto* surface = new NullSurface(width, height, format, samples, quality, RD_USAGE_DEPTH_STENCIL, counts());
    return rdHandOut(surface, surface->allocate(), out);
}

namespace {

RdResult createAny(RdNullDevice* device, const RdNullDriver& driver, RdResourceCounts* counts, RdResourceType type,
                   u32 width, u32 height, u32 depth, u32 levels, u32 usage, RdFormat format, RdPool pool,
                   RdTexture** out)
{
    if (!out)
        return RdResult::InvalidCall;
    *out = nullptr;
    // Volume textures are bounded by maxVolumeExtent and every other type by maxTextureSize.
    u32 maxSize = type == RdResourceType::VolumeTexture ? driver.caps().maxVolumeExtent : driver.caps().maxTextureSize;
    // levels is passed by address, so rdValidateTexture can change it. Whatever it reports, any
    // failure surfaces as InvalidCall.
    RdResult result = rdValidateTexture(type, width, height, depth, &levels, usage, format, pool, maxSize);
    if (result != RdResult::Ok || driver.refuses(format))
        return RdResult::InvalidCall;
    (void)device;
    auto* texture = new NullTexture(type, width, height, depth, levels, usage, format, pool, counts);
    return rdHandOut(texture, texture->allocate(), out);
}

} // namespace

RdResult RdNullDevice::createTexture(u32 width, u32 height, u32 levels, u32 usage, RdFormat format, RdPool pool,
                                     RdTexture** out)
{
    // Textures are counted before validation, so an invalid texture call still counts and can use
    // up an injected failure.
    if (RdResult result = countCreate("createTexture"); result != RdResult::Ok)
        return result;
    return createAny(this, mDriver, counts(), RdResourceType::Texture, width, height, 1, levels, usage, format, pool,
                     out);
}

RdResult RdNullDevice::createCubeTexture(u32 edge, u32 levels, u32 usage, RdFormat format, RdPool pool,
                                         RdTexture** out)
{
    if (RdResult result = countCreate("createCubeTexture"); result != RdResult::Ok)
        return result;
    return createAny(this, mDriver, counts(), RdResourceType::CubeTexture, edge, edge, 1, levels, usage, format, pool,
                     out);
}

RdResult RdNullDevice::createVolumeTexture(u32 width, u32 height, u32 depth, u32 levels, u32 usage, RdFormat format,
                                           RdPool pool, RdTexture** out)
{
    if (RdResult result = countCreate("createVolumeTexture"); result != RdResult::Ok)
        return result;
    return createAny(this, mDriver, counts(), RdResourceType::VolumeTexture, width, height, depth, levels, usage,
                     format, pool, out);
}

RdResult RdNullDevice::createVertexBuffer(u32 size, u32 usage, RdPool pool, RdBuffer** out)
{
    if (!out)
        return RdResult::InvalidCall;
    *out = nullptr;
    // Buffers are validated first, and the validator's own result code is returned unchanged.
    if (RdResult result = rdValidateBuffer(size, usage, pool); result != RdResult::Ok)
        return result;
    if (RdResult result = countCreate("createVertexBuffer"); result != RdResult::Ok)
        return result;
    auto* buffer = new NullBuffer(RdResourceType::VertexBuffer, size, usage, pool, RdFormat::Unknown, counts());
    return rdHandOut(buffer, buffer->allocate(), out);
}

RdResult RdNullDevice::createIndexBuffer(u32 size, u32 usage, RdFormat format, RdPool pool, RdBuffer** out)
{
    if (!out)
        return RdResult::InvalidCall;
    *out = nullptr;
    // Only 16-bit or 32-bit index formats are accepted.
    if (format != RdFormat::Index16 && format != RdFormat::Index32)
        return RdResult::InvalidCall;
    if (RdResult result = rdValidateBuffer(size, usage, pool); result != RdResult::Ok)
        return result;
    if (RdResult result = countCreate("createIndexBuffer"); result != RdResult::Ok)
        return result;
    auto* buffer = new NullBuffer(RdResourceType::IndexBuffer, size, usage, pool, format, counts());
    return rdHandOut(buffer, buffer->allocate(), out);
}

RdResult RdNullDevice::createVertexDeclaration(const RdVertexElement* elements, u32 count, RdVertexDeclaration** out)
{
    if (!out)
        return RdResult::InvalidCall;
    *out = nullptr;
    if (RdResult result = rdValidateDeclaration(elements, count); result != RdResult::Ok)
        return result;
    if (RdResult result = countCreate("createVertexDeclaration"); result != RdResult::Ok)
        return result;
    *out = new NullVertexDeclaration(std::vector<RdVertexElement>(elements, elements + count), counts());
    return RdResult::Ok;
}

RdResult RdNullDevice::createVertexShader(const char* source, RdShader** out)
{
    // A null or empty shader source is rejected before out is cleared.
    if (!out || !source || !*source)
        return RdResult::InvalidCall;
    *out = nullptr;
    if (RdResult result = countCreate("createVertexShader"); result != RdResult::Ok)
        return result;
    *out = new NullShader(RdShaderStage::Vertex, source, counts());
    return RdResult::Ok;
}

RdResult RdNullDevice::createPixelShader(const char* source, RdShader** out)
{
    if (!out || !source || !*source)
        return RdResult::InvalidCall;
    *out = nullptr;
    if (RdResult result = countCreate("createPixelShader"); result != RdResult::Ok)
        return result;
    *out = new NullShader(RdShaderStage::Pixel, source, counts());
    return RdResult::Ok;
}

RdResult RdNullDevice::createQuery(RdQueryType type, RdQuery** out)
{
    // Only event queries are supported. For any other type, out is left as the caller passed it.
    if (!out || type != RdQueryType::Event)
        return RdResult::InvalidCall;
    *out = nullptr;
    if (RdResult result = countCreate("createQuery"); result != RdResult::Ok)
        return result;
    *out = new NullQuery(counts());
    return RdResult::Ok;
}

// ---- state: traced, then kept by the shared layer

#define NULL_TRACED(call, format, ...)                                                                       \
    ++mCounters.stateCalls;                                                                                  \
    RdResult result = RdStateDevice::call;                                                                   \
    record(format " -> %s", __VA_ARGS__, rdResultName(result));                                              \
    return result;

// NULL_TRACED counts the call, forwards it to RdStateDevice, records the formatted line with " ->
// " and the result name, and returns that result.
RdResult RdNullDevice::beginScene() { NULL_TRACED(beginScene(), "%s", "beginScene") }
RdResult RdNullDevice::endScene() { NULL_TRACED(endScene(), "%s", "endScene") }

RdResult RdNullDevice::setRenderTarget(u32 index, RdSurface* surface)
{
    // A null surface is traced as 0x0.
    NULL_TRACED(setRenderTarget(index, surface), "setRenderTarget(%u, %ux%u)", index, surface ? surface->width() : 0,
                surface ? surface->height() : 0)
}

RdResult RdNullDevice::setDepthStencilSurface(RdSurface* surface)
{
    NULL_TRACED(setDepthStencilSurface(surface), "setDepthStencilSurface(%ux%u)", surface ? surface->width() : 0,
                surface ? surface->height() : 0)
}

RdResult RdNullDevice::setViewport(const RdViewport& v)
{
    NULL_TRACED(setViewport(v), "setViewport(%u, %u, %u, %u)", v.x, v.y, v.width, v.height)
}

RdResult RdNullDevice::setScissorRect(const RdRect& r)
{
    NULL_TRACED(setScissorRect(r), "setScissorRect(%d, %d, %d, %d)", r.left, r.top, r.right, r.bottom)
}

RdResult RdNullDevice::setClipPlane(u32 index, const f32 plane[4])
{
    // Only the index is traced, not the plane values.
    NULL_TRACED(setClipPlane(index, plane), "setClipPlane(%u)", index)
}

RdResult RdNullDevice::setRenderState(RdRenderState state, u32 value)
{
    NULL_TRACED(setRenderState(state, value), "setRenderState(%u, 0x%X)", unsigned(state), value)
}

RdResult RdNullDevice::setSamplerState(u32 stage, RdSamplerState state, u32 value)
{
    NULL_TRACED(setSamplerState(stage, state, value), "setSamplerState(%u, %u, 0x%X)", stage, unsigned(state), value)
}

RdResult RdNullDevice::setTexture(u32 stage, RdTexture* texture)
{
    NULL_TRACED(setTexture(stage, texture), "setTexture(%u, %s)", stage, texture ? "texture" : "none")
}

RdResult RdNullDevice::setVertexDeclaration(RdVertexDeclaration* declaration)
{
    NULL_TRACED(setVertexDeclaration(declaration), "setVertexDeclaration(%s)", declaration ? "declaration" : "none")
}

RdResult RdNullDevice::setStreamSource(u32 stream, RdBuffer* buffer, u32 offset, u32 stride)
{
    // Only the stream, offset and stride reach the trace, not the buffer.
    NULL_TRACED(setStreamSource(stream, buffer, offset, stride), "setStreamSource(%u, %u, %u)", stream, offset, stride)
}

RdResult RdNullDevice::setIndices(RdBuffer* buffer)
{
    NULL_TRACED(setIndices(buffer), "setIndices(%s)", buffer ? "buffer" : "none")
}

RdResult RdNullDevice::setVertexShader(RdShader* shader)
{
    NULL_TRACED(setVertexShader(shader), "setVertexShader(%u)", shader ? shader->id() : 0)
}

RdResult RdNullDevice::setPixelShader(RdShader* shader)
{
    NULL_TRACED(setPixelShader(shader), "setPixelShader(%u)", shader ? shader->id() : 0)
}

RdResult RdNullDevice::setVertexShaderConstantF(u32 start, const f32* data, u32 count)
{
    NULL_TRACED(setVertexShaderConstantF(start, data, count), "setVertexShaderConstantF(%u, %u)", start, count)
}

RdResult RdNullDevice::setPixelShaderConstantF(u32 start, const f32* data, u32 count)
{
    NULL_TRACED(setPixelShaderConstantF(start, data, count), "setPixelShaderConstantF(%u, %u)", start, count)
}

#undef NULL_TRACED

// ---- drawing

namespace {

void fill(RdSurface* surface, const RdRect& region, const u8* value, u32 size)
{
    // There are no bounds checks here. Callers pass a region already clipped to the surface, and
    // surfaces without contents are skipped.
    u8* base = surface->contents();
    if (!base || size == 0)
        return;
    u32 pitch = surface->pitch();
    for (s32 y = region.top; y < region.bottom; ++y)
        for (s32 x = region.left; x < region.right; ++x)
            std::memcpy(base + size_t(y) * pitch + size_t(x) * size, value, size);
}

} // namespace

RdResult RdNullDevice::clear(u32 rectCount, const RdRect* rects, u32 flags, u32 color, f32 z, u32 stencil)
{
    // The call is traced before validation, so rejected clears also appear in the trace.
    record("clear(%u, 0x%X, 0x%08X, %g, %u)", rectCount, flags, color, f64(z), stencil);
    if (RdResult result = validateClear(rectCount, rects, flags); result != RdResult::Ok)
        return result;
    const RdFormatInfo* depthInfo = mDepthStencil ? rdFormatInfo(mDepthStencil->format()) : nullptr;
    u8 colorBytes[16];
    u32 colorSize = 0;
    if (flags & RD_CLEAR_TARGET) {
        // The color is packed once for the first target's format into at most 16 bytes. Because
        // that one packed value is reused, every other bound target must share that format.
        colorSize = nullPackColor(mTargets[0]->format(), color, colorBytes);
        if (colorSize == 0)
            return RdResult::NotImplemented; // no fill for this format here
        for (RdSurface* target : mTargets)
            if (target && target->format() != mTargets[0]->format())
                return RdResult::NotImplemented;
    }
    ++mCounters.clears;
    // The clear area is clipped to the target size. For a 100x100 target, the rect {-10, -10, 50,
    // 50} becomes {0, 0, 50, 50}.
    RdRect area = clearArea().intersected({0, 0, s32(targetWidth()), s32(targetHeight())});
    // A rectCount of 0 clears the whole area as a single region.
    u32 regions = rectCount ? rectCount : 1;
    for (u32 r = 0; r < regions; ++r) {
        RdRect region = rectCount ? area.intersected(rects[r]) : area;
        if (region.right <= region.left || region.bottom <= region.top)
            continue;
        if (flags & RD_CLEAR_TARGET)
            for (RdSurface* target : mTargets)
                if (target)
                    fill(target, region, colorBytes, colorSize);
        if (flags & (RD_CLEAR_DEPTH | RD_CLEAR_STENCIL)) {
            u8* base = mDepthStencil->contents();
            u32 pitch = mDepthStencil->pitch();
            // The region is clipped again because the depth surface may be smaller than the render
            // target.
            region = region.intersected({0, 0, s32(mDepthStencil->width()), s32(mDepthStencil->height())});
            for (s32 y = region.top; y < region.bottom && base; ++y)
                for (s32 x = region.left; x < region.right; ++x) {
                    // The texel stride comes from the depth format's bits, so a 32-bit depth
                    // format advances 4 bytes per texel.
                    u8* texel = base + size_t(y) * pitch + size_t(x) * (depthInfo->bitsPerPixel / 8);
                    nullPackDepth(mDepthStencil->format(), flags & RD_CLEAR_DEPTH, z, flags & RD_CLEAR_STENCIL,
                                  stencil, texel);
                }
        }
    }
    return RdResult::Ok;
}

RdResult RdNullDevice::drawPrimitive(RdPrimitive type, u32 startVertex, u32 primitiveCount)
{
    record("drawPrimitive(%u, %u, %u)", unsigned(type), startVertex, primitiveCount);
    // The primitive count is turned into a vertex count for the bound streams, and no pixels are
    // written.
    RdResult result = validateDraw(type, primitiveCount);
    if (result == RdResult::Ok)
        result = validateVertexRange(startVertex, rdVertexCount(type, primitiveCount));
    if (result != RdResult::Ok)
        return result;
    ++mCounters.draws;
    mCounters.primitives += primitiveCount;
    return RdResult::Ok;
}

RdResult RdNullDevice::drawIndexedPrimitive(RdPrimitive type, s32 baseVertex, u32 minIndex, u32 vertexCount,
                                            u32 startIndex, u32 primitiveCount)
{
    record("drawIndexedPrimitive(%u, %d, %u, %u, %u, %u)", unsigned(type), baseVertex, minIndex, vertexCount,
           startIndex, primitiveCount);
    RdResult result = validateDraw(type, primitiveCount);
    if (result == RdResult::Ok)
        result = validateIndexRange(startIndex, rdVertexCount(type, primitiveCount));
    if (result == RdResult::Ok)
        result = validateVertexRange(s64(baseVertex) + minIndex, vertexCount);
    if (result != RdResult::Ok)
        return result;
    ++mCounters.draws;
    mCounters.primitives += primitiveCount;
    return RdResult::Ok;
}

// ---- copies

RdResult RdNullDevice::stretchRect(RdSurface* source, const RdRect* sourceRect, RdSurface* dest, const RdRect* destRect,
                                   RdStretchFilter filter)
{
    record("stretchRect");
    // A copy needs two distinct surfaces of the same format and a destination that is a
    // single-sample render target or depth surface.
    if (!source || !dest || source == dest || source->format() != dest->format() || dest->samples() != 0 ||
        !(dest->usage() & (RD_USAGE_RENDER_TARGET | RD_USAGE_DEPTH_STENCIL)))
        return RdResult::InvalidCall;
    const RdFormatInfo* info = rdFormatInfo(source->format());
    if (!info || (info->flags & RD_FORMAT_BLOCK) || !source->contents() || !dest->contents())
        return RdResult::InvalidCall;
    RdRect from = sourceRect ? *sourceRect : RdRect{0, 0, s32(source->width()), s32(source->height())};
    RdRect to = destRect ? *destRect : RdRect{0, 0, s32(dest->width()), s32(dest->height())};
    auto inside = [](const RdRect& r, const RdSurface* s) {
        return r.left >= 0 && r.top >= 0 && r.right > r.left && r.bottom > r.top && u32(r.right) <= s->width() &&
               u32(r.bottom) <= s->height();
    };
    if (!inside(from, source) || !inside(to, dest))
        return RdResult::InvalidCall;
    bool scaled = from.width() != to.width() || from.height() != to.height();
    // Depth and multisampled sources can only be copied at the same size.
    if ((source->isDepth() && scaled) || (source->samples() != 0 && scaled))
        return RdResult::InvalidCall;
    (void)filter; // nearest texels: the null backend does not filter
    u32 bytes = info->bitsPerPixel / 8;
    for (s32 y = 0; y < to.height(); ++y) {
        // Nearest sampling uses integer scaling in 64 bits. Stretching a width of 4 to 8 maps
        // destination x 5 to 5 * 4 / 8 = 2 source texels in.
        s32 sy = from.top + s32(s64(y) * from.height() / to.height());
        for (s32 x = 0; x < to.width(); ++x) {
            s32 sx = from.left + s32(s64(x) * from.width() / to.width());
            std::memcpy(dest->contents() + size_t(to.top + y) * dest->pitch() + size_t(to.left + x) * bytes,
                        source->contents() + size_t(sy) * source->pitch() + size_t(sx) * bytes, bytes);
        }
    }
    ++mCounters.copies;
    return RdResult::Ok;
}

RdResult RdNullDevice::getRenderTargetData(RdSurface* renderTarget, RdSurface* dest)
{
    record("getRenderTargetData");
    if (!renderTarget || !dest || !(renderTarget->usage() & RD_USAGE_RENDER_TARGET) || renderTarget->samples() != 0)
        return RdResult::InvalidCall;
    if (!dest->contents() || !renderTarget->contents() || dest->width() != renderTarget->width() ||
        dest->height() != renderTarget->height() || dest->format() != renderTarget->format())
        return RdResult::InvalidCall;
    // A destination that belongs to a texture must be in system memory, while a standalone surface
    // is accepted.
    if (dest->texture() && dest->texture()->pool() != RdPool::SystemMemory)
        return RdResult::InvalidCall;
    // Each row copies the smaller pitch, over dest->height() rows.
    u32 rowBytes = std::min(dest->pitch(), renderTarget->pitch());
    for (u32 y = 0; y < dest->height(); ++y)
        std::memcpy(dest->contents() + size_t(y) * dest->pitch(), renderTarget->contents() + size_t(y) * renderTarget->pitch(),
                    rowBytes);
    ++mCounters.copies;
    return RdResult::Ok;
}

RdResult RdNullDevice::issueQuery(RdQuery* query)
{
    record("issueQuery");
    return query ? RdResult::Ok : RdResult::InvalidCall;
}

RdResult RdNullDevice::getQueryData(RdQuery* query, bool)
{
    // Any non-null query reports Ok at once, and no data is written back.
    return query ? RdResult::Ok : RdResult::InvalidCall; // nothing is ever pending
}
