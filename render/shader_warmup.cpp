/*
 * Replays a logged list of technique, pass and variation entries, drawing each one's shaders once
 * with a strip that covers no pixels, and draws a small progress bar. start replaces the list and
 * resets the cursor and the skip count. step then walks forward from mNext until its budget of
 * draws is spent; entries with an out-of-range pass or variation, no shader pair, or a failed
 * preparation are counted as skipped and cost no budget. prepareDraw creates the vertex
 * declaration and buffer on first use and keeps them until releaseDeviceObjects.
 */
#include "render/shader_warmup.h"

#include <algorithm>
#include <cstring>

#include "render/shaders/screen_techniques.h"
#include "render/shader_system.h"

void ShaderWarmup::start(std::vector<ShaderLogEntry> entries)
{
    mEntries = std::move(entries);
    mNext = 0;
    mSkipped = 0;
}

void ShaderWarmup::releaseDeviceObjects()
{
    if (mpDeclaration)
        mpDeclaration->release();
    if (mpVertices)
        mpVertices->release();
    mpDeclaration = nullptr;
    mpVertices = nullptr;
}

// Each call retries only the objects that are still null, so a failure part-way through leaves the
// rest to the next call.
bool ShaderWarmup::prepareDraw(RdDevice& device)
{
    if (!mpDeclaration &&
        device.createVertexDeclaration(kScreenVertexElements, u32(std::size(kScreenVertexElements)), &mpDeclaration) !=
            RdResult::Ok)
        return false;
    if (!mpVertices) {
        // Four copies of one point: a strip that covers nothing.
        if (device.createVertexBuffer(sizeof(ScreenVertex) * 4, RD_USAGE_WRITE_ONLY, RdPool::Managed, &mpVertices) !=
            RdResult::Ok)
            return false;
        void* data = nullptr;
        if (mpVertices->lock(0, 0, 0, &data) != RdResult::Ok)
            return false;
        // All positions are zero with w set to 1, so the four vertices coincide and both triangles
        // have zero area.
        std::memset(data, 0, sizeof(ScreenVertex) * 4);
        for (u32 i = 0; i < 4; ++i)
            static_cast<ScreenVertex*>(data)[i].position[3] = 1.0f;
        mpVertices->unlock();
    }
    RD_CHECK(device.setVertexDeclaration(mpDeclaration));
    RD_CHECK(device.setStreamSource(0, mpVertices, 0, sizeof(ScreenVertex)));
    return true;
}

u32 ShaderWarmup::step(RdDevice& device, sShader& shaders, u32 budget)
{
    u32 made = 0;
    while (made < budget && !done()) {
        const ShaderLogEntry& entry = mEntries[mNext++];
        // Entries whose pass does not fit in 8 bits or whose variation is past the selector's
        // limit cannot form a selector.
        if (entry.pass > 0xFF || entry.variation >= ShaderSelector::kMaxVariations) {
            ++mSkipped;
            continue;
        }
        const s32 slot = shaders.findTechnique(entry.technique);
        const sShader::ShaderPair pair = shaders.shaders(slot, ShaderSelector::make(entry.pass, entry.variation));
        if (!pair) {
            ++mSkipped;
            continue;
        }
        // Preparing creates the device shaders when they are missing, and the draw below is what
        // makes the device actually use them.
        if (!pair.technique->prepare(device, *pair.vertex) || !pair.technique->prepare(device, *pair.pixel) ||
            !prepareDraw(device)) {
            ++mSkipped;
            continue;
        }
        RD_CHECK(device.setVertexShader(pair.vertex->device));
        RD_CHECK(device.setPixelShader(pair.pixel->device));
        RD_CHECK(device.drawPrimitive(RdPrimitive::TriangleStrip, 0, 2));
        ++made;
    }
    return made;
}

void ShaderWarmup::drawProgressBar(RdDevice& device, u32 width, u32 height, f32 progress)
{
    if (width < 16 || height < 16)
        return;
    progress = std::clamp(progress, 0.0f, 1.0f);
    // For example, at 1280×720: margin = 18, barWidth = 320, barHeight = 12, and the frame is
    // {942, 690, 1262, 702}. That leaves inner = 318, so at 0.5 progress the fill is {943, 691,
    // 1102, 701}.
    const s32 margin = s32(std::max<u32>(height / 40, 2));
    const s32 barWidth = s32(width / 4), barHeight = s32(std::max<u32>(height / 60, 4));
    const s32 right = s32(width) - margin, bottom = s32(height) - margin;
    const RdRect frame{right - barWidth, bottom - barHeight, right, bottom};
    const s32 border = 1;
    const s32 inner = frame.width() - 2 * border;
    const RdRect fill{frame.left + border, frame.top + border, frame.left + border + s32(f32(inner) * progress),
                      frame.bottom - border};
    RD_CHECK(device.setViewport({0, 0, width, height, 0.0f, 1.0f}));
    RD_CHECK(device.setRenderState(RdRenderState::ScissorTestEnable, 0));
    RD_CHECK(device.clear(1, &frame, RD_CLEAR_TARGET, 0xFF404040, 1.0f, 0));
    // At zero progress the fill is empty and is not cleared.
    if (fill.right > fill.left)
        RD_CHECK(device.clear(1, &fill, RD_CLEAR_TARGET, 0xFFE8E8E8, 1.0f, 0));
}
