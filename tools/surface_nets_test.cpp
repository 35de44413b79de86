// Surface nets and the split of a surface by layer: the split must leave the surface closed
// (a crack would show the background between two materials) and put no triangle across a
// layer's edge.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "tools/surface_nets.h"

namespace {

// Two overlapping balls of layers 0 and 1 and a third of layer 2 on top, where all three meet.
ShapeField threeBalls(f32 cell)
{
    ShapeField field;
    field.layers.resize(3);
    field.primitives.push_back(ShapePrimitive::sphere({-0.3f, 0, 0}, 0.5f, 0, 0, 0));
    field.primitives.push_back(ShapePrimitive::sphere({0.3f, 0, 0}, 0.5f, 0, 1, 0));
    field.primitives.push_back(ShapePrimitive::sphere({0, 0.45f, 0}, 0.3f, 0, 2, 0));
    field.prepare(8 * cell);
    return field;
}

// Every edge must be walked once each way.
bool closed(const std::vector<u32>& triangles)
{
    std::map<std::pair<u32, u32>, int> walks;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        for (size_t k = 0; k < 3; ++k)
            ++walks[{triangles[t + k], triangles[t + (k + 1) % 3]}];
    for (const auto& [edge, count] : walks)
        if (count != 1 || walks.count({edge.second, edge.first}) == 0 || walks.at({edge.second, edge.first}) != 1)
            return false;
    return true;
}

TEST(SurfaceNets, SplittingByLayerKeepsTheSurfaceClosedAndEachTriangleOnOneLayer)
{
    const f32 cell = 0.05f;
    const ShapeField field = threeBalls(cell);
    SurfaceMesh mesh = meshSurface(field, cell);
    ASSERT_FALSE(mesh.triangles.empty());
    ASSERT_TRUE(closed(mesh.triangles));
    const size_t gridVertices = mesh.positions.size();
    size_t straddling = 0;
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const u32 a = field.layerAt(mesh.positions[mesh.triangles[t]]);
        straddling += a != field.layerAt(mesh.positions[mesh.triangles[t + 1]]) ||
                      a != field.layerAt(mesh.positions[mesh.triangles[t + 2]]);
    }
    ASSERT_GT(straddling, 0u);

    const std::vector<u32> layers = splitByLayer(field, mesh);
    ASSERT_EQ(layers.size() * 3, mesh.triangles.size());
    EXPECT_TRUE(closed(mesh.triangles));
    std::vector<size_t> perLayer(3);
    for (size_t t = 0; t < layers.size(); ++t) {
        ++perLayer[layers[t]];
        for (size_t k = 0; k < 3; ++k) {
            const u32 v = mesh.triangles[3 * t + k];
            // The grid's own corners of a triangle are on its layer; the new points on the edge.
            if (v < gridVertices)
                EXPECT_EQ(field.layerAt(mesh.positions[v]), layers[t]) << "triangle " << t;
        }
    }
    for (size_t count : perLayer)
        EXPECT_GT(count, 0u);
}

} // namespace
