/*
 * Builds a ModelSource from a CharacterDescription. The skeleton's joints are copied in, the
 * shape's field is meshed into a surface, and its triangles are sorted by layer. Each layer with
 * triangles gets a material and its own vertices, each with a normal from the field gradient,
 * wrapped texture coordinates, a tangent and up to four skin weights. The layer is then simplified
 * into three LOD meshes with lodMask bits 1, 2 and 4. Skin candidates are limited, per body part,
 * to the joints jointServesPart allows for it. buildCharacterFile chains parsing, building and
 * writing, and stops at the first failure with its error.
 */
#include "tools/character_model.h"

#include <algorithm>
#include <cmath>
#include <meshoptimizer.h>

#include "tools/character_shape.h"
#include "tools/character_skeleton.h"
#include "tools/surface_nets.h"

namespace {

// The brick passed to buildCharacterShape is `d.detail * kBrickCells`, eight meshing cells wide.
constexpr u32 kBrickCells = 8; // surface nets want bricks eight cells wide

// Projects p onto a-b, clamped to the segment; a zero-length segment measures from a. Example: a
// (0,0,0), b (2,0,0), p (3,1,0) gives t 1.5, clamped to 1, so the distance is 1.
f32 segmentDistance(const RkVec3& p, const RkVec3& a, const RkVec3& b)
{
    const RkVec3 ab = b - a;
    const f32 l2 = rkDot(ab, ab);
    const f32 t = l2 > 0 ? std::clamp(rkDot(p - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
    return rkDistance(p, a + ab * t);
}

// `rfind` with position 0 can match only at the start, so this is a prefix test.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Whether a joint may move vertices of a body part: a part bends with its own bones and the
// ones it joins, never with a limb it merely lies near (a hand beside the thigh).
bool jointServesPart(const CharacterJoint& j, const CharacterPart& part)
{
    const std::string& n = j.name;
    // The side is the last letter of a "_x" suffix ("hand_l" gives 'l'). Joints without a suffix
    // count as 'c' and serve either side. Parts with positive `side` are 'l'.
    const char side = n.size() > 2 && n[n.size() - 2] == '_' ? n.back() : 'c';
    const char partSide = part.side > 0 ? 'l' : part.side < 0 ? 'r' : 'c';
    const bool sameSide = side == 'c' || side == partSide;
    const bool finger = startsWith(n, "thumb") || startsWith(n, "index") || startsWith(n, "middle") ||
                        startsWith(n, "ring") || startsWith(n, "pinky");
    switch (part.kind) {
    case CharacterPart::TORSO:
        return n == "pelvis" || n == "spine" || n == "chest" || n == "neck" || startsWith(n, "clavicle") ||
               startsWith(n, "upperarm") || startsWith(n, "thigh");
    case CharacterPart::HEAD: return n == "neck" || n == "head" || n == "jaw";
    case CharacterPart::ARM:
        return sameSide && (n == "chest" || startsWith(n, "clavicle") || startsWith(n, "upperarm") ||
                            startsWith(n, "forearm") || startsWith(n, "hand"));
    case CharacterPart::HAND: return sameSide && (startsWith(n, "forearm") || startsWith(n, "hand") || finger);
    case CharacterPart::LEG:
        return sameSide && (n == "pelvis" || startsWith(n, "thigh") || startsWith(n, "calf") || startsWith(n, "foot"));
    case CharacterPart::FOOT: return sameSide && (startsWith(n, "calf") || startsWith(n, "foot") || startsWith(n, "toe"));
    }
    // Reached only for a part kind not listed in the switch.
    return false;
}

// Up to four joints for a vertex, by inverse distance to their bones.
void skinWeights(const CharacterShape& shape, const CharacterSkeleton& s, const std::vector<std::vector<u32>>& jointsOf,
                 const RkVec3& p, u32 layerKind, ModelSourceVertex& v)
{
    if (layerKind == CharacterLayerInfo::EYES) {
        // An eye turns with its own joint alone.
        const s32 eye = p.x > 0 ? s.find("eye_l") : s.find("eye_r");
        v.joints[0] = u8(eye);
        v.weights[0] = 1;
        return;
    }
    // Only the joints allowed for the part nearest the vertex compete.
    const std::vector<u32>& candidates = jointsOf[shape.partAt(p)];
    struct Pick {
        u32 joint;
        f32 weight;
    };
    Pick best[4] = {};
    for (u32 j : candidates) {
        const CharacterJoint& joint = s.joints[j];
        // The distance is measured to the bone minus half its radius and floored at 0.004, so the
        // weight stays finite.
        const f32 d = std::max(segmentDistance(p, joint.position, joint.tip) - 0.5f * joint.radius, 0.004f);
        // The fourth power makes the falloff steep. A bone twice as far weighs 1/16: d 0.01 gives
        // 1e8, d 0.02 gives 6.25e6.
        const f32 w = 1.0f / (d * d * d * d);
        // Keeps `best` sorted by falling weight. A heavier pick is inserted at its rank, the
        // lighter ones shift down, and the lightest falls off. Unfilled slots stay at joint 0,
        // weight 0.
        for (int k = 0; k < 4; ++k)
            if (w > best[k].weight) {
                for (int m = 3; m > k; --m)
                    best[m] = best[m - 1];
                best[k] = {j, w};
                break;
            }
    }
    f32 sum = 0;
    for (const Pick& b : best)
        sum += b.weight;
    // Influences below 2% only add cost; what is left sums to 1.
    f32 kept = 0;
    // Picks below 2% of the total are dropped and the rest are divided by their own sum. Example:
    // shares 0.7, 0.29 and 0.01 keep the first two, each divided by 0.99. Slots that are dropped
    // are not written here.
    for (int k = 0; k < 4; ++k)
        if (best[k].weight >= 0.02f * sum)
            kept += best[k].weight;
    for (int k = 0; k < 4; ++k) {
        if (best[k].weight < 0.02f * sum)
            continue;
        v.joints[k] = u8(best[k].joint);
        v.weights[k] = best[k].weight / kept;
    }
}

// Texture coordinates wrapped around the part's axis, and the tangent along them.
void wrapCoordinates(const CharacterShape& shape, const RkVec3& p, ModelSourceVertex& v)
{
    f32 along = 0;
    const CharacterPart& part = shape.parts[shape.partAt(p, &along)];
    const RkVec3 axis = rkNormalize(part.b - part.a);
    // The reference axis is chosen so it is never nearly parallel to the part's axis. It is then
    // made perpendicular to the axis to give e1, and e2 completes the frame.
    const RkVec3 ref = std::fabs(axis.z) < 0.9f ? RkVec3{0, 0, 1} : RkVec3{1, 0, 0};
    const RkVec3 e1 = rkNormalize(ref - axis * rkDot(ref, axis));
    const RkVec3 e2 = rkCross(axis, e1);
    const RkVec3 r = p - part.a;
    // The angle around the part's axis, in (-pi, pi].
    const f32 angle = std::atan2(rkDot(r, e2), rkDot(r, e1));
    const f32 circumference = 2 * kRkPi * std::max(part.radius, 0.01f);
    // u is the arc length around the part, with the radius floored at 0.01, times 8. v is the
    // distance along the part times 8. `along` is not clamped, so v keeps growing past either end.
    v.uv[0][0] = angle / (2 * kRkPi) * circumference * 8.0f; // about 8 repeats a metre
    v.uv[0][1] = along * rkDistance(part.a, part.b) * 8.0f;
    // The tangent follows the direction of growing angle, projected onto the surface's tangent
    // plane. When that projection vanishes, a vector from the normal and e1 is used instead.
    RkVec3 around = rkCross(axis, rkNormalize(r - axis * rkDot(r, axis)));
    around = around - v.normal * rkDot(around, v.normal);
    const f32 length = rkLength(around);
    const RkVec3 t = length > 1e-5f ? around / length : rkNormalize(rkCross(v.normal, e1) + e2 * 1e-3f);
    v.tangent = {t.x, t.y, t.z, 1};
}

// The diffuse colour comes from the layer, and the specular values depend on its kind. For cloth,
// leather and silk are shiny (0.45, power 40), denim and canvas get 0.08, and anything else 0.05.
// Among cloths only silk gets a fresnel factor.
ModelSourceMaterial layerMaterial(const CharacterLayerInfo& layer)
{
    ModelSourceMaterial m;
    m.format = 0;
    m.switches[0] = 4; // four blend weights
    m.diffuse[0] = layer.color.x;
    m.diffuse[1] = layer.color.y;
    m.diffuse[2] = layer.color.z;
    switch (layer.kind) {
    case CharacterLayerInfo::SKIN: m.specularFactor = 0.18f, m.specularPow = 14, m.fresnelFactor = 0.15f; break;
    case CharacterLayerInfo::LIPS: m.specularFactor = 0.3f, m.specularPow = 24; break;
    case CharacterLayerInfo::EYES: m.specularFactor = 0.9f, m.specularPow = 80; break;
    case CharacterLayerInfo::HAIR: m.specularFactor = 0.35f, m.specularPow = 30; break;
    case CharacterLayerInfo::CLOTH: {
        const std::string& k = layer.material;
        const bool shiny = k == "leather" || k == "silk";
        m.specularFactor = shiny ? 0.45f : k == "denim" || k == "canvas" ? 0.08f : 0.05f;
        m.specularPow = shiny ? 40.0f : 8.0f;
        m.fresnelFactor = k == "silk" ? 0.3f : 0.0f;
        break;
    }
    }
    return m;
}

} // namespace

bool buildCharacterModel(const CharacterDescription& d, ModelSource& out, std::string& error)
{
    out = ModelSource{};
    const CharacterSkeleton s = buildCharacterSkeleton(d);
    // Joint indices are stored as u8 in each vertex, so more than 255 joints are refused.
    if (s.joints.size() > 255) {
        error = "too many joints";
        return false;
    }
    for (const CharacterJoint& j : s.joints) {
        ModelSourceJoint mj;
        mj.number = j.number;
        mj.parent = j.parent;
        mj.symmetry = j.mirror;
        mj.position = j.position;
        // The joint's length is the length of its bone, from its position to its tip.
        mj.length = rkDistance(j.position, j.tip);
        out.joints.push_back(mj);
    }

    CharacterShape shape;
    buildCharacterShape(d, s, d.detail * kBrickCells, shape);
    SurfaceMesh surface = meshSurface(shape.field, d.detail);
    // An empty surface stops the build before any material or mesh is added.
    if (surface.triangles.empty()) {
        error = "the character's surface came out empty";
        return false;
    }

    // Each part's candidate joints are worked out once here, not once per vertex.
    std::vector<std::vector<u32>> jointsOf(shape.parts.size());
    for (size_t p = 0; p < shape.parts.size(); ++p)
        for (u32 j = 0; j < s.joints.size(); ++j)
            if (jointServesPart(s.joints[j], shape.parts[p]))
                jointsOf[p].push_back(j);

    // Each triangle goes to the layer it lies on, split where a layer ends.
    const u32 layers = u32(shape.layers.size());
    // One layer index per surface triangle. `triangles[layer]` gathers their index triples in
    // surface order.
    const std::vector<u32> layerOf = splitByLayer(shape.field, surface);
    std::vector<std::vector<u32>> triangles(layers);
    for (size_t t = 0; t < layerOf.size(); ++t)
        for (int k = 0; k < 3; ++k)
            triangles[layerOf[t]].push_back(surface.triangles[3 * t + size_t(k)]);
    // The gradient for normals is sampled at half a meshing cell.
    const f32 step = d.detail * 0.5f;
    const size_t total = surface.triangles.size() / 3;
    for (u32 layer = 0; layer < layers; ++layer) {
        const std::vector<u32>& list = triangles[layer];
        if (list.empty())
            continue;
        // Materials are added only for layers that have triangles, so material indices count only
        // non-empty layers.
        out.materials.push_back(layerMaterial(shape.layers[layer]));
        const u32 material = u32(out.materials.size() - 1);

        // The layer's own vertices.
        std::vector<u32> local(surface.positions.size(), ~0u), source;
        std::vector<u32> indices;
        for (u32 i : list) {
            if (local[i] == ~0u) {
                local[i] = u32(source.size());
                source.push_back(i);
            }
            indices.push_back(local[i]);
        }
        ModelSourceMesh base;
        base.material = material;
        for (u32 i : source) {
            ModelSourceVertex v;
            v.position = surface.positions[i];
            const RkVec3 g = shape.field.gradient(v.position, step);
            // A vanishing gradient falls back to an up normal.
            v.normal = rkLength(g) > 1e-8f ? rkNormalize(g) : RkVec3{0, 1, 0};
            wrapCoordinates(shape, v.position, v);
            skinWeights(shape, s, jointsOf, v.position, shape.layers[layer].kind, v);
            base.vertices.push_back(v);
        }

        // Three levels, each layer simplified to its share of the level's budget.
        std::vector<f32> positions;
        for (const ModelSourceVertex& v : base.vertices)
            positions.insert(positions.end(), {v.position.x, v.position.y, v.position.z});
        // The layer's share of all surface triangles; `list.size() / 3` is exact because the list
        // holds whole triples.
        const f32 share = f32(list.size() / 3) / f32(total);
        for (u32 level = 0; level < 3; ++level) {
            // The index count this level aims at: its budget times the layer's share, at least 4
            // triangles. Example: a layer holding 10% of the triangles aims at 800 triangles, or
            // 2400 indices, in level 1 (8000 triangles).
            const size_t target = std::max<size_t>(size_t(f32(kCharacterLodTriangles[level]) * share), 4) * 3;
            std::vector<u32> simplified(indices.size());
            size_t count = indices.size();
            // Only layers above their target are simplified, with border vertices locked and a
            // target error of 0.05. Smaller layers are copied unchanged.
            if (target < indices.size())
                count = meshopt_simplify(simplified.data(), indices.data(), indices.size(), positions.data(),
                                         base.vertices.size(), sizeof(f32) * 3, target, 0.05f,
                                         meshopt_SimplifyLockBorder, nullptr);
            else
                simplified = indices;
            simplified.resize(count);
            // A level simplified down to nothing adds no mesh.
            if (simplified.empty())
                continue;
            ModelSourceMesh mesh;
            mesh.material = material;
            mesh.lodMask = u8(1u << level);
            // Keep only the vertices this level uses.
            std::vector<u32> remap(base.vertices.size(), ~0u);
            for (u32& i : simplified) {
                if (remap[i] == ~0u) {
                    remap[i] = u32(mesh.vertices.size());
                    mesh.vertices.push_back(base.vertices[i]);
                }
                i = remap[i];
            }
            mesh.triangles = std::move(simplified);
            out.meshes.push_back(std::move(mesh));
        }
    }
    // In the camera's depth units (about 1.15 a metre through a 60-degree view): levels switch
    // at some 6 and 16 metres.
    out.lodDistance[0] = 7;
    out.lodDistance[1] = 18;
    return true;
}

// `&&` stops at the first step that fails, and that step has set `error`.
bool buildCharacterFile(const std::string& source, std::vector<u8>& out, std::string& error)
{
    CharacterDescription d;
    ModelSource model;
    return parseCharacterSource(source, d, error) && buildCharacterModel(d, model, error) &&
           writeModel(model, out, error);
}
