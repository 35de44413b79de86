/*
 * Turns a shape field into a triangle mesh by surface nets, then can cut that mesh along layer
 * boundaries. meshSurface samples the field brick by brick, so only bricks near the surface pay
 * for exact evaluation, while the rest get a sign. It gives each sign-changing cell one vertex
 * projected onto the surface, and joins the four cells around each sign-changing grid edge into
 * two triangles. vertexOf links the two passes: kNone marks cells without a vertex. splitByLayer
 * then rewrites the triangle list and appends boundary points to the positions.
 */
#include "tools/surface_nets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <unordered_map>

namespace {

// Must match the brick width the field was prepared with; each brick spans 8 cells, so 9 sample
// points a side, sharing its boundary points with its neighbours.
constexpr u32 kBrickCells = 8;
constexpr u32 kNone = ~0u;

struct Grid {
    RkVec3 origin;
    f32 cell = 1;
    // Counts points, so each axis has n - 1 cells.
    u32 n[3] = {0, 0, 0}; // sample points along each axis
    std::vector<f32> values;

    // x varies fastest, then y, then z.
    size_t index(u32 x, u32 y, u32 z) const { return (size_t(z) * n[1] + y) * n[0] + x; }
    RkVec3 point(u32 x, u32 y, u32 z) const { return origin + RkVec3{f32(x), f32(y), f32(z)} * cell; }
};

// Samples the field: exactly in bricks the surface may pass through, by sign alone elsewhere.
void sample(const ShapeField& field, Grid& g)
{
    // Points left at the positive kFar read as outside, which is what every skipped brick becomes.
    g.values.assign(size_t(g.n[0]) * g.n[1] * g.n[2], ShapeField::kFar);
    // Marks points already evaluated exactly, so a neighbouring brick that shares them cannot
    // overwrite them with the sign-only -kFar.
    std::vector<u8> exact(g.values.size(), 0);
    // Distance from a brick's centre to its corner; with cell 0.05 it is 0.5 * 1.732 * 0.4, about
    // 0.35.
    const f32 halfDiagonal = 0.5f * std::sqrt(3.0f) * kBrickCells * g.cell;
    u32 bricks[3];
    for (int c = 0; c < 3; ++c)
        bricks[c] = (g.n[c] - 1 + kBrickCells - 1) / kBrickCells;
    for (u32 bz = 0; bz < bricks[2]; ++bz)
        for (u32 by = 0; by < bricks[1]; ++by)
            for (u32 bx = 0; bx < bricks[0]; ++bx) {
                const u32 from[3] = {bx * kBrickCells, by * kBrickCells, bz * kBrickCells};
                u32 to[3];
                for (int c = 0; c < 3; ++c)
                    to[c] = std::min(from[c] + kBrickCells, g.n[c] - 1);
                const RkVec3 centre = g.point(from[0], from[1], from[2]) + RkVec3{1, 1, 1} * (0.5f * kBrickCells * g.cell);
                if (field.brickEmpty(centre))
                    continue;
                const f32 d = field.evaluate(centre);
                // A brick counts as near the surface when |d| is under 1.5 half diagonals, about
                // 0.52 for cell 0.05; far bricks are filled by sign only, and far outside ones are
                // left at kFar.
                const bool surface = std::fabs(d) < 1.5f * halfDiagonal;
                if (!surface && d > 0)
                    continue;
                for (u32 z = from[2]; z <= to[2]; ++z)
                    for (u32 y = from[1]; y <= to[1]; ++y)
                        for (u32 x = from[0]; x <= to[0]; ++x) {
                            const size_t i = g.index(x, y, z);
                            if (exact[i])
                                continue;
                            if (surface) {
                                g.values[i] = field.evaluate(g.point(x, y, z));
                                exact[i] = 1;
                            } else {
                                // Sign-only values may later be replaced by an exact one from
                                // another brick, but never the reverse, since only exact values
                                // set the flag.
                                g.values[i] = -ShapeField::kFar;
                            }
                        }
            }
}

// Moves p onto the surface along the gradient, never further than `limit`.
RkVec3 project(const ShapeField& field, RkVec3 p, f32 step, f32 limit)
{
    // Up to three Newton steps, each moving by d / |g|^2 along the gradient.
    const RkVec3 start = p;
    for (int i = 0; i < 3; ++i) {
        const f32 d = field.evaluate(p);
        const RkVec3 g = field.gradient(p, step);
        const f32 g2 = rkDot(g, g);
        // A vanishing gradient would make the step divide by almost zero, so the point stays where
        // it is.
        if (g2 < 1e-8f)
            break;
        p = p - g * (d / g2);
        const RkVec3 moved = p - start;
        const f32 length = rkLength(moved);
        // Scales the total move back onto a sphere of radius `limit` around the start, so the
        // vertex cannot wander far from its cell.
        if (length > limit)
            p = start + moved * (limit / length);
        // d was measured before this step's move, so the loop stops one step after reaching the
        // tolerance of step / 100.
        if (std::fabs(d) < step * 0.01f)
            break;
    }
    return p;
}

} // namespace

SurfaceMesh meshSurface(const ShapeField& field, f32 cell)
{
    SurfaceMesh mesh;
    Grid g;
    g.origin = field.boundsMin();
    g.cell = cell;
    for (int c = 0; c < 3; ++c)
        g.n[c] = u32(std::ceil((field.boundsMax()[c] - field.boundsMin()[c]) / cell)) + 2;
    sample(field, g);

    // One vertex per cell the surface passes through.
    const u32 cells[3] = {g.n[0] - 1, g.n[1] - 1, g.n[2] - 1};
    auto cellIndex = [&](u32 x, u32 y, u32 z) { return (size_t(z) * cells[1] + y) * cells[0] + x; };
    std::vector<u32> vertexOf(size_t(cells[0]) * cells[1] * cells[2], kNone);
    // Corner c sits at offset (c & 1, c >> 1 & 1, c >> 2); the first four pairs run along x, the
    // next four along y, the last four along z.
    static const u32 kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                      {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (u32 z = 0; z < cells[2]; ++z)
        for (u32 y = 0; y < cells[1]; ++y)
            for (u32 x = 0; x < cells[0]; ++x) {
                f32 v[8];
                u32 inside = 0;
                for (u32 c = 0; c < 8; ++c) {
                    v[c] = g.values[g.index(x + (c & 1), y + (c >> 1 & 1), z + (c >> 2))];
                    inside += v[c] < 0;
                }
                // All corners on one side means no edge of the cell crosses the surface.
                if (inside == 0 || inside == 8)
                    continue;
                RkVec3 sum;
                u32 crossings = 0;
                for (const auto& e : kEdges) {
                    const f32 a = v[e[0]], b = v[e[1]];
                    if ((a < 0) == (b < 0))
                        continue;
                    // Linear root along the edge: a = -0.2 and b = 0.6 give t = 0.25; the clamp
                    // guards against rounding.
                    const f32 t = std::clamp(a / (a - b), 0.0f, 1.0f);
                    const RkVec3 pa{f32(e[0] & 1), f32(e[0] >> 1 & 1), f32(e[0] >> 2)};
                    const RkVec3 pb{f32(e[1] & 1), f32(e[1] >> 1 & 1), f32(e[1] >> 2)};
                    sum += rkLerp(pa, pb, t);
                    ++crossings;
                }
                // crossings is at least one here, because corners of both signs force some edge of
                // the cube to change sign.
                const RkVec3 local = sum / f32(crossings);
                const RkVec3 p = g.point(x, y, z) + local * cell;
                // The index is taken before push_back, so it names the vertex about to be added.
                vertexOf[cellIndex(x, y, z)] = u32(mesh.positions.size());
                // Projected with a gradient step of a quarter cell and at most one cell of
                // movement.
                mesh.positions.push_back(project(field, p, cell * 0.25f, cell));
            }

    // A quad of the four cells around every crossed grid edge.
    auto quad = [&](const std::array<u32, 4>& q, const RkVec3& outward) {
        // Any of the four cells without a vertex drops the whole quad.
        for (u32 k : q)
            if (k == kNone)
                return;
        const RkVec3 *p[4] = {&mesh.positions[q[0]], &mesh.positions[q[1]], &mesh.positions[q[2]], &mesh.positions[q[3]]};
        // Split along the shorter diagonal; wind both halves to face outwards.
        const bool first = rkDistance(*p[0], *p[2]) <= rkDistance(*p[1], *p[3]);
        const u32 t[2][3] = {{q[0], q[1], first ? q[2] : q[3]}, {first ? q[0] : q[1], q[2], q[3]}};
        for (const auto& tri : t) {
            const RkVec3 n = rkCross(mesh.positions[tri[1]] - mesh.positions[tri[0]],
                                     mesh.positions[tri[2]] - mesh.positions[tri[0]]);
            // Each triangle is turned on its own against `outward`, so the order of the quad's
            // corners does not decide which way it faces.
            const bool flip = rkDot(n, outward) < 0;
            mesh.triangles.push_back(tri[0]);
            mesh.triangles.push_back(flip ? tri[2] : tri[1]);
            mesh.triangles.push_back(flip ? tri[1] : tri[2]);
        }
    };
    // Starts at 1 because each quad reaches back to cells x - 1, y - 1 and z - 1; it stops at
    // cells - 1 so that x + 1 is still a sample point.
    for (u32 z = 1; z < cells[2]; ++z)
        for (u32 y = 1; y < cells[1]; ++y)
            for (u32 x = 1; x < cells[0]; ++x) {
                const f32 here = g.values[g.index(x, y, z)];
                // Edges along x, y and z from this point; the field grows outwards.
                const f32 nx = g.values[g.index(x + 1, y, z)];
                // The x edge from (x, y, z) is shared by the cells at x with y - 1 or y and z - 1
                // or z; when `here` is inside, the outside lies towards +x.
                if ((here < 0) != (nx < 0))
                    quad({vertexOf[cellIndex(x, y - 1, z - 1)], vertexOf[cellIndex(x, y, z - 1)],
                          vertexOf[cellIndex(x, y, z)], vertexOf[cellIndex(x, y - 1, z)]},
                         RkVec3{here < 0 ? 1.0f : -1.0f, 0, 0});
                const f32 ny = g.values[g.index(x, y + 1, z)];
                if ((here < 0) != (ny < 0))
                    quad({vertexOf[cellIndex(x - 1, y, z - 1)], vertexOf[cellIndex(x, y, z - 1)],
                          vertexOf[cellIndex(x, y, z)], vertexOf[cellIndex(x - 1, y, z)]},
                         RkVec3{0, here < 0 ? 1.0f : -1.0f, 0});
                const f32 nz = g.values[g.index(x, y, z + 1)];
                if ((here < 0) != (nz < 0))
                    quad({vertexOf[cellIndex(x - 1, y - 1, z)], vertexOf[cellIndex(x, y - 1, z)],
                          vertexOf[cellIndex(x, y, z)], vertexOf[cellIndex(x - 1, y, z)]},
                         RkVec3{0, 0, here < 0 ? 1.0f : -1.0f});
            }
    return mesh;
}

// Cuts every triangle whose corners lie on more than one layer into pieces of a single layer. It
// returns one layer per triangle, parallel to the new triangle list.
std::vector<u32> splitByLayer(const ShapeField& field, SurfaceMesh& mesh)
{
    // Grows with positions through addPoint, so every point, old or new, has a layer.
    std::vector<u32> layerOf(mesh.positions.size());
    for (size_t i = 0; i < mesh.positions.size(); ++i)
        layerOf[i] = field.layerAt(mesh.positions[i]);
    // New points stay on the triangle: moved along the gradient they would slide down the
    // crease where two layers meet and pull spikes out of the edge.
    const auto addPoint = [&](const RkVec3& p, u32 layer) {
        mesh.positions.push_back(p);
        layerOf.push_back(layer);
        return u32(mesh.positions.size() - 1);
    };
    // One boundary point per edge, shared by the triangles on both sides so that nothing cracks.
    std::unordered_map<u64, u32> edgePoints;
    const auto boundary = [&](u32 a, u32 b) {
        // The smaller index goes in the high half, so both triangles sharing an edge find the same
        // key and the same point.
        const u64 key = u64(std::min(a, b)) << 32 | std::max(a, b);
        if (auto found = edgePoints.find(key); found != edgePoints.end())
            return found->second;
        const u32 from = std::min(a, b), to = std::max(a, b); // the same point from either side
        RkVec3 inside = mesh.positions[from], outside = mesh.positions[to];
        // Six halvings keep `inside` on the lower index's layer and shrink the interval to 1/64 of
        // the edge; its midpoint is used.
        for (int i = 0; i < 6; ++i) {
            const RkVec3 middle = (inside + outside) * 0.5f;
            (field.layerAt(middle) == layerOf[from] ? inside : outside) = middle;
        }
        // The new point takes the lower index's layer, the same from either side; the triangles
        // using it carry their own layer.
        const u32 point = addPoint((inside + outside) * 0.5f, layerOf[from]);
        edgePoints.emplace(key, point);
        return point;
    };

    std::vector<u32> triangles, layers;
    triangles.reserve(mesh.triangles.size());
    layers.reserve(mesh.triangles.size() / 3);
    const auto add = [&](u32 a, u32 b, u32 c, u32 layer) {
        triangles.insert(triangles.end(), {a, b, c});
        layers.push_back(layer);
    };
    // Reads the old triangles and writes into a separate list, so the split pieces are never
    // visited again.
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        u32 a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
        const u32 la = layerOf[a], lb = layerOf[b], lc = layerOf[c];
        if (la == lb && lb == lc) {
            add(a, b, c, la);
        } else if (la != lb && lb != lc && la != lc) {
            // Three layers meet: each corner keeps the quad to its edges' midpoints and the centre.
            const u32 ab = boundary(a, b), bc = boundary(b, c), ca = boundary(c, a);
            // The centre's layer only fills layerOf; each triangle built on it is given its
            // corner's layer.
            const u32 m = addPoint((mesh.positions[a] + mesh.positions[b] + mesh.positions[c]) / 3.0f, la);
            for (const auto& [corner, next, previous, layer] :
                 {std::array{a, ab, ca, la}, std::array{b, bc, ab, lb}, std::array{c, ca, bc, lc}}) {
                // Each corner gets the quad corner, point towards the next corner, centre, and
                // point towards the previous corner; as two triangles this keeps the a, b, c
                // winding.
                add(corner, next, m, layer);
                add(corner, m, previous, layer);
            }
        } else {
            // One corner on its own: turned to the front, keeping the winding.
            if (la == lb)
                std::tie(a, b, c) = std::tuple(c, a, b);
            else if (la == lc)
                std::tie(a, b, c) = std::tuple(b, c, a);
            const u32 ab = boundary(a, b), ca = boundary(c, a);
            // The lone corner keeps one triangle; the quad ab, b, c, ca of the other layer becomes
            // two.
            add(a, ab, ca, layerOf[a]);
            add(ab, b, c, layerOf[b]);
            add(ab, c, ca, layerOf[b]);
        }
    }
    mesh.triangles = std::move(triangles);
    return layers;
}
