#pragma once
// Shader text as the driver gets it: the device's declarations, the content's text, and the
// epilogue that reproduces the Direct3D 9 pixel rules (render/shader_interface.h).
#include <string>

#include "render/gl/gl_api.h"
#include "render/gl/gl_shader_text.h"

// Compiles complete GLSL text; text that does not compile stops the program with the driver's
// log after `what` ("Vertex shader 12").
GLuint glCompileText(const GlApi& gl, GLenum stage, const std::string& text, const char* what);
// Compiles a device shader (its text framed by glShaderText); the same stop on failure.
GLuint glBuildShader(const GlApi& gl, RdShaderStage stage, const std::string& source, u32 id);
// Links a pair; a failure stops the program with the driver's log.
GLuint glBuildProgram(const GlApi& gl, GLuint vertex, GLuint pixel, u32 vertexId, u32 pixelId);
