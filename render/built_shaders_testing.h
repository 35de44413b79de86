#pragma once
// For tests of the render system: the resource and shader systems over the data tree the build
// made, so frames draw with the compiled shader archive as the program does.
#include <gtest/gtest.h>

#include <memory>

#include "render/shader_system.h"
#include "resource/resource_system.h"

struct BuiltShaders {
    std::unique_ptr<sResource> resources;
    std::unique_ptr<sShader> shaders;

    void make()
    {
        resources = std::make_unique<sResource>(QT_BUILT_DATA_DIR);
        shaders = std::make_unique<sShader>();
        ASSERT_NE(shaders->shaderArchive(), nullptr) << "no shader archive under " QT_BUILT_DATA_DIR;
    }
    // After the render system has gone.
    void reset()
    {
        shaders.reset();
        resources.reset();
    }
};
