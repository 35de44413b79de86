#pragma once
// Shader warm-up: the pairs of the shader log are made ready ahead of use, a few per frame on
// the thread that holds the device, while a progress bar shows how far it got. A pair is ready
// once its device shaders exist and a draw has linked them (the draw covers no pixel). Light
// switches are uniform booleans on this device, so one program serves every combination of them.
//
// The render system drives it: start() with the log's entries (and again whenever
// sShader::warmupGeneration() grows), step() at the start of each replay until done(), and
// drawProgressBar() over the finished frame meanwhile. step() changes device state (shaders,
// declaration, stream 0); the replay sets its own afterwards.
#include <vector>

#include "render/device/device.h"
#include "render/shaders/shader_log.h"

class sShader;

class ShaderWarmup {
public:
    ShaderWarmup() = default;
    ~ShaderWarmup() { releaseDeviceObjects(); }
    ShaderWarmup(const ShaderWarmup&) = delete;
    ShaderWarmup& operator=(const ShaderWarmup&) = delete;

    void start(std::vector<ShaderLogEntry> entries);
    bool done() const { return mNext >= mEntries.size(); }
    u32 total() const { return u32(mEntries.size()); }
    u32 finished() const { return mNext; }
    f32 progress() const { return mEntries.empty() ? 1.0f : f32(mNext) / f32(mEntries.size()); }
    // Pairs the log names but the loaded techniques do not have (skipped), and pairs the device
    // refused.
    u32 skipped() const { return mSkipped; }

    // Makes up to `budget` pairs ready, inside the device scene; the number made.
    u32 step(RdDevice& device, sShader& shaders, u32 budget);
    // A frame along the lower right of a target of this size, filled from the left. Leaves the
    // viewport on the whole target and the scissor test off.
    static void drawProgressBar(RdDevice& device, u32 width, u32 height, f32 progress);
    // The warm-up's own device objects; before the device goes.
    void releaseDeviceObjects();

private:
    bool prepareDraw(RdDevice& device);

    std::vector<ShaderLogEntry> mEntries;
    u32 mNext = 0;
    u32 mSkipped = 0;
    RdVertexDeclaration* mpDeclaration = nullptr;
    RdBuffer* mpVertices = nullptr;
};
