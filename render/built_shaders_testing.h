#pragma once
// For tests of the render system: the resource and shader systems over the data tree the build
// made, so frames draw with the compiled shader archive as the program does.
#include <gtest/gtest.h>

#include <memory>

#include "render/shader_resource.h"
#include "render/shader_system.h"
#include "resource/resource_system.h"

// The font system's technique lives in a shader file of its own, which the font system loads;
// it is loaded here as well, so that every pair of the shader log can be made.
inline constexpr const char* kBuiltFontShader = "system\\lwshader\\LwFont";

struct BuiltShaders {
    std::unique_ptr<sResource> resources;
    std::unique_ptr<sShader> shaders;
    rShader* fontShader = nullptr;

    void make()
    {
        resources = std::make_unique<sResource>(QT_BUILT_DATA_DIR);
        shaders = std::make_unique<sShader>();
        ASSERT_NE(shaders->shaderArchive(), nullptr) << "no shader archive under " QT_BUILT_DATA_DIR;
        fontShader = resources->get<rShader>(kBuiltFontShader);
        ASSERT_NE(fontShader, nullptr);
    }
    // After the render system has gone.
    void reset()
    {
        if (fontShader && resources)
            resources->release(fontShader);
        fontShader = nullptr;
        shaders.reset();
        resources.reset();
    }
};
