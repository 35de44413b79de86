#pragma once
// Writes model files (version 154, model/model_format.h) from a model described by its
// skeleton, materials and triangle meshes. The writer does what the file needs of a mesh:
//   - skinned meshes are split into primitives of at most 32 joints (one skinning palette
//     each), and any primitive into runs of at most 65,536 vertices (16-bit indices);
//   - each primitive becomes one triangle strip (meshoptimizer's vertex-cache order and
//     stripifier, strips joined by degenerate triangles), padded so that consecutive
//     primitives of a run can be drawn as one strip: two leading copies of the first index, the
//     last index repeated and an even length. Primitives drawn alike (same LOD mask, group,
//     palette, vertex format; opaque for depth drawing, the same material for material
//     drawing) get the join bits;
//   - positions of skinned formats are quantised to the model's box, normals and tangents
//     packed into bytes, texture coordinates into halves;
//   - bounding volumes: for skinned primitives one per joint that leads some of its vertices
//     (sphere and oriented box in that joint's bind space), for rigid ones one per primitive.
// Joints are given in model space at their bind positions; their bind rotations are the
// identity, so a joint's local matrix is the translation from its parent.
#include <string>
#include <vector>

#include "foundation/math_vector.h"

struct ModelSourceJoint {
    u8 number = 0;        // the joint number motions and attached units name
    s32 parent = -1;      // index of an earlier joint, -1 for a root
    s32 symmetry = -1;    // the mirror joint's index, -1 for itself
    RkVec3 position;      // bind position in model space
    f32 length = 0;       // bone length, to the joint's chain child
};

struct ModelSourceMaterial {
    std::string technique = "tLwMaterialStandard";
    u32 kind = 16;        // 16 opaque, 8 cut-out, 32 overlay, 64 blended, 1 hidden
    u32 format = 0;       // vertex format 0-5
    u32 switches[6] = {}; // switch 0 is the skinning kind
    std::string textures[9]; // base, normal, mask, light, shadow, additional, environment, detail, occlusion
    f32 diffuse[3] = {1, 1, 1};
    f32 specularFactor = 0.2f, specularPow = 16, fresnelFactor = 0, fresnelBias = 1;
    bool normalFlip = false;
    u8 alphaRef = 0;
    u8 blend = 0;         // 0 alpha, 1 additive, 2 reverse-subtractive
    RkVec4 parallax;
};

struct ModelSourceVertex {
    RkVec3 position;
    RkVec3 normal{0, 1, 0};
    RkVec4 tangent{1, 0, 0, 1}; // w: the bitangent's sign
    f32 uv[4][2] = {};
    u8 joints[8] = {};          // joint indices (not palette positions)
    f32 weights[8] = {};        // summing to 1 over the influences of the format
    u32 color = 0xFFFFFFFF;     // 0xAARRGGBB, formats 3 and 5
};

struct ModelSourceMesh {
    u32 material = 0;
    u8 lodMask = 7;   // 1 near, 2 middle, 4 far
    u16 group = 0;    // parts group and LOD group number
    u32 flags = 0;    // extra primitive flags (bit 31 depth-sorted, 25 and 26 scene kinds 16 and 2)
    std::vector<ModelSourceVertex> vertices;
    std::vector<u32> triangles; // three indices each
};

struct ModelSourceGroup {
    u32 number = 0;
    RkVec3 centre;
};

struct ModelSource {
    std::vector<ModelSourceJoint> joints;
    std::vector<ModelSourceMaterial> materials;
    std::vector<ModelSourceMesh> meshes;
    std::vector<ModelSourceGroup> groups; // LOD groups of rigid models
    s32 lodDistance[2] = {0x7FFFFFFF, 0x7FFFFFFF};
};

// What was written, for tests and the builder's report.
struct ModelWriteStats {
    u32 primitives = 0;
    u32 palettes = 0;
    u32 vertices = 0;
    u32 indices = 0;
    u32 triangles[3] = {}; // source triangles drawn at LOD levels near, middle, far
};

// False (with the reason) for a model the format cannot hold: a joint whose parent does not come
// before it, more than 255 joints, a joint number used twice, a material or joint index out of
// range, a vertex format beyond 5, a skinned format without joints, a texture name of 64 bytes
// or more, a mesh whose triangle indices reach past its vertices, more than 65,535 materials or
// primitives, more than 256 skinning palettes.
bool writeModel(const ModelSource& model, std::vector<u8>& out, std::string& error, ModelWriteStats* stats = nullptr);

// The padded strip of a triangle list, as the writer stores each primitive (exposed for tests):
// indices into the same vertices; empty for no triangles.
std::vector<u32> modelStrip(const std::vector<u32>& triangles, u32 vertexCount);
