#pragma once
// What the device hands every shader it compiles. Shader text is GLSL 4.50 (a "#version" line
// is optional and replaced). The device declares, ahead of the text:
//
//   vertex shaders   uniform block RdVertexFloat { vec4 rdVC[256]; }          (binding 0)
//                    uniform block RdVertexInt { ivec4 rdVI[16]; ivec4 rdVB[4]; } (binding 2)
//   pixel shaders    uniform block RdPixelFloat { vec4 rdPC[224]; }           (binding 1)
//                    uniform block RdPixelInt { ivec4 rdPI[16]; ivec4 rdPB[4]; }  (binding 3)
//                    outputs rdColor0 .. rdColor3 (locations 0..3)
//   both             rdVertexBool(i), rdPixelBool(i): the boolean registers
//
// Vertex inputs use the locations of rdAttributeLocation (render/device_types.h). Samplers use
// `layout(binding = N)` with N the sampler stage: 0..15 for pixel shaders, 16..19 for the
// vertex stages. Matrices in the float registers are row-vector matrices stored by columns,
// so `v * mat4(rdVC[i], rdVC[i + 1], rdVC[i + 2], rdVC[i + 3])` transforms a row vector.
//
// A vertex shader writes gl_Position as clip coordinates with z in 0..w and y up; the device
// adds the pixel-centre shift, the y flip and the clip-plane distances after its main().
// A pixel shader writes rdColor0..3; the device applies the alpha test after its main().
// Neither may write gl_ClipDistance or use the names rdMainVertex, rdMainPixel or rdDevice*.
#include "foundation/types.h"

enum : u32 {
    RD_UBO_VERTEX_FLOAT = 0,
    RD_UBO_PIXEL_FLOAT = 1,
    RD_UBO_VERTEX_INT = 2,
    RD_UBO_PIXEL_INT = 3,
    RD_UBO_DEVICE = 4, // the device's own values: pixel shift, clip planes, alpha test
};
