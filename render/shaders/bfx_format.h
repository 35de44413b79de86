#pragma once
// The compiled shader file "BFX" (rShader, extension "bfx"), little-endian throughout:
//
//   header       "BFX\0", u16 version 0x2005, u16 technique count T, u32 parameter count P
//   parameters   P x (u32 name hash, u8 type, u8 register count, u16 0)
//   techniques   T x (u32 name hash, u32 descriptor size D, u32 code size C, u32 0)
//   then per technique in order: its descriptor block (D bytes), then its code block (C bytes)
//
// Descriptor block (offsets from the block's start):
//   u32 selection entries (passes x variations), u32 switch count S, u32 variation count V,
//   u32 pixel shader count, u32 vertex shader count, then the offsets of the switch table, the
//   selection table, the vertex shader offset list and the pixel shader offset list.
//   switch      u32 name offset, u32 stride (bits 0-23) | value count << 24, u32 offset of the
//               list of value-name offsets
//   selection   u32 per pass and variation (index pass * V + variation): vertex shader index
//               << 16 | pixel shader index; an index at or past its count means none
//   shader      u32 0, u32 payload offset in the code block, u32 payload size, u32 binding-count
//               word (the groups of render/shader_types.h), then one u32 per binding:
//               parameter entry index (bits 0-15), register (byte 2), register count or, for
//               samplers, 0 (byte 3; the loader puts the sampler-state slot there)
//   Names are zero-terminated and at most kMaxName bytes long.
//
// Shader payload (in the code block): u32 tag "GL45", u32 stage (0 vertex, 1 pixel), u32 input
// signature (bit n: the shader reads input location n), u32 text length L, then L bytes of GLSL
// 4.50 text as the device takes it (render/shader_interface.h), without a terminating zero.
#include "foundation/types.h"

namespace bfx {

inline constexpr u32 kMagic = 0x00584642; // "BFX\0"
inline constexpr u16 kVersion = 0x2005;
inline constexpr u32 kHeaderSize = 12;
inline constexpr u32 kParameterSize = 8;
inline constexpr u32 kTechniqueSize = 16;
inline constexpr u32 kDescriptorHeaderSize = 36;
inline constexpr u32 kSwitchSize = 12;
inline constexpr u32 kShaderRecordSize = 16;
inline constexpr u32 kMaxName = 255;
inline constexpr u32 kMaxSwitches = 16;
inline constexpr u32 kMaxPasses = 256;
inline constexpr u32 kStrideMask = 0xFFFFFF;
inline constexpr u32 kNoShader = 0xFFFF;
inline constexpr u64 kMaxFileSize = 64u << 20;

inline constexpr u32 kPayloadTag = 0x35344C47; // "GL45"
inline constexpr u32 kPayloadHeaderSize = 16;
inline constexpr u32 kStageVertex = 0;
inline constexpr u32 kStagePixel = 1;

} // namespace bfx
