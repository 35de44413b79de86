// 20 000 small draws through the device interface against the same OpenGL calls issued directly.
// Each draw changes one pixel-shader constant register, as the content's draws change their
// parameters. Both sides end every batch with glFinish, so the difference is the device's cost.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "render/gl/gl_device.h"
#include "render/gl/gl_driver.h"

namespace {

// Draws per batch; the triangles are laid on a 128 by 128 grid, so from draw 16384 on, positions
// repeat.
constexpr u32 kDraws = 20000;
// Width and height of both the render target and the back buffer.
constexpr u32 kSize = 256;

const char* kVertex = R"(
layout(location = 0) in vec4 inPosition;
void main() { gl_Position = inPosition; }
)";
// Each pixel takes pixel-shader constant register 0, so every draw's colour is the value set just
// before it.
const char* kPixel = "void main() { rdColor0 = rdPC[0]; }";

struct Setup {
    std::unique_ptr<RdDriver> driver;
    GlDevice* device = nullptr;
    const GlApi* gl = nullptr;
    RdTexture* target = nullptr;
    RdVertexDeclaration* declaration = nullptr;
    RdBuffer* vertices = nullptr;
    RdShader *vertex = nullptr, *pixel = nullptr;

    bool open()
    {
        std::string error;
        // A headless driver needs no window; without one, the reason is printed and the benchmark
        // skips.
        driver = glCreateHeadlessDriver(&error);
        if (!driver) {
            std::fprintf(stderr, "no OpenGL device: %s\n", error.c_str());
            return false;
        }
        // The raw function table that the direct side calls.
        gl = &static_cast<GlDriver*>(driver.get())->api();
        RdPresentParams params;
        params.backBufferWidth = kSize;
        params.backBufferHeight = kSize;
        RdDevice* created = nullptr;
        if (driver->createDevice(params, &created) != RdResult::Ok)
            return false;
        device = static_cast<GlDevice*>(created);
        const RdVertexElement position{0, 0, RdDeclType::Float4, RdDeclUsage::Position, 0};
        RD_CHECK(device->createVertexDeclaration(&position, 1, &declaration));
        RD_CHECK(device->createTexture(kSize, kSize, 1, RD_USAGE_RENDER_TARGET, RdFormat::A8R8G8B8, RdPool::Default,
                                       &target));
        RD_CHECK(device->createVertexShader(kVertex, &vertex));
        RD_CHECK(device->createPixelShader(kPixel, &pixel));
        // One small triangle per draw, spread over the target.
        RD_CHECK(device->createVertexBuffer(kDraws * 3 * 16, 0, RdPool::Managed, &vertices));
        void* data = nullptr;
        RD_CHECK(vertices->lock(0, 0, 0, &data));
        auto* v = static_cast<f32*>(data);
        for (u32 i = 0; i < kDraws; ++i) {
            // Draw 130 lands at x = 2 / 64 - 1 = -0.96875 and y = 1 / 64 - 1 = -0.984375; the 0.02
            // edge is a little wider than the 1/64 spacing.
            f32 x = f32(i % 128) / 64.0f - 1.0f, y = f32(i / 128 % 128) / 64.0f - 1.0f;
            const f32 triangle[12] = {x, y, 0.5f, 1, x + 0.02f, y, 0.5f, 1, x, y + 0.02f, 0.5f, 1};
            // Each vertex is four floats, 16 bytes, matching the stream stride, so draw i starts
            // at vertex i * 3.
            std::memcpy(v + i * 12, triangle, sizeof triangle);
        }
        RD_CHECK(vertices->unlock());
        // All state is bound once here and the scene opened, so the timed loops only change the
        // constant and draw.
        RD_CHECK(device->setRenderTarget(0, target->surface(0)));
        RD_CHECK(device->setVertexDeclaration(declaration));
        RD_CHECK(device->setStreamSource(0, vertices, 0, 16));
        RD_CHECK(device->setVertexShader(vertex));
        RD_CHECK(device->setPixelShader(pixel));
        RD_CHECK(device->beginScene());
        return true;
    }

    ~Setup()
    {
        // A device that was never created leaves nothing to release.
        if (!device)
            return;
        device->endScene();
        for (RdResource* r : {static_cast<RdResource*>(target), static_cast<RdResource*>(declaration),
                              static_cast<RdResource*>(vertices), static_cast<RdResource*>(vertex),
                              static_cast<RdResource*>(pixel)})
            r->release();
        // The resources are released before the device that made them is deleted.
        delete device;
    }
};

void BM_DeviceDraws(benchmark::State& state)
{
    Setup setup;
    if (!setup.open()) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    for (auto _ : state) {
        for (u32 i = 0; i < kDraws; ++i) {
            // Red steps with i modulo 256, so consecutive draws always send a new constant.
            const f32 color[4] = {f32(i & 255) / 255.0f, 0.5f, 0.25f, 1.0f};
            setup.device->setPixelShaderConstantF(0, color, 1);
            // A failed draw ends the benchmark with an error rather than timing a partial batch.
            if (setup.device->drawPrimitive(RdPrimitive::TriangleList, i * 3, 1) != RdResult::Ok) {
                state.SkipWithError("a draw failed");
                return;
            }
        }
        // Waiting for the GPU at the end of each batch puts its work inside the timed iteration on
        // both sides.
        setup.gl->Finish();
    }
    // Items are draws, so the rate reads as draws per second.
    state.SetItemsProcessed(state.iterations() * kDraws);
}

void BM_DirectGlDraws(benchmark::State& state)
{
    Setup setup;
    if (!setup.open()) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    // One draw through the device binds the program, the vertex array and the framebuffer; the
    // loop then makes the calls the device would make, on a uniform buffer of its own.
    RD_CHECK(setup.device->drawPrimitive(RdPrimitive::TriangleList, 0, 1));
    const GlApi& gl = *setup.gl;
    GLuint constants = 0;
    gl.CreateBuffers(1, &constants);
    // Sized for every pixel-shader float register at 16 bytes each; only register 0 is rewritten
    // per draw.
    gl.NamedBufferData(constants, RD_PS_FLOAT_REGISTERS * 16, nullptr, GL_DYNAMIC_DRAW);
    gl.BindBufferBase(GL_UNIFORM_BUFFER, 1, constants);
    for (auto _ : state) {
        for (u32 i = 0; i < kDraws; ++i) {
            const f32 color[4] = {f32(i & 255) / 255.0f, 0.5f, 0.25f, 1.0f};
            gl.NamedBufferSubData(constants, 0, sizeof color, color);
            // The same vertex ranges as the device side: three vertices starting at i * 3.
            gl.DrawArrays(GL_TRIANGLES, GLint(i * 3), 3);
        }
        gl.Finish();
    }
    gl.DeleteBuffers(1, &constants);
    state.SetItemsProcessed(state.iterations() * kDraws);
}

} // namespace

BENCHMARK(BM_DeviceDraws)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectGlDraws)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
