#pragma once
// For the render system tests on OpenGL without a display: the render system on a headless
// device, its frames, and the image it last presented.
#include <gtest/gtest.h>

#include "render/gl/gl_device.h"
#include "render/gl/gl_driver.h"
#include "render/golden_image_testing.h"
#include "render/render_system.h"

namespace glrender {

// A render system of `width` x `height` pixels; null (with a test failure) when there is no
// OpenGL 4.5 device to be had. `items` (optional) is handed the render system's settings items.
inline sRender* makeRenderSystem(u32 width = 1280, u32 height = 720, RenderItemCatalogue* items = nullptr)
{
    sRender::setDriverFactory([](std::string* error) { return glCreateHeadlessDriver(error); });
    RenderShell shell;
    shell.items = items;
    shell.headlessWidth = width;
    shell.headlessHeight = height;
    sRender::setShell(shell);
    auto* render = new sRender();
    sRender::setShell(RenderShell{});
    sRender::setDriverFactory(nullptr);
    EXPECT_NE(render->device(), nullptr);
    if (render->device())
        return render;
    delete render;
    return nullptr;
}

// The same, past its start-up preparation (the shader warm-up), ready to draw frames.
inline sRender* makeStartedRenderSystem(u32 width = 1280, u32 height = 720, RenderItemCatalogue* items = nullptr)
{
    sRender* render = makeRenderSystem(width, height, items);
    while (render && !render->startupStep()) {
    }
    return render;
}

inline void runFrames(sRender& render, int count)
{
    for (int i = 0; i < count; ++i) {
        render.beginFrame();
        render.move();
        render.endFrame();
    }
}

inline GoldenImage presentedImage(sRender& render)
{
    GoldenImage image;
    render.runOnDevice(
        [](RdDevice& device, void* out) {
            auto* p = static_cast<GoldenImage*>(out);
            EXPECT_EQ(static_cast<GlDevice&>(device).readPresentedImage(&p->rgba, &p->width, &p->height), RdResult::Ok);
        },
        &image);
    return image;
}

} // namespace glrender
