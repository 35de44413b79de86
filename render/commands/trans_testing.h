/*
 * Build order in the kit: null device, registry, colour and depth surfaces, a position-only vertex
 * declaration, a managed four-vertex quad buffer, then frame memory and a begun frame. Tests
 * record through `trans`, and replay() sorts and replays what was recorded, returning the cleaned
 * trace. The destructor tears down in reverse: clear the frame, release kept elements, sweep the
 * registry, release the surfaces, then the registry before the device it was made on.
 */
#pragma once
// A small kit for the recorder and replay tests: a null device, an element registry on it, one
// recorder with its own memory, a few techniques and a quad, and the replay of what was recorded
// as the device's trace.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "render/null/null_device.h"
#include "render/commands/trans.h"
#include "render/commands/trans_buffers.h"
#include "render/commands/trans_replay.h"
#include "render/commands/trans_sort.h"
#include "render/commands/trans_technique.h"
#include "render/commands/trans_texture.h"

namespace transtest {

constexpr u32 kSize = 64;

// Fills only the single-float and sampler groups; the other groups stay empty.
inline TransShaderDesc shader(RdShaderStage stage, std::vector<TransBinding> floats = {},
                              std::vector<TransBinding> samplers = {})
{
    TransShaderDesc desc;
    desc.stage = stage;
    desc.source = "void main() {}";
    desc.groups[TRANS_BIND_FLOAT] = std::move(floats);
    desc.groups[TRANS_BIND_SAMPLER] = std::move(samplers);
    return desc;
}

struct Kit {
    RdNullDriver driver;
    std::unique_ptr<RdNullDevice> device;
    std::unique_ptr<TransElementRegistry> registry;
    std::vector<u8> commands;
    std::vector<TransKeyEntry> keys, scratch;
    cTrans::Shared shared;
    cTrans trans;
    RdSurface* colorSurface = nullptr;
    RdSurface* depthSurface = nullptr;
    cTrans::VertexDecl* declaration = nullptr;
    cTrans::VertexBuffer* quad = nullptr;
    std::vector<cTrans::Element*> owned;

    // commandBytes sizes the command memory, and keyCount sizes both the key list and the sort
    // scratch.
    explicit Kit(u32 commandBytes = 64 * 1024, u32 keyCount = 1024)
    {
        RdPresentParams params;
        params.backBufferWidth = kSize;
        params.backBufferHeight = kSize;
        RdDevice* created = nullptr;
        // EXPECT rather than ASSERT, because a constructor cannot return early from the test.
        EXPECT_EQ(driver.createDevice(params, &created), RdResult::Ok);
        device.reset(static_cast<RdNullDevice*>(created));
        registry = std::make_unique<TransElementRegistry>(device.get());
        registry->setRenderSize(kSize, kSize);
        EXPECT_EQ(device->createRenderTarget(kSize, kSize, RdFormat::A8R8G8B8, 0, 0, &colorSurface), RdResult::Ok);
        EXPECT_EQ(device->createDepthStencilSurface(kSize, kSize, RdFormat::D24S8, 0, 0, &depthSurface), RdResult::Ok);
        // Two words, one float4 position element in stream 0 and a zero, passed with count 2.
        const u32 words[] = {transVertexElement(0, 0, TRANS_VT_FLOAT4, TRANS_VS_POSITION, 0), 0};
        declaration = keep(cTrans::VertexDecl::create(*registry, words, 2));
        // Room for four float4 vertices, 16 bytes each.
        quad = keep(cTrans::VertexBuffer::create(*registry, 4 * 16, cTrans::Element::FLAG_MANAGED));
        shared.renderWidth = kSize;
        shared.renderHeight = kSize;
        commands.resize(commandBytes);
        keys.resize(keyCount);
        // Scratch is as large as the key list because transSortKeys may need one entry for every
        // key.
        scratch.resize(keyCount);
        trans.setShared(&shared);
        beginFrame();
    }

    ~Kit()
    {
        // The frame is cleared before the kept elements are released, and the sweep comes after
        // the releases.
        trans.clearFrame();
        for (cTrans::Element* element : owned)
            element->release();
        registry->clearMarks();
        registry->sweep(0);
        colorSurface->release();
        depthSurface->release();
        // The registry goes before the device because it was built on the device pointer.
        registry.reset();
        device.reset();
    }

    // Null results are not kept, so a failed create leaves nothing for the destructor to release.
    template <class T> T* keep(T* element)
    {
        if (element)
            owned.push_back(element);
        return element;
    }

    // Each frame uses the whole command buffer from offset 0 and opens scene 0.
    void beginFrame(u32 buffer = 0)
    {
        cTrans::FrameMemory memory;
        memory.frameBase = commands.data();
        memory.commandBegin = 0;
        memory.commandEnd = u32(commands.size());
        memory.keys = keys.data();
        memory.keyCapacity = u32(keys.size());
        memory.buffer = buffer;
        trans.beginFrame(memory);
        trans.beginScene(0, 0);
    }

    cTrans::Technique* technique(std::vector<TransBinding> vertexFloats, std::vector<TransBinding> pixelFloats,
                                 std::vector<TransBinding> pixelSamplers = {})
    {
        // One pass and one variation; selection entry 0 picks vertex shader 0 in the high half and
        // pixel shader 0 in the low half.
        return keep(cTrans::Technique::create(*registry, {shader(RdShaderStage::Vertex, std::move(vertexFloats))},
                                              {shader(RdShaderStage::Pixel, std::move(pixelFloats),
                                                      std::move(pixelSamplers))},
                                              1, 1, {0}));
    }

    cTrans::Texture* renderTexture(u32 width, u32 height)
    {
        return keep(cTrans::Texture::create(*registry, width, height, 1, RdFormat::A8R8G8B8,
                                            cTrans::Element::FLAG_RENDER_TARGET));
    }

    cTrans::Geometry geometry() const
    {
        cTrans::Geometry g;
        g.declaration = declaration;
        // The quad is stream 0, read from offset 0 with a 16-byte stride to match the float4
        // position.
        g.streams[0] = {quad, 0, 16};
        return g;
    }

    bool draw() { return trans.draw(geometry(), RdPrimitive::TriangleStrip, 0, 2); }

    // Sorts what was recorded and replays it; the device trace of the replay (begin's default
    // states left out), each line without its " -> D3D_OK" and shader calls without their ids.
    std::vector<std::string> replay(TransReplay* reuse = nullptr)
    {
        // Keys are sorted in place using the kit's scratch; the tag count never exceeds the key
        // capacity.
        transSortKeys(trans.keys(), trans.tagCount(), scratch.data());
        std::unique_ptr<TransReplay> own;
        // A reused replay keeps its state across frames, while a new one lives only for this call.
        TransReplay* replay = reuse;
        if (!replay) {
            own = std::make_unique<TransReplay>(*device);
            replay = own.get();
        }
        TransReplayTargets targets;
        targets.colorSurface = colorSurface;
        targets.sharedDepth = depthSurface;
        RdSurface* back = nullptr;
        device->getBackBuffer(&back);
        targets.backBuffer = back;
        replay->begin(targets);
        // The trace is cleared after begin, so begin's own device calls do not appear in the
        // result.
        device->clearTrace();
        replay->replay(commands.data(), trans.keys(), trans.tagCount());
        replay->end();
        // The back buffer reference from getBackBuffer is released only after the replay ends.
        back->release();
        std::vector<std::string> lines;
        for (std::string line : device->trace()) {
            if (size_t ok = line.find(" -> D3D_OK"); ok != std::string::npos)
                line.erase(ok);
            for (const char* name : {"setVertexShader(", "setPixelShader("})
                if (line.rfind(name, 0) == 0)
                    line = std::string(name, std::strlen(name) - 1);
            lines.push_back(line);
        }
        return lines;
    }
};

// The lines that start with one of `prefixes`.
inline std::vector<std::string> only(const std::vector<std::string>& lines, std::vector<std::string> prefixes)
{
    // A line is added at most once even if several prefixes match, and the lines keep their trace
    // order.
    std::vector<std::string> out;
    for (const std::string& line : lines)
        for (const std::string& prefix : prefixes)
            if (line.rfind(prefix, 0) == 0) {
                out.push_back(line);
                break;
            }
    return out;
}

} // namespace transtest
