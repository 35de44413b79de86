#pragma once
// The screen techniques, drawn as one quad over the whole target:
//   tLwScreenClear  fills with gLwScreenColor (colour and alpha); depth comes from the
//                   vertices' z.
//   tLwScreenCopy   copies LinearSampler0 or PointSampler0 (switch "Filter": "Linear",
//                   "Point"), multiplied by gLwScreenColor when switch "Color" is "Tinted"
//                   ("Plain" copies as it is). One texel lands on one pixel when the texture
//                   has the target's size.
// Both read gLwScreen = (target width, height, 1 / width, 1 / height) and take ScreenVertex
// vertices: x, y in -1..1 (y up), z the depth, w 1, and texture coordinates from (0, 0) at the
// top-left corner to (1, 1).
#include "render/device/device.h"

struct ScreenVertex {
    f32 position[4];
    f32 tex[2];
};

inline constexpr const char* kScreenClearTechnique = "tLwScreenClear";
inline constexpr const char* kScreenCopyTechnique = "tLwScreenCopy";
inline constexpr const char* kScreenColorParameter = "gLwScreenColor";
inline constexpr const char* kScreenSizeParameter = "gLwScreen";

// The declaration of ScreenVertex.
extern const RdVertexElement kScreenVertexElements[2];

// The quad over the whole target at depth `z`, as a triangle strip of four vertices.
void rdScreenQuad(ScreenVertex (&out)[4], f32 z = 0.0f);
// gLwScreen's value for a target.
void rdScreenSize(u32 width, u32 height, f32 (&out)[4]);
