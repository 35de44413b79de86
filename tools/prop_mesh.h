#pragma once
// Building blocks for the rigid meshes of stage props: boxes, solids of revolution and tubes
// swept along paths, with normals, tangents and texture coordinates (in metres times the
// mesh's texture scale, so patterns keep their size on every part). `segments` sets how round
// round things are, so one prop made at three roundnesses gives its three LOD levels.
#include <vector>

#include "tools/model_writer.h"

class PropMeshBuilder {
public:
    PropMeshBuilder(ModelSourceMesh& mesh, f32 textureScale) : mMesh(mesh), mScale(textureScale) {}

    // An axis-aligned box from its centre and full size.
    void box(const RkVec3& centre, const RkVec3& size);
    // A solid of revolution about the vertical line through `base`: the profile's points are
    // (radius, height), bottom to top; a radius of 0 closes that end.
    void lathe(const RkVec3& base, const std::vector<RkVec3>& profile, u32 segments);
    // A tube of `sides` sides (4: a square section) along `path`, `radius` at each point; the
    // ends are left open unless `caps`.
    void sweep(const std::vector<RkVec3>& path, const std::vector<f32>& radius, u32 sides, bool caps = true);
    void tube(const RkVec3& a, const RkVec3& b, f32 radius, u32 sides) { sweep({a, b}, {radius, radius}, sides); }
    // A thin leaf: a bent blade from `root` along `dir`, `width` across, both faces.
    void leaf(const RkVec3& root, const RkVec3& dir, f32 length, f32 width, f32 droop);

private:
    u32 vertex(const RkVec3& p, const RkVec3& n, const RkVec3& t, f32 u, f32 v, const RkVec3& vDir);
    void triangle(u32 a, u32 b, u32 c);
    ModelSourceMesh& mMesh;
    f32 mScale;
};
