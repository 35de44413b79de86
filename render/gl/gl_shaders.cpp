/*
 * Wraps a content shader's GLSL in device code, then compiles and links it. glShaderText drops the
 * content's own #version line and puts in its place version 450, the device uniform block and the
 * stage's prelude, whose `#define main` renames the content's entry point. The stage's epilogue
 * then undefines that name and supplies the real main, which calls the content's code and
 * afterwards applies the clip distances, pixel shift and y flip, or the alpha test. glBuildShader
 * compiles that text under a name such as "Pixel shader 7", glBuildProgram links a compiled pair,
 * and any compile or link failure is fatal.
 */
#include "render/gl/gl_shaders.h"

#include <cstdio>

#include "foundation/fatal.h"
#include "render/device/shader_interface.h"

namespace {

// Declared identically in both stages, as a program requires.
const char* kDeviceBlock = R"(layout(std140, binding = 4) uniform RdDeviceBlock {
    vec4 rdDevicePixelShift;
    vec4 rdDeviceClipPlanes[6];
    ivec4 rdDeviceControl; // alpha test on, its function, its reference; enabled clip planes
};
)";

const char* kVertexPrelude = R"(layout(std140, binding = 0) uniform RdVertexFloat { vec4 rdVC[256]; };
layout(std140, binding = 2) uniform RdVertexInt { ivec4 rdVI[16]; ivec4 rdVB[4]; };
#define rdVertexBool(i) (rdVB[(i) >> 2][(i) & 3] != 0)
out gl_PerVertex { vec4 gl_Position; float gl_PointSize; float gl_ClipDistance[6]; };
#define main rdMainVertex
)";

// Clip distances use the content's clip position; a plane that is off gets a positive distance,
// since llvmpipe clips by every distance written, enabled or not. Then the half-pixel shift
// (+1/W, -1/H) and the y flip put pixel centres and row 0 where Direct3D 9 has them.
const char* kVertexEpilogue = R"(
#undef main
void main()
{
    rdMainVertex();
    vec4 p = gl_Position;
    for (int i = 0; i < 6; ++i)
        gl_ClipDistance[i] = (rdDeviceControl.w & (1 << i)) != 0 ? dot(rdDeviceClipPlanes[i], p) : 1.0;
    p.x += p.w * rdDevicePixelShift.x;
    p.y = -(p.y - p.w * rdDevicePixelShift.y);
    gl_Position = p;
}
)";

const char* kPixelPrelude = R"(layout(std140, binding = 1) uniform RdPixelFloat { vec4 rdPC[224]; };
layout(std140, binding = 3) uniform RdPixelInt { ivec4 rdPI[16]; ivec4 rdPB[4]; };
#define rdPixelBool(i) (rdPB[(i) >> 2][(i) & 3] != 0)
layout(location = 0) out vec4 rdColor0;
layout(location = 1) out vec4 rdColor1;
layout(location = 2) out vec4 rdColor2;
layout(location = 3) out vec4 rdColor3;
#define main rdMainPixel
)";

// The alpha test compares 8-bit values, as fixed-function hardware did.
const char* kPixelEpilogue = R"(
#undef main
bool rdDeviceAlphaPasses(float alpha)
{
    int a = int(floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5));
    int r = rdDeviceControl.z;
    switch (rdDeviceControl.y) {
    case 1: return false;
    case 2: return a < r;
    case 3: return a == r;
    case 4: return a <= r;
    case 5: return a > r;
    case 6: return a != r;
    case 7: return a >= r;
    default: return true;
    }
}
void main()
{
    rdMainPixel();
    if (rdDeviceControl.x != 0 && !rdDeviceAlphaPasses(rdColor0.a))
        discard;
}
)";

// The content's text without a leading "#version" line; `firstLine` is where the rest begins.
std::string bodyOf(const std::string& source, int* firstLine)
{
    // Leading blanks are skipped to find the first real text; an empty or whitespace-only source
    // has none and comes back unchanged.
    size_t start = source.find_first_not_of(" \t\r\n");
    *firstLine = 1;
    // Without a leading #version the whole text is the body and its lines keep their own numbers,
    // so firstLine stays 1.
    if (start == std::string::npos || source.compare(start, 8, "#version") != 0)
        return source;
    size_t end = source.find('\n', start);
    int skipped = 1;
    for (size_t i = 0; i < start; ++i)
        skipped += source[i] == '\n';
    *firstLine = skipped + 1;
    // A #version line with no newline after it leaves an empty body.
    return end == std::string::npos ? std::string() : source.substr(end + 1);
}

} // namespace

std::string glShaderText(RdShaderStage stage, const std::string& source)
{
    int firstLine;
    std::string body = bodyOf(source, &firstLine);
    // GLSL needs #version before anything else, which is why the content's own directive had to be
    // removed.
    std::string text = "#version 450 core\n";
    text += kDeviceBlock;
    text += stage == RdShaderStage::Vertex ? kVertexPrelude : kPixelPrelude;
    // Restarts the line count so the driver's log cites the body's lines by their numbers in the
    // content's own text, not in the framed text.
    text += "#line " + std::to_string(firstLine) + "\n";
    text += body;
    text += stage == RdShaderStage::Vertex ? kVertexEpilogue : kPixelEpilogue;
    return text;
}

GLuint glCompileText(const GlApi& gl, GLenum stage, const std::string& text, const char* what)
{
    GLuint shader = gl.CreateShader(stage);
    const char* pointer = text.c_str();
    // A null length array makes GL read the text up to its terminating null.
    gl.ShaderSource(shader, 1, &pointer, nullptr);
    gl.CompileShader(shader);
    GLint ok = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The buffer starts zeroed, and GL truncates the log to fit it, so at most 899 characters
        // reach the message.
        char log[900] = {};
        gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
        rkFatal("%s does not compile:\n%s", what, log);
    }
    return shader;
}

GLuint glBuildShader(const GlApi& gl, RdShaderStage stage, const std::string& source, u32 id)
{
    const bool vertex = stage == RdShaderStage::Vertex;
    const std::string what = (vertex ? "Vertex shader " : "Pixel shader ") + std::to_string(id);
    return glCompileText(gl, vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, glShaderText(stage, source),
                         what.c_str());
}

GLuint glBuildProgram(const GlApi& gl, GLuint vertex, GLuint pixel, u32 vertexId, u32 pixelId)
{
    GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vertex);
    gl.AttachShader(program, pixel);
    gl.LinkProgram(program);
    // Detaching after the link leaves the linked program intact, so the same shader objects can
    // still be linked into other pairs.
    gl.DetachShader(program, vertex);
    gl.DetachShader(program, pixel);
    GLint ok = GL_FALSE;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[900] = {};
        gl.GetProgramInfoLog(program, sizeof log, nullptr, log);
        rkFatal("Shaders %u and %u do not link:\n%s", unsigned(vertexId), unsigned(pixelId), log);
    }
    return program;
}
