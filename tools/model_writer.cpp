/*
 * Converts a ModelSource into a model file held in one byte vector. writeModel checks the source,
 * splits each mesh into Pieces that fit a skinning palette and 16-bit indices, turns each piece
 * into a padded strip, and assigns vertex, base-vertex and index offsets. It then works out the
 * bounds, material words, palettes, per-piece bounding volumes and join flags. Through ByteBuffer
 * it lays out the header space, joints, groups, textures and materials, primitives with their
 * volumes, two vertex streams and the indices, filling the header last once every offset is known.
 * Piece is the record that carries one primitive through all of these stages.
 */
#include "tools/model_writer.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>

#include "foundation/byte_order.h"
#include "foundation/math_matrix.h"
#include "model/model_format.h"
#include "model/model_vertex_formats.h"
#include "render/commands/trans_buffers.h"
#include "render/shaders/shader_hash.h"
#include "tools/byte_buffer.h"

namespace {

// Indices are stored as 16-bit offsets from a run's base vertex, so one run may span at most 65536
// vertices (offsets 0 to 65535).
constexpr u32 kMaxRunVertices = 65536; // 16-bit indices from a primitive's base vertex

// One primitive before it is laid out: its triangles over its own vertices.
struct Piece {
    u32 mesh = 0;
    std::vector<u32> vertices;   // mesh vertex of each piece vertex
    std::vector<u32> triangles;  // piece vertex indices
    std::vector<u8> palette;     // joint indices; palette position = blend index
    std::vector<u32> strip;
    // firstVertex is where the piece starts in the whole vertex block, baseVertex is the first
    // vertex of the run it shares, and firstIndex is where its strip starts in the index block.
    // writeModel sets all three.
    u32 firstVertex = 0, baseVertex = 0, firstIndex = 0;
    // Starts as the mesh's flags, plus PF_JOIN_ bits added in writeModel.
    u32 flags = 0;
};

// ---- checks

bool check(const ModelSource& m, std::string& error)
{
    if (m.joints.size() > mod::kMaxJoints) {
        error = std::to_string(m.joints.size()) + " joints, more than 255";
        return false;
    }
    // Marks which joint numbers are taken, so that a second joint with the same number is refused.
    bool numbers[256] = {};
    for (size_t i = 0; i < m.joints.size(); ++i) {
        const ModelSourceJoint& j = m.joints[i];
        // The parent must be -1 or an earlier joint, so parents always precede their children.
        if (j.parent >= s32(i) || j.parent < -1) {
            error = "joint " + std::to_string(i) + ": its parent does not come before it";
            return false;
        }
        // -1 means no mirror joint, and the writer then stores the joint's own index.
        if (j.symmetry >= s32(m.joints.size()) || j.symmetry < -1) {
            error = "joint " + std::to_string(i) + ": its mirror joint is out of range";
            return false;
        }
        if (numbers[j.number]) {
            error = "joint number " + std::to_string(j.number) + " is used twice";
            return false;
        }
        numbers[j.number] = true;
    }
    // The header stores the material count in 16 bits.
    if (m.materials.size() > 0xFFFF) {
        error = std::to_string(m.materials.size()) + " materials, more than 65,535";
        return false;
    }
    for (size_t i = 0; i < m.materials.size(); ++i) {
        const ModelSourceMaterial& mat = m.materials[i];
        // materialType returns 0 for a kind it does not know.
        if (mat.format >= mod::kVertexFormats || mod::materialType(mat.kind) == 0) {
            error = "material " + std::to_string(i) + ": unknown vertex format or kind";
            return false;
        }
        // Blend indices refer to palettes of joints, so a skinned format needs at least one joint.
        if (mod::blendInfluences(mat.format) && m.joints.empty()) {
            error = "material " + std::to_string(i) + ": a skinned vertex format in a model without joints";
            return false;
        }
        for (const std::string& t : mat.textures)
            if (t.size() >= mod::kTextureNameSize) {
                error = "texture name " + t + " is longer than 63 bytes";
                return false;
            }
    }
    for (size_t i = 0; i < m.meshes.size(); ++i) {
        const ModelSourceMesh& mesh = m.meshes[i];
        // triangles is a flat list of vertex indices, three per triangle.
        if (mesh.material >= m.materials.size() || mesh.triangles.size() % 3) {
            error = "mesh " + std::to_string(i) + ": no such material, or a partial triangle";
            return false;
        }
        for (u32 v : mesh.triangles)
            if (v >= mesh.vertices.size()) {
                error = "mesh " + std::to_string(i) + ": a triangle names vertex " + std::to_string(v) + " of " +
                        std::to_string(mesh.vertices.size());
                return false;
            }
        const u32 influences = mod::blendInfluences(m.materials[mesh.material].format);
        for (const ModelSourceVertex& v : mesh.vertices)
            for (u32 k = 0; k < influences; ++k)
                if (v.weights[k] > 0 && v.joints[k] >= m.joints.size()) {
                    error = "mesh " + std::to_string(i) + ": a vertex leans on joint " + std::to_string(v.joints[k]);
                    return false;
                }
    }
    return true;
}

// ---- splitting meshes into pieces

// The joints a vertex leans on.
void vertexJoints(const ModelSourceVertex& v, u32 influences, std::vector<u8>& out)
{
    // Appends only joints not already in out; the caller clears out once per triangle, so the
    // joints of all three corners collect together.
    for (u32 k = 0; k < influences; ++k)
        if (v.weights[k] > 0 && std::find(out.begin(), out.end(), v.joints[k]) == out.end())
            out.push_back(v.joints[k]);
}

u8 leadingJoint(const ModelSourceVertex& v, u32 influences)
{
    u32 best = 0;
    // Strict > sends ties to the lowest slot. For example, weights 0.4, 0.4, 0.2 lead with slot 0.
    for (u32 k = 1; k < influences; ++k)
        if (v.weights[k] > v.weights[best])
            best = k;
    return v.joints[best];
}

// Triangles grouped so that each group leans on at most 32 joints and holds at most 65,536
// vertices; skinned triangles go in order of their leading joint so that limbs stay together.
std::vector<Piece> splitMesh(const ModelSource& m, u32 meshIndex)
{
    const ModelSourceMesh& mesh = m.meshes[meshIndex];
    const u32 influences = mod::blendInfluences(m.materials[mesh.material].format);
    const u32 triangleCount = u32(mesh.triangles.size() / 3);
    std::vector<u32> order(triangleCount);
    std::iota(order.begin(), order.end(), 0u);
    // Sorts by the leading joint of each triangle's first corner only. The stable sort keeps
    // source order among triangles with the same leading joint.
    if (influences)
        std::stable_sort(order.begin(), order.end(), [&](u32 a, u32 b) {
            return leadingJoint(mesh.vertices[mesh.triangles[a * 3]], influences) <
                   leadingJoint(mesh.vertices[mesh.triangles[b * 3]], influences);
        });

    std::vector<Piece> pieces;
    // Cleared when a new piece starts, so a vertex used by two pieces is copied into each.
    std::map<u32, u32> local; // mesh vertex -> piece vertex of the piece being filled
    std::vector<u8> joints;
    for (u32 t : order) {
        joints.clear();
        u32 newVertices = 0;
        for (u32 c = 0; c < 3; ++c) {
            const u32 v = mesh.triangles[t * 3 + c];
            if (influences)
                vertexJoints(mesh.vertices[v], influences, joints);
            // A vertex repeated within one triangle is counted for each corner, which can only
            // overestimate.
            newVertices += local.count(v) ? 0 : 1;
        }
        bool fits = !pieces.empty();
        if (fits) {
            Piece& p = pieces.back();
            u32 union_ = u32(p.palette.size());
            for (u8 j : joints)
                union_ += std::find(p.palette.begin(), p.palette.end(), j) == p.palette.end();
            // The triangle joins the last piece only if the palette union stays within
            // kMaxPaletteJoints and the vertex count within kMaxRunVertices. For example, a
            // palette one joint short of the limit, met by a triangle with two unseen joints,
            // opens a new piece.
            fits = union_ <= mod::kMaxPaletteJoints && p.vertices.size() + newVertices <= kMaxRunVertices;
        }
        if (!fits) {
            pieces.push_back({});
            pieces.back().mesh = meshIndex;
            local.clear();
        }
        Piece& p = pieces.back();
        for (u8 j : joints)
            if (std::find(p.palette.begin(), p.palette.end(), j) == p.palette.end())
                p.palette.push_back(j);
        for (u32 c = 0; c < 3; ++c) {
            const u32 v = mesh.triangles[t * 3 + c];
            auto [it, added] = local.emplace(v, u32(p.vertices.size()));
            if (added)
                p.vertices.push_back(v);
            p.triangles.push_back(it->second);
        }
    }
    // A palette's position is a joint's blend index. Sorting gives equal joint sets equal vectors,
    // which the palette comparison in writeModel needs.
    for (Piece& p : pieces)
        std::sort(p.palette.begin(), p.palette.end());
    return pieces;
}

// ---- vertices

// Weights as bytes that sum to 255 (the largest remainders get the odd units).
void weightBytes(const f32* weights, u32 count, u8* out)
{
    f32 sum = 0;
    for (u32 k = 0; k < count; ++k)
        sum += std::max(weights[k], 0.0f);
    // If every weight is zero or negative, slot 0 takes all 255.
    if (sum <= 0) {
        for (u32 k = 0; k < count; ++k)
            out[k] = k == 0 ? 255 : 0;
        return;
    }
    // Largest-remainder rounding. For weights 0.5, 0.3 and 0.2, the exact values are 127.5, 76.5
    // and 51, which floor to 254 in total. The one missing unit goes to the largest remainder, and
    // the tie goes to slot 0, giving 128, 76, 51.
    s32 total = 0;
    f32 remainder[8];
    for (u32 k = 0; k < count; ++k) {
        const f32 exact = std::max(weights[k], 0.0f) / sum * 255.0f;
        out[k] = u8(std::floor(exact));
        remainder[k] = exact - out[k];
        total += out[k];
    }
    while (total < 255) {
        u32 best = 0;
        for (u32 k = 1; k < count; ++k)
            if (remainder[k] > remainder[best])
                best = k;
        ++out[best];
        // Setting the remainder to -1 gives each slot at most one extra unit. Flooring loses less
        // than count units, so the loop ends.
        remainder[best] = -1;
        ++total;
    }
}

void writeAttribute(const mod::VertexLayout& layout, mod::VertexLayout::Attribute a, const f32* values, u8* stream0,
                    u8* stream1)
{
    const mod::VertexLayout::Place& p = layout.place[a];
    // A negative stream means the layout has no such attribute; a null stream pointer means the
    // format has no stream 1.
    if (p.stream < 0)
        return;
    u8* at = (p.stream == 0 ? stream0 : stream1);
    if (!at)
        return;
    transWriteVertexValue(p.type, values, at + p.offset);
}

void packVertex(const ModelSourceVertex& v, const mod::VertexLayout& layout, u32 influences, const Piece& piece,
                const RkVec3& boxMin, const RkVec3& boxSize, u8* stream0, u8* stream1)
{
    using L = mod::VertexLayout;
    f32 position[4] = {v.position.x, v.position.y, v.position.z, 1};
    // A quantised layout maps position into -1..1 across the model box. For example, with box
    // minimum 0 and size 10, x = 5 becomes 0. An axis of zero size writes -1.
    if (layout.quantised)
        for (int i = 0; i < 3; ++i)
            position[i] = boxSize[i] > 0 ? (v.position[i] - boxMin[i]) / boxSize[i] * 2.0f - 1.0f : -1.0f;
    writeAttribute(layout, L::POSITION, position, stream0, stream1);
    const f32 normal[4] = {v.normal.x, v.normal.y, v.normal.z, 0};
    writeAttribute(layout, L::NORMAL, normal, stream0, stream1);
    // Only the sign of w is kept, and w = 0 becomes +1.
    const f32 tangent[4] = {v.tangent.x, v.tangent.y, v.tangent.z, v.tangent.w < 0 ? -1.0f : 1.0f};
    writeAttribute(layout, L::TANGENT, tangent, stream0, stream1);
    const L::Attribute uvs[4] = {L::TEXCOORD0, L::TEXCOORD1, L::TEXCOORD2, L::TEXCOORD3};
    for (u32 i = 0; i < 4; ++i) {
        const f32 uv[4] = {v.uv[i][0], v.uv[i][1], 0, 0};
        writeAttribute(layout, uvs[i], uv, stream0, stream1);
    }
    // color holds alpha in the top byte, then red, green and blue. For example, 0xFF204080 gives
    // 0x20/255, 0x40/255, 0x80/255 and alpha 1.
    const f32 color[4] = {f32(v.color >> 16 & 0xFF) / 255.0f, f32(v.color >> 8 & 0xFF) / 255.0f,
                          f32(v.color & 0xFF) / 255.0f, f32(v.color >> 24) / 255.0f};
    writeAttribute(layout, L::COLOR, color, stream0, stream1);
    if (!influences)
        return;
    u8 weights[8];
    weightBytes(v.weights, influences, weights);
    // Four influences make one set. Eight make two, and the second goes to BLEND_INDICES2 and
    // BLEND_WEIGHTS2.
    for (u32 set = 0; set * 4 < influences; ++set) {
        f32 indices[4], normalised[4];
        for (u32 k = 0; k < 4; ++k) {
            const u32 i = set * 4 + k;
            const auto at = std::find(piece.palette.begin(), piece.palette.end(), v.joints[i]);
            // The blend index is the joint's position in the piece's sorted palette. Zero-weight
            // slots get index 0.
            indices[k] = weights[i] && at != piece.palette.end() ? f32(at - piece.palette.begin()) : 0.0f;
            normalised[k] = f32(weights[i]) / 255.0f * 2.0f - 1.0f; // ubyte4n stores (v + 1) / 2
        }
        writeAttribute(layout, set ? L::BLEND_INDICES2 : L::BLEND_INDICES, indices, stream0, stream1);
        writeAttribute(layout, set ? L::BLEND_WEIGHTS2 : L::BLEND_WEIGHTS, normalised, stream0, stream1);
    }
}

// ---- bounding volumes

struct VolumeOut {
    // The leading joint of the vertices this volume covers, or 0 for unskinned pieces.
    u32 joint = 0;
    RkVec3 centre;
    f32 radius = 0;
    RkVec3 boxMin, boxMax;
    RkVec3 localMin, localMax; // in the joint's bind space (the oriented box)
};

void growBox(RkVec3& lo, RkVec3& hi, const RkVec3& p, bool first)
{
    for (int i = 0; i < 3; ++i) {
        lo[i] = first ? p[i] : std::min(lo[i], p[i]);
        hi[i] = first ? p[i] : std::max(hi[i], p[i]);
    }
}

std::vector<VolumeOut> pieceVolumes(const ModelSource& m, const Piece& piece, u32 influences)
{
    const ModelSourceMesh& mesh = m.meshes[piece.mesh];
    // std::map visits joints in ascending order. Unskinned pieces put every vertex under key 0.
    std::map<u32, std::vector<u32>> byJoint; // leading joint -> mesh vertices
    for (u32 v : piece.vertices)
        byJoint[influences ? leadingJoint(mesh.vertices[v], influences) : 0].push_back(v);
    std::vector<VolumeOut> out;
    for (const auto& [joint, vertices] : byJoint) {
        // The primitive record stores the volume count in one byte.
        if (out.size() == 255)
            break;
        VolumeOut vol;
        vol.joint = influences ? joint : 0;
        // Local bounds are measured from the joint's bind position, a translation only.
        const RkVec3 origin = influences ? m.joints[joint].position : RkVec3{};
        bool first = true;
        for (u32 v : vertices) {
            growBox(vol.boxMin, vol.boxMax, mesh.vertices[v].position, first);
            growBox(vol.localMin, vol.localMax, mesh.vertices[v].position - origin, first);
            first = false;
        }
        vol.centre = (vol.localMin + vol.localMax) * 0.5f;
        for (u32 v : vertices)
            vol.radius = std::max(vol.radius, rkDistance(mesh.vertices[v].position - origin, vol.centre));
        out.push_back(vol);
    }
    // Volumes that are left out (more than 255 leading joints) would let parts be culled: the
    // last one then covers every vertex.
    if (byJoint.size() > 255) {
        VolumeOut& last = out.back();
        bool first = true;
        // first = true restarts the box, so the last volume gets the whole piece's world box
        // instead of widening its own.
        for (u32 v : piece.vertices) {
            growBox(last.boxMin, last.boxMax, mesh.vertices[v].position, first);
            first = false;
        }
        last.joint = 0;
        // The fallback volume is re-expressed relative to joint 0, with a radius of half its box
        // diagonal.
        last.localMin = last.boxMin - m.joints[0].position;
        last.localMax = last.boxMax - m.joints[0].position;
        last.centre = (last.localMin + last.localMax) * 0.5f;
        last.radius = rkLength(last.localMax - last.localMin) * 0.5f;
    }
    return out;
}

} // namespace

std::vector<u32> modelStrip(const std::vector<u32>& triangles, u32 vertexCount)
{
    // Fewer than three indices give an empty strip.
    if (triangles.size() < 3)
        return {};
    std::vector<u32> ordered(triangles.size());
    // The triangles are first reordered for the vertex cache. A restart index of 0 tells
    // meshopt_stripify to join sub-strips with degenerate triangles instead of restart markers.
    meshopt_optimizeVertexCacheStrip(ordered.data(), triangles.data(), triangles.size(), vertexCount);
    std::vector<u32> strip(meshopt_stripifyBound(ordered.size()));
    strip.resize(meshopt_stripify(strip.data(), ordered.data(), ordered.size(), vertexCount, 0));
    // Two leading copies of the first index keep the strip's own triangles at even positions
    // behind whatever precedes it; a repeated last index and an even length let the next strip
    // follow on with degenerate triangles only.
    std::vector<u32> padded;
    padded.reserve(strip.size() + 4);
    padded.push_back(strip.front());
    padded.push_back(strip.front());
    padded.insert(padded.end(), strip.begin(), strip.end());
    padded.push_back(strip.back());
    // Strip [a b c d e] becomes a a a b c d e e, which is already even. Strip [a b c d] becomes a
    // a a b c d d, which is odd, so a second d is added.
    if (padded.size() & 1)
        padded.push_back(strip.back());
    return padded;
}

bool writeModel(const ModelSource& m, std::vector<u8>& out, std::string& error, ModelWriteStats* stats)
{
    if (!check(m, error))
        return false;

    // Pieces, in mesh order, laid out in runs of vertices that share a base vertex.
    std::vector<Piece> pieces;
    // Pieces follow mesh order, and each mesh's pieces keep the order splitMesh made them in.
    for (u32 i = 0; i < m.meshes.size(); ++i)
        for (Piece& p : splitMesh(m, i))
            pieces.push_back(std::move(p));
    u32 vertexTotal = 0, indexTotal = 0, runBase = 0;
    for (Piece& p : pieces) {
        p.strip = modelStrip(p.triangles, u32(p.vertices.size()));
        // A piece that would push its run past kMaxRunVertices starts a new run at its own first
        // vertex. For example, with runBase 0, a 10000-vertex piece at 60000 gives 70000, so
        // runBase becomes 60000. No piece exceeds the limit, so it always fits its new run.
        if (vertexTotal + p.vertices.size() - runBase > kMaxRunVertices)
            runBase = vertexTotal;
        p.firstVertex = vertexTotal;
        p.baseVertex = runBase;
        p.firstIndex = indexTotal;
        vertexTotal += u32(p.vertices.size());
        indexTotal += u32(p.strip.size());
    }

    // The model's box and sphere over every vertex.
    RkVec3 boxMin, boxMax;
    bool first = true;
    for (const ModelSourceMesh& mesh : m.meshes)
        for (const ModelSourceVertex& v : mesh.vertices) {
            growBox(boxMin, boxMax, v.position, first);
            first = false;
        }
    const RkVec3 boxSize = boxMax - boxMin;
    const RkVec3 centre = (boxMin + boxMax) * 0.5f;
    // The radius is the distance from the box centre to the farthest vertex, not the smallest
    // enclosing sphere.
    f32 radius = 0;
    for (const ModelSourceMesh& mesh : m.meshes)
        for (const ModelSourceVertex& v : mesh.vertices)
            radius = std::max(radius, rkDistance(v.position, centre));

    // Textures by name.
    std::vector<std::string> names;
    // An empty name is 0; any other name is its 1-based place among names in order of first use.
    // For example, textures "a", "", "a", "b" give 1, 0, 1, 2.
    auto textureNumber = [&](const std::string& name) -> u32 {
        if (name.empty())
            return 0;
        auto it = std::find(names.begin(), names.end(), name);
        if (it == names.end())
            it = names.insert(names.end(), name);
        return u32(it - names.begin()) + 1;
    };
    std::vector<u32> materialWords(m.materials.size() * mod::kMaterialWords, 0);
    for (size_t i = 0; i < m.materials.size(); ++i) {
        const ModelSourceMaterial& mat = m.materials[i];
        u32* w = &materialWords[i * mod::kMaterialWords];
        // Floats go into material words as their raw bit patterns.
        auto real = [](f32 v) { return std::bit_cast<u32>(v); };
        w[mod::W_KIND_FORMAT] = mod::kindWord(mat.kind, mat.format);
        w[mod::W_SWITCHES] = mod::switchWord(mat.switches);
        w[mod::W_TECHNIQUE] = rdShaderHash(mat.technique);
        for (u32 t = 0; t < 9; ++t)
            w[mod::W_TEXTURES + t] = textureNumber(mat.textures[t]);
        for (u32 c = 0; c < 3; ++c)
            w[mod::W_DIFFUSE + c] = real(mat.diffuse[c]);
        w[mod::W_FRESNEL_BIAS] = real(mat.fresnelBias);
        w[mod::W_PARALLAX] = real(mat.parallax.x);
        w[mod::W_PARALLAX + 1] = real(mat.parallax.y);
        w[mod::W_SPECULAR_FACTOR] = real(mat.specularFactor);
        w[mod::W_SPECULAR_POW] = real(mat.specularPow);
        w[mod::W_NORMAL_SIGN] = real(mat.normalFlip ? -1.0f : 1.0f);
        w[mod::W_FRESNEL_FACTOR] = real(mat.fresnelFactor);
        w[mod::W_BLEND] = mat.blend == 2 ? 3u << 5 : mat.blend == 1 ? 2u << 8 : 0u;
        w[mod::W_ALPHA_REF] = mat.alphaRef;
    }

    // Palettes, one per skinned piece.
    std::vector<u32> pieceFormat(pieces.size());
    std::vector<s32> paletteOf(pieces.size(), -1);
    u32 paletteCount = 0;
    // Palette numbers are consecutive over skinned pieces in piece order, the same order the
    // palettes are written in below.
    for (size_t i = 0; i < pieces.size(); ++i) {
        pieceFormat[i] = m.materials[m.meshes[pieces[i].mesh].material].format;
        if (mod::blendInfluences(pieceFormat[i]))
            paletteOf[i] = s32(paletteCount++);
    }
    // The header counts primitives in 16 bits; a primitive names its palette in 8.
    if (pieces.size() > 0xFFFF || paletteCount > 256) {
        error = std::to_string(pieces.size()) + " primitives with " + std::to_string(paletteCount) +
                " skinning palettes, more than a model file holds (65,535 and 256)";
        return false;
    }

    // Volumes and primitive flags.
    std::vector<std::vector<VolumeOut>> volumes(pieces.size());
    u32 volumeTotal = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        volumes[i] = pieceVolumes(m, pieces[i], mod::blendInfluences(pieceFormat[i]));
        volumeTotal += u32(volumes[i].size());
        const ModelSourceMesh& mesh = m.meshes[pieces[i].mesh];
        pieces[i].flags = mesh.flags;
        // Join flags are considered only for a piece in the same run as the one before it that
        // also matches its LOD mask, group, vertex format and palette.
        if (i == 0 || pieces[i].baseVertex != pieces[i - 1].baseVertex)
            continue;
        const ModelSourceMesh& before = m.meshes[pieces[i - 1].mesh];
        const bool alike = mesh.lodMask == before.lodMask && mesh.group == before.group &&
                           pieceFormat[i] == pieceFormat[i - 1] && pieces[i].palette == pieces[i - 1].palette;
        if (!alike)
            continue;
        const bool opaque = mod::materialType(m.materials[mesh.material].kind) == 1 &&
                            mod::materialType(m.materials[before.material].kind) == 1;
        if (opaque)
            pieces[i].flags |= mod::PF_JOIN_DEPTH;
        if (mesh.material == before.material)
            pieces[i].flags |= mod::PF_JOIN_MATERIAL;
    }

    // Layout: header, joints, groups, textures and materials, primitives, vertices, indices.
    out.clear();
    ByteBuffer b(out);
    // The header space is reserved at offset 0 now and filled last, once every offset is known.
    b.reserve(mod::kHeaderSize);
    const u32 jointCount = u32(m.joints.size());
    u32 jointsAt = 0;
    if (jointCount) {
        b.align(16);
        // One block holds, in order, the joint records, the joints' local matrices, their inverse
        // bind matrices, the number-to-joint table and the palettes.
        jointsAt = b.reserve(jointCount * (mod::kJointRecordSize + 2 * mod::kMatrixSize) + mod::kJointTableSize +
                             paletteCount * mod::kPaletteSize);
        const u32 matrices = jointsAt + jointCount * mod::kJointRecordSize;
        const u32 inverse = matrices + jointCount * mod::kMatrixSize;
        const u32 table = inverse + jointCount * mod::kMatrixSize;
        // Numbers no joint uses read kNoJoint, and each used number maps to its joint's index.
        std::memset(b.data(table), mod::kNoJoint, mod::kJointTableSize);
        for (u32 i = 0; i < jointCount; ++i) {
            const ModelSourceJoint& j = m.joints[i];
            const u32 r = jointsAt + i * mod::kJointRecordSize;
            // A root joint's offset is measured from the origin. Both matrices are pure
            // translations: to the parent-relative offset, and back from the bind position.
            const RkVec3 parentAt = j.parent >= 0 ? m.joints[size_t(j.parent)].position : RkVec3{};
            const RkVec3 offset = j.position - parentAt;
            b.u8At(r, j.number);
            b.u8At(r + 1, j.parent >= 0 ? u8(j.parent) : mod::kNoJoint);
            b.u8At(r + 2, u8(j.symmetry >= 0 ? j.symmetry : s32(i)));
            b.f32At(r + 8, j.length);
            b.vec3At(r + 12, offset);
            b.matrixAt(matrices + i * mod::kMatrixSize, rkTranslation(offset));
            b.matrixAt(inverse + i * mod::kMatrixSize, rkTranslation(-j.position));
            b.u8At(table + j.number, u8(i));
        }
        u32 at = table + mod::kJointTableSize;
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (paletteOf[i] < 0)
                continue;
            // Each palette is a u32 count followed by its joint bytes, on a fixed kPaletteSize
            // stride.
            b.u32At(at, u32(pieces[i].palette.size()));
            for (size_t k = 0; k < pieces[i].palette.size(); ++k)
                b.u8At(at + 4 + u32(k), pieces[i].palette[k]);
            at += mod::kPaletteSize;
        }
    }
    u32 groupsAt = 0;
    if (!m.groups.empty()) {
        b.align(16);
        groupsAt = b.reserve(u32(m.groups.size()) * mod::kGroupSize);
        for (size_t i = 0; i < m.groups.size(); ++i) {
            b.u32At(groupsAt + u32(i) * mod::kGroupSize, m.groups[i].number);
            b.vec3At(groupsAt + u32(i) * mod::kGroupSize + 16, m.groups[i].centre);
        }
    }
    b.align(16);
    const u32 materialsAt =
        b.reserve(u32(names.size()) * mod::kTextureNameSize + u32(m.materials.size()) * mod::kMaterialSize);
    // Names are copied without a terminator into kTextureNameSize-byte slots; check keeps them
    // shorter than the slot.
    for (size_t i = 0; i < names.size(); ++i)
        std::memcpy(b.data(materialsAt + u32(i) * mod::kTextureNameSize), names[i].data(), names[i].size());
    const u32 recordsAt = materialsAt + u32(names.size()) * mod::kTextureNameSize;
    for (size_t i = 0; i < materialWords.size(); ++i)
        b.u32At(recordsAt + u32(i) * 4, materialWords[i]);

    b.align(16);
    // One block holds the primitive records, then a u32 volume count, then every piece's volumes
    // in piece order.
    const u32 primitivesAt = b.reserve(u32(pieces.size()) * mod::kPrimitiveSize + 4 + volumeTotal * mod::kVolumeSize);
    u32 volumeAt = primitivesAt + u32(pieces.size()) * mod::kPrimitiveSize;
    b.u32At(volumeAt, volumeTotal);
    volumeAt += 4;
    u32 triangleTotal = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        const ModelSourceMesh& mesh = m.meshes[p.mesh];
        const u32 r = primitivesAt + u32(i) * mod::kPrimitiveSize;
        // The piece's vertex range relative to its run base. For example, run base 60000, first
        // vertex 60100 and 50 vertices give lowest 100 and highest 149.
        const u32 lowest = p.firstVertex - p.baseVertex;
        b.u16At(r, mesh.group);
        b.u16At(r + 2, u16(mesh.material));
        b.u8At(r + 4, 1);
        b.u8At(r + 5, mesh.lodMask);
        b.u32At(r + 8, p.flags);
        b.u16At(r + 14, u16(lowest + p.vertices.size() - 1));
        b.u32At(r + 28, p.firstIndex);
        b.u32At(r + 32, u32(p.strip.size()));
        b.u32At(r + 36, p.baseVertex);
        b.u16At(r + 42, u16(lowest));
        b.u8At(r + 44, u8(volumes[i].size()));
        b.u8At(r + 45, paletteOf[i] >= 0 ? u8(paletteOf[i]) : 0);
        for (const VolumeOut& v : volumes[i]) {
            b.u32At(volumeAt, v.joint);
            b.vec3At(volumeAt + 16, v.centre);
            b.f32At(volumeAt + 28, v.radius);
            b.vec3At(volumeAt + 32, v.boxMin);
            b.vec3At(volumeAt + 48, v.boxMax);
            // The oriented box is written as a translation to the local box centre plus half
            // extents.
            b.matrixAt(volumeAt + 64, rkTranslation((v.localMin + v.localMax) * 0.5f));
            b.vec3At(volumeAt + 128, (v.localMax - v.localMin) * 0.5f);
            volumeAt += mod::kVolumeSize;
        }
        triangleTotal += u32(p.triangles.size() / 3);
    }

    // Vertices: stream 0 for all, stream 1 where a format has one.
    u32 stride1 = 0;
    for (const ModelSourceMaterial& mat : m.materials)
        stride1 = std::max(stride1, mod::vertexLayout(mat.format, mat.switches[5]).stream1Stride);
    b.align(16);
    const u32 blockA = b.reserve(vertexTotal * mod::kStream0Stride);
    b.align(16);
    const u32 blockB = stride1 ? b.reserve(vertexTotal * stride1) : 0;
    for (const Piece& p : pieces) {
        const ModelSourceMesh& mesh = m.meshes[p.mesh];
        const ModelSourceMaterial& mat = m.materials[mesh.material];
        const mod::VertexLayout layout = mod::vertexLayout(mat.format, mat.switches[5]);
        for (size_t k = 0; k < p.vertices.size(); ++k) {
            // The global vertex number, which indexes both streams.
            const u32 v = p.firstVertex + u32(k);
            u8* s0 = b.data(blockA + v * mod::kStream0Stride);
            u8* s1 = layout.stream1Stride ? b.data(blockB + v * layout.stream1Stride) : nullptr;
            packVertex(mesh.vertices[p.vertices[k]], layout, mod::blendInfluences(mat.format), p, boxMin, boxSize, s0, s1);
        }
    }
    b.align(16);
    const u32 indicesAt = b.reserve(indexTotal * 2);
    for (const Piece& p : pieces)
        for (size_t k = 0; k < p.strip.size(); ++k)
            b.u16At(indicesAt + (p.firstIndex + u32(k)) * 2, u16(p.firstVertex - p.baseVertex + p.strip[k]));

    // The header.
    b.u32At(0, mod::kMagic);
    b.u16At(mod::H_VERSION, mod::kVersion154);
    b.u16At(mod::H_JOINTS, u16(jointCount));
    b.u16At(mod::H_PRIMITIVES, u16(pieces.size()));
    b.u16At(mod::H_MATERIALS, u16(m.materials.size()));
    b.u32At(mod::H_VERTICES, vertexTotal);
    b.u32At(mod::H_INDICES, indexTotal);
    b.u32At(mod::H_POLYGONS, triangleTotal);
    b.u32At(mod::H_BLOCK_A_SIZE, vertexTotal * mod::kStream0Stride);
    b.u32At(mod::H_BLOCK_B_SIZE, vertexTotal * stride1);
    b.u32At(mod::H_TEXTURES, u32(names.size()));
    b.u32At(mod::H_GROUPS, u32(m.groups.size()));
    b.u32At(mod::H_PALETTES, paletteCount);
    b.u32At(mod::H_JOINT_OFFSET, jointsAt);
    b.u32At(mod::H_GROUP_OFFSET, groupsAt);
    b.u32At(mod::H_MATERIAL_OFFSET, materialsAt);
    b.u32At(mod::H_PRIMITIVE_OFFSET, primitivesAt);
    b.u32At(mod::H_BLOCK_A_OFFSET, blockA);
    b.u32At(mod::H_BLOCK_B_OFFSET, blockB);
    b.u32At(mod::H_INDEX_OFFSET, indicesAt);
    b.vec3At(mod::H_SPHERE, centre);
    b.f32At(mod::H_SPHERE + 12, radius);
    b.vec3At(mod::H_BOX_MIN, boxMin);
    b.vec3At(mod::H_BOX_MAX, boxMax);
    // LOD distances are truncated to whole numbers.
    b.u32At(mod::H_LOD_DISTANCE1, u32(m.lodDistance[0]));
    b.u32At(mod::H_LOD_DISTANCE2, u32(m.lodDistance[1]));

    if (stats) {
        *stats = {};
        stats->primitives = u32(pieces.size());
        stats->palettes = paletteCount;
        stats->vertices = vertexTotal;
        stats->indices = indexTotal;
        // A piece counts toward every LOD level whose bit is set in its mesh's lodMask.
        for (const Piece& p : pieces)
            for (u32 level = 0; level < 3; ++level)
                if (m.meshes[p.mesh].lodMask >> level & 1)
                    stats->triangles[level] += u32(p.triangles.size() / 3);
    }
    return true;
}
