#pragma once
// Meshes the zero surface of a shape field with surface nets: the field is sampled on a grid,
// every cell the surface passes through gets one vertex (the mean of the crossings on its
// edges, then moved onto the surface along the field's gradient), and every grid edge the
// surface crosses makes a quad of the four cells around it. Triangles wind counter-clockwise
// seen from outside (cross(b - a, c - a) points out).
#include <vector>

#include "tools/shape_field.h"

struct SurfaceMesh {
    std::vector<RkVec3> positions;
    std::vector<u32> triangles; // three indices each
};

// `field` must have been prepared with bricks eight cells wide.
SurfaceMesh meshSurface(const ShapeField& field, f32 cell);

// Splits every triangle whose corners lie on different layers of `field` along the boundary
// between them (found by bisecting its edges), so that a layer's edge follows the shape rather
// than the grid's staircase. Returns each triangle's layer.
std::vector<u32> splitByLayer(const ShapeField& field, SurfaceMesh& mesh);
