/*
 * Reads a model file into checked arrays and makes a model resource of them, with textures,
 * techniques and render buffers. load reads the whole stream under a size cap and passes the bytes
 * to parse. parse first reads everything into a Parsed value, so a file that fails any check
 * leaves the model emptied with a reason instead of half filled. On success adopt moves the arrays
 * in. Textures are then found by name through the resource system, techniques through the shader
 * system, and buffers and declarations are made through the render system; each step is skipped
 * when its system is absent. releaseAll undoes all of this before every parse, on failure, on
 * unload and on destruction.
 */
#include "model/model_resource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/binary_view.h"
#include "foundation/property.h"
#include "render/commands/trans_buffers.h"
#include "render/commands/trans_element.h"
#include "render/render_system.h"
#include "render/shader_system.h"
#include "render/textures/render_target_texture.h"
#include "render/textures/runtime_texture.h"
#include "render/textures/texture_resource.h"
#include "resource/resource_lookup.h"

RK_REGISTER_CLASS(rModel, cResource)

namespace {

// Large enough for any model the program draws; a count read from a file never asks for more.
constexpr u64 kMaxFileSize = u64(256) << 20;

// The material words that name textures, in the order of rModel::Material::texture.
constexpr u32 kTextureWords[rModel::Material::kTextures] = {
    mod::W_TEXTURES + 0, mod::W_TEXTURES + 1, mod::W_TEXTURES + 2, mod::W_TEXTURES + 3, mod::W_TEXTURES + 4,
    mod::W_TEXTURES + 5, mod::W_TEXTURES + 6, mod::W_TEXTURES + 7, mod::W_TEXTURES + 8, mod::W_LIGHT_BLEND_MAP,
    mod::W_SHADOW_BLEND_MAP, mod::W_HEIGHT_MAP, mod::W_GLOSS_MAP,
};

// Reads sixteen floats row by row, so element (r, c) sits (r * 4 + c) * 4 bytes in. For example,
// row 1 column 2 is 24 bytes in.
RkMatrix44 matrixAt(const RkBinaryView& b, u64 at)
{
    RkMatrix44 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = b.f32At(at + u64(r * 4 + c) * 4);
    return m;
}

RkVec3 vec3At(const RkBinaryView& b, u64 at) { return {b.f32At(at), b.f32At(at + 4), b.f32At(at + 8)}; }

std::string n(u64 value) { return rkNumberText(value); }

} // namespace

// Everything a file holds, checked, before the model takes it.
struct rModel::Parsed {
    u16 version = 0;
    std::vector<Joint> joints;
    // Maps each of the 256 joint numbers to a joint index or to kNoJoint; a file without joints
    // leaves every entry kNoJoint.
    u8 jointTable[256];
    std::vector<Palette> palettes;
    std::vector<Group> groups;
    std::vector<std::string> names;
    std::vector<Material> materials;
    std::vector<Primitive> primitives;
    std::vector<Volume> volumes;
    // Raw vertex bytes. Block A holds stream 0 at kStream0Stride bytes per vertex, and block B
    // holds stream 1, whose stride depends on the material declaration.
    std::vector<u8> blockA, blockB;
    std::vector<u16> indices;
    // The three version 156 arrays in file order: the 4-byte records, then the 16-byte ones, then
    // the 8-byte ones.
    std::vector<u8> extra[3];
    RkVec4 sphere;
    RkVec3 boxMin, boxMax;
    s32 lod[2] = {};
    u32 vertices = 0, polygons = 0;

    std::string read(const RkBinaryView& b);

private:
    std::string readExtra(const RkBinaryView& b);
    std::string readJoints(const RkBinaryView& b, u32 jointCount, u32 paletteCount);
    std::string readGroups(const RkBinaryView& b, u32 groupCount);
    std::string readMaterials(const RkBinaryView& b, u32 textureCount, u32 materialCount);
    std::string readPrimitives(const RkBinaryView& b, u32 primitiveCount);
    std::string readVertices(const RkBinaryView& b, u32 indexCount);
    std::string checkPrimitive(u32 index, Primitive& p) const;
    std::string checkBlendIndices(const Primitive& p, const Material& m) const;
};

// The steps run in a fixed order because later checks use earlier results. Primitives are checked
// against the materials, palettes, indices and vertex blocks read before them, and volumes against
// the joint count. Each step returns an empty string on success or the first problem it finds.
std::string rModel::Parsed::read(const RkBinaryView& b)
{
    // The header must lie in the file and start with the magic word before any field is read.
    if (!b.has(0, mod::kHeaderSize) || b.u32At(0) != mod::kMagic)
        return "not a model file";
    version = b.u16At(mod::H_VERSION);
    if (version != mod::kVersion153 && version != mod::kVersion154 && version != mod::kVersion156)
        return "version " + n(version) + " cannot be read (only 153, 154 and 156)";
    // Filled before readJoints, which returns early for a model without joints and so leaves every
    // number mapping to none.
    std::memset(jointTable, mod::kNoJoint, sizeof jointTable);
    vertices = b.u32At(mod::H_VERTICES);
    polygons = b.u32At(mod::H_POLYGONS);
    sphere = {b.f32At(mod::H_SPHERE), b.f32At(mod::H_SPHERE + 4), b.f32At(mod::H_SPHERE + 8), b.f32At(mod::H_SPHERE + 12)};
    boxMin = vec3At(b, mod::H_BOX_MIN);
    boxMax = vec3At(b, mod::H_BOX_MAX);
    lod[0] = b.s32At(mod::H_LOD_DISTANCE1);
    lod[1] = b.s32At(mod::H_LOD_DISTANCE2);
    // Only version 156 has the extra block after the header; for 153 and 154 the joint block and
    // the rest are read directly.
    if (version == mod::kVersion156)
        if (std::string why = readExtra(b); !why.empty())
            return why;
    if (std::string why = readJoints(b, b.u16At(mod::H_JOINTS), b.u32At(mod::H_PALETTES)); !why.empty())
        return why;
    if (std::string why = readGroups(b, b.u32At(mod::H_GROUPS)); !why.empty())
        return why;
    if (std::string why = readMaterials(b, b.u32At(mod::H_TEXTURES), b.u16At(mod::H_MATERIALS)); !why.empty())
        return why;
    if (std::string why = readVertices(b, b.u32At(mod::H_INDICES)); !why.empty())
        return why;
    return readPrimitives(b, b.u16At(mod::H_PRIMITIVES));
}

std::string rModel::Parsed::readExtra(const RkBinaryView& b)
{
    // The fixed part of the block holding the three counts must fit before any count is read.
    if (!b.has(mod::kHeaderSize, mod::kExtraBlockSize))
        return "the version 156 block runs past the end of the file";
    // Counts of the 8-, 16- and 4-byte arrays; stored 4-byte, 16-byte, 8-byte.
    const u64 count8 = b.u32At(mod::kHeaderSize), count16 = b.u32At(mod::kHeaderSize + 8),
              count4 = b.u32At(mod::kHeaderSize + 16);
    // The arrays follow the fixed block back to back in their stored order. Counts of 2 four-byte,
    // 1 sixteen-byte and 3 eight-byte records put them at 0, 8 and 24 bytes past the block.
    u64 at = mod::kHeaderSize + mod::kExtraBlockSize;
    const std::pair<u64, u64> arrays[3] = {{count4, 4}, {count16, 16}, {count8, 8}};
    for (u32 i = 0; i < 3; ++i) {
        const auto [count, size] = arrays[i];
        if (!b.hasRecords(at, count, size))
            return "the version 156 arrays run past the end of the file";
        const u8* p = b.bytesAt(at, count * size);
        extra[i].assign(p, p + count * size);
        at += count * size;
    }
    return {};
}

std::string rModel::Parsed::readJoints(const RkBinaryView& b, u32 jointCount, u32 paletteCount)
{
    // A model with no joints is accepted only when it also has no palettes, since palettes name
    // joints.
    if (jointCount == 0) {
        if (paletteCount != 0)
            return n(paletteCount) + " skinning palettes in a model without joints";
        return {};
    }
    if (jointCount > mod::kMaxJoints)
        return n(jointCount) + " joints, more than " + n(mod::kMaxJoints);
    // The block holds all joint records, then all local matrices, then all inverse bind matrices,
    // then the joint-number table, then the palettes. Each part starts jointCount records or
    // matrices after the previous one.
    const u64 at = b.u32At(mod::H_JOINT_OFFSET);
    const u64 matrices = at + u64(jointCount) * mod::kJointRecordSize;
    const u64 inverse = matrices + u64(jointCount) * mod::kMatrixSize;
    const u64 table = inverse + u64(jointCount) * mod::kMatrixSize;
    const u64 palettesAt = table + mod::kJointTableSize;
    // Everything up to the palettes and every palette record must lie in the file before any joint
    // is read.
    if (!b.has(at, palettesAt - at) || !b.hasRecords(palettesAt, paletteCount, mod::kPaletteSize))
        return "the joint block (" + n(jointCount) + " joints, " + n(paletteCount) +
               " palettes) runs past the end of the file";
    joints.resize(jointCount);
    for (u32 i = 0; i < jointCount; ++i) {
        const u64 r = at + u64(i) * mod::kJointRecordSize;
        Joint& j = joints[i];
        j.no = b.u8At(r);
        j.parent = b.u8At(r + 1);
        j.symmetry = b.u8At(r + 2);
        j.length = b.f32At(r + 8);
        j.offset = vec3At(b, r + 12);
        j.local = matrixAt(b, matrices + u64(i) * mod::kMatrixSize);
        j.inverseBind = matrixAt(b, inverse + u64(i) * mod::kMatrixSize);
        // A parent must have a lower index than its child, so a walk over joints in order always
        // meets a parent before its children; kNoJoint marks a root.
        if (j.parent != mod::kNoJoint && j.parent >= i)
            return "joint " + n(i) + ": its parent " + n(j.parent) + " does not come before it";
        // A mirror joint may come before or after its joint, but it must be one of the model's
        // joints.
        if (j.symmetry != mod::kNoJoint && j.symmetry >= jointCount)
            return "joint " + n(i) + ": its mirror joint " + n(j.symmetry) + " is not one of the " + n(jointCount);
    }
    // All 256 entries are checked, so any later lookup by joint number gives an existing joint or
    // none.
    for (u32 number = 0; number < 256; ++number) {
        jointTable[number] = b.u8At(table + number);
        if (jointTable[number] != mod::kNoJoint && jointTable[number] >= jointCount)
            return "joint number " + n(number) + " names joint " + n(jointTable[number]) + " of " + n(jointCount);
    }
    palettes.resize(paletteCount);
    for (u32 i = 0; i < paletteCount; ++i) {
        const u64 r = palettesAt + u64(i) * mod::kPaletteSize;
        Palette& p = palettes[i];
        p.count = b.u32At(r);
        // The count is capped before the loop, so at most kMaxPaletteJoints joint bytes are read
        // per palette, and each must name an existing joint.
        if (p.count > mod::kMaxPaletteJoints)
            return "palette " + n(i) + " holds " + n(p.count) + " joints, more than " + n(mod::kMaxPaletteJoints);
        for (u32 k = 0; k < p.count; ++k) {
            p.joints[k] = b.u8At(r + 4 + k);
            if (p.joints[k] >= jointCount)
                return "palette " + n(i) + " names joint " + n(p.joints[k]) + " of " + n(jointCount);
        }
    }
    return {};
}

std::string rModel::Parsed::readGroups(const RkBinaryView& b, u32 groupCount)
{
    // The offset is range-checked only when there are groups, so a file without groups may hold
    // any value there.
    const u64 at = b.u32At(mod::H_GROUP_OFFSET);
    if (groupCount && !b.hasRecords(at, groupCount, mod::kGroupSize))
        return "the " + n(groupCount) + " LOD groups run past the end of the file";
    groups.resize(groupCount);
    for (u32 i = 0; i < groupCount; ++i) {
        const u64 r = at + u64(i) * mod::kGroupSize;
        groups[i].number = b.u32At(r);
        groups[i].centre = vec3At(b, r + 16);
    }
    return {};
}

std::string rModel::Parsed::readMaterials(const RkBinaryView& b, u32 textureCount, u32 materialCount)
{
    const u64 at = b.u32At(mod::H_MATERIAL_OFFSET);
    // The texture names start at the material offset, each in a fixed-size slot, and the material
    // records follow straight after the last name.
    if (!b.hasRecords(at, textureCount, mod::kTextureNameSize))
        return "the " + n(textureCount) + " texture names run past the end of the file";
    const u64 materialsAt = at + u64(textureCount) * mod::kTextureNameSize;
    if (!b.hasRecords(materialsAt, materialCount, mod::kMaterialSize))
        return "the " + n(materialCount) + " material records run past the end of the file";
    names.resize(textureCount);
    for (u32 i = 0; i < textureCount; ++i)
        if (!b.textAt(at + u64(i) * mod::kTextureNameSize, names[i], mod::kTextureNameSize - 1))
            return "texture name " + n(i) + " has no terminator within its " + n(mod::kTextureNameSize) + " bytes";
    materials.resize(materialCount);
    for (u32 i = 0; i < materialCount; ++i) {
        Material& m = materials[i];
        for (u32 w = 0; w < mod::kMaterialWords; ++w)
            m.words[w] = b.u32At(materialsAt + u64(i) * mod::kMaterialSize + w * 4);
        const u32 kind = mod::kindCode(m.words[mod::W_KIND_FORMAT]);
        m.type = mod::materialType(kind);
        // Kind codes that materialType maps to 0 are rejected.
        if (m.type == 0)
            return "material " + n(i) + ": unknown kind " + n(kind);
        m.format = u8(mod::vertexFormat(m.words[mod::W_KIND_FORMAT]));
        if (m.format >= mod::kVertexFormats)
            return "material " + n(i) + ": unknown vertex format " + n(m.format);
        for (u32 t = 0; t < Material::kTextures; ++t) {
            const u32 reference = m.words[kTextureWords[t]];
            // References count from 1, with 0 meaning none, so a reference may equal textureCount
            // but not exceed it. With 3 names, references 0 to 3 are accepted and stored as -1 to
            // 2. The -1 later makes texture() return null.
            if (reference > textureCount)
                return "material " + n(i) + ": texture reference " + n(reference) + " beyond the " + n(textureCount) +
                       " names";
            m.texture[t] = s32(reference) - 1;
        }
        // The variation and both declarations are worked out from the format and the switch word.
        // They are stored on the material and also written back into the record's words at their
        // own slots.
        m.variation = mod::variationOf(m.words[mod::W_SWITCHES]);
        m.depthDeclaration = mod::depthDeclaration(m.format);
        m.materialDeclaration = mod::materialDeclaration(m.format, mod::switchValue(m.words[mod::W_SWITCHES], 5));
        m.words[mod::W_VARIATION] = m.variation;
        m.words[mod::W_DEPTH_DECL] = m.depthDeclaration;
        m.words[mod::W_MATERIAL_DECL] = m.materialDeclaration;
    }
    return {};
}

std::string rModel::Parsed::readVertices(const RkBinaryView& b, u32 indexCount)
{
    const u64 sizeA = b.u32At(mod::H_BLOCK_A_SIZE), sizeB = b.u32At(mod::H_BLOCK_B_SIZE);
    const u64 atA = b.u32At(mod::H_BLOCK_A_OFFSET), atB = b.u32At(mod::H_BLOCK_B_OFFSET);
    const u64 atIndices = b.u32At(mod::H_INDEX_OFFSET);
    // Block A must hold stream 0 for every vertex the header counts. Block B is checked later, per
    // primitive, against the highest vertex that primitive draws.
    if (u64(vertices) * mod::kStream0Stride > sizeA)
        return n(vertices) + " vertices need " + n(u64(vertices) * mod::kStream0Stride) + " bytes of vertex block A, it has " +
               n(sizeA);
    // An empty block skips the range check, so its offset may hold any value.
    if ((sizeA && !b.has(atA, sizeA)) || (sizeB && !b.has(atB, sizeB)))
        return "a vertex block runs past the end of the file";
    if (indexCount && !b.hasRecords(atIndices, indexCount, 2))
        return "the " + n(indexCount) + " indices run past the end of the file";
    if (sizeA)
        blockA.assign(b.bytesAt(atA, sizeA), b.bytesAt(atA, sizeA) + sizeA);
    if (sizeB)
        blockB.assign(b.bytesAt(atB, sizeB), b.bytesAt(atB, sizeB) + sizeB);
    indices.resize(indexCount);
    for (u32 i = 0; i < indexCount; ++i)
        indices[i] = b.u16At(atIndices + u64(i) * 2);
    return {};
}

std::string rModel::Parsed::readPrimitives(const RkBinaryView& b, u32 primitiveCount)
{
    const u64 at = b.u32At(mod::H_PRIMITIVE_OFFSET);
    // With no primitives, the volume count after them is never read, so the model also has no
    // volumes.
    if (primitiveCount == 0)
        return {};
    if (!b.hasRecords(at, primitiveCount, mod::kPrimitiveSize) ||
        !b.has(at + u64(primitiveCount) * mod::kPrimitiveSize, 4))
        return "the " + n(primitiveCount) + " primitives run past the end of the file";
    // The volume count is the 4-byte word right after the last primitive record, and the volume
    // records follow it.
    const u64 volumesAt = at + u64(primitiveCount) * mod::kPrimitiveSize + 4;
    const u32 volumeCount = b.u32At(volumesAt - 4);
    if (!b.hasRecords(volumesAt, volumeCount, mod::kVolumeSize))
        return "the " + n(volumeCount) + " bounding volumes run past the end of the file";
    volumes.resize(volumeCount);
    for (u32 i = 0; i < volumeCount; ++i) {
        const u64 r = volumesAt + u64(i) * mod::kVolumeSize;
        Volume& v = volumes[i];
        v.joint = b.u32At(r);
        // A volume's joint is checked only when the model has joints; with none, any value is
        // kept.
        if (!joints.empty() && v.joint >= joints.size())
            return "bounding volume " + n(i) + " follows joint " + n(v.joint) + " of " + n(joints.size());
        v.centre = vec3At(b, r + 16);
        v.radius = b.f32At(r + 28);
        v.boxMin = vec3At(b, r + 32);
        v.boxMax = vec3At(b, r + 48);
        v.frame = matrixAt(b, r + 64);
        v.halfExtents = vec3At(b, r + 128);
    }
    primitives.resize(primitiveCount);
    // Volumes are handed out in order, each primitive taking the next volumeCount. Primitives with
    // 2, 0 and 3 volumes get first volumes 0, 2 and 2, and the running total may not pass the
    // file's volume count.
    u64 nextVolume = 0;
    for (u32 i = 0; i < primitiveCount; ++i) {
        const u64 r = at + u64(i) * mod::kPrimitiveSize;
        Primitive& p = primitives[i];
        p.group = b.u16At(r);
        p.material = b.u16At(r + 2);
        p.enabled = b.u8At(r + 4) != 0;
        p.lodMask = b.u8At(r + 5);
        p.flags = b.u32At(r + 8);
        p.highest = b.u16At(r + 14);
        p.firstIndex = b.u32At(r + 28);
        p.indexCount = b.u32At(r + 32);
        p.baseVertex = b.u32At(r + 36);
        p.lowest = b.u16At(r + 42);
        p.volumeCount = b.u8At(r + 44);
        p.palette = b.u8At(r + 45);
        p.firstVolume = u32(nextVolume);
        nextVolume += p.volumeCount;
        if (nextVolume > volumeCount)
            return "primitive " + n(i) + ": its bounding volumes reach past the " + n(volumeCount) + " there are";
        // Every primitive of a version 153 file gets both draw-kind flags, whatever its stored
        // flags hold. The continuation flag then survives only when this lowest is one past the
        // previous highest, as with 100 after 99.
        if (version == mod::kVersion153)
            p.flags |= mod::PF_DRAW_KIND16 | mod::PF_DRAW_KIND2;
        // A strip continues the previous one only where its vertices follow on.
        if (i == 0 || p.lowest != u32(primitives[i - 1].highest) + 1)
            p.flags &= ~mod::PF_CONTINUES;
        // checkPrimitive also fills minIndex, maxIndex and both declarations, so a primitive is
        // complete only once it passes.
        if (std::string why = checkPrimitive(i, p); !why.empty())
            return "primitive " + n(i) + ": " + why;
    }
    return {};
}

std::string rModel::Parsed::checkPrimitive(u32 index, Primitive& p) const
{
    (void)index;
    if (p.material >= materials.size())
        return "material " + n(p.material) + " of " + n(materials.size());
    const Material& m = materials[p.material];
    // Blend indices are checked only for a format with blend influences in a model that has
    // palettes. Otherwise the palette byte is neither used nor checked here.
    const bool paletted = mod::blendInfluences(m.format) && !palettes.empty();
    if (paletted && p.palette >= palettes.size())
        return "palette " + n(p.palette) + " of " + n(palettes.size());
    // Fewer than three indices fail the whole file; the primitive is not skipped.
    if (p.indexCount < 3)
        return n(p.indexCount) + " indices make no triangle";
    // The sum is taken in 64 bits, so a very large first index cannot wrap round into range.
    if (u64(p.firstIndex) + p.indexCount > indices.size())
        return "indices " + n(p.firstIndex) + " to " + n(u64(p.firstIndex) + p.indexCount - 1) + " of " +
               n(indices.size());
    // Adding baseVertex to the largest index gives the highest vertex drawn. Base 500 with a
    // largest index of 20 draws up to vertex 520, which needs at least 521 vertices.
    const auto [low, high] = std::minmax_element(indices.begin() + p.firstIndex,
                                                 indices.begin() + p.firstIndex + p.indexCount);
    p.minIndex = *low;
    p.maxIndex = *high;
    const u64 last = u64(p.baseVertex) + p.maxIndex; // the highest vertex drawn
    if (last >= vertices)
        return "vertex " + n(last) + " of " + n(vertices);
    const u32 stride1 = mod::stream1Stride(m.materialDeclaration);
    // Stream 1 is checked only when the declaration has one. Vertex 520 with a 12-byte stride
    // needs 6252 bytes of block B.
    if (stride1 && (last + 1) * stride1 > blockB.size())
        return "vertex " + n(last) + " reaches past the " + n(blockB.size()) + " bytes of vertex block B";
    if (paletted)
        if (std::string why = checkBlendIndices(p, m); !why.empty())
            return why;
    p.depthDeclaration = m.depthDeclaration;
    p.materialDeclaration = m.materialDeclaration;
    return {};
}

// Blend indices are positions in the primitive's palette: the shaders read joint matrices by them.
std::string rModel::Parsed::checkBlendIndices(const Primitive& p, const Material& m) const
{
    // The palette size bounds every blend index: a palette of 10 joints accepts bytes 0 to 9.
    const u32 joints = palettes[p.palette].count;
    const mod::VertexLayout layout = mod::vertexLayout(m.format, mod::switchValue(m.words[mod::W_SWITCHES], 5));
    for (const auto attribute : {mod::VertexLayout::BLEND_INDICES, mod::VertexLayout::BLEND_INDICES2}) {
        const mod::VertexLayout::Place& place = layout.place[attribute];
        // A negative stream means the layout has no such attribute.
        if (place.stream < 0)
            continue;
        // The attribute is read from block B for stream 1 and from block A for stream 0, each with
        // its own stride.
        const RkBinaryView block(place.stream ? blockB : blockA);
        const u32 stride = place.stream ? layout.stream1Stride : mod::kStream0Stride;
        // Every index of the run is visited, so a vertex used more than once is checked each time.
        // All four bytes of each blend-index attribute must be below the palette size.
        for (u32 i = p.firstIndex; i < p.firstIndex + p.indexCount; ++i) {
            const u64 vertex = u64(p.baseVertex) + indices[i];
            const u8* index = block.bytesAt(vertex * stride + place.offset, 4);
            // A null result means the four bytes lie past the end of the block.
            if (!index)
                return "vertex " + n(vertex) + " reaches past its vertex block";
            for (u32 k = 0; k < 4; ++k)
                if (index[k] >= joints)
                    return "vertex " + n(vertex) + " has blend index " + n(index[k]) + ", its palette " +
                           n(p.palette) + " holds " + n(joints) + " joints";
        }
    }
    return {};
}

// ---- the resource

rModel::rModel()
{
    mAttr = ATTR_NATIVE;
    // The table starts with every number mapping to none, the same state releaseAll leaves.
    std::memset(mJointTable, mod::kNoJoint, sizeof mJointTable);
}

rModel::~rModel() { releaseAll(); }

// Empties the model, keeps the reason and returns false. A model without a path also loses its
// ready state, and one with a path reports the reason on stderr.
bool rModel::fail(std::string why)
{
    releaseAll();
    if (!mPath[0])
        clearState(STATE_READY);
    mError = std::move(why);
    if (mPath[0])
        std::fprintf(stderr, "Model %s: %s\n", mPath, mError.c_str());
    return false;
}

bool rModel::load(RkStream& stream)
{
    std::vector<u8> bytes;
    std::string error;
    // The whole stream is read into memory, up to kMaxFileSize bytes, before any parsing.
    if (!rkReadWholeStream(stream, kMaxFileSize, bytes, error))
        return fail(error);
    return parse(bytes.data(), bytes.size());
}

bool rModel::loadBytes(const u8* data, u64 size)
{
    if (!parse(data, size))
        return false;
    // Loaded without the resource system: ready for units as soon as it is read.
    if (!mPath[0])
        addState(STATE_READY);
    return true;
}

bool rModel::parse(const u8* data, u64 size)
{
    // Releasing first means a successful parse holds only the new file's data.
    releaseAll();
    Parsed parsed;
    if (std::string why = parsed.read(RkBinaryView(data, size)); !why.empty())
        return fail(why);
    // The order matters. adopt fills the names and materials that resolveTextures and
    // resolveTechniques read, and the blocks, indices and declarations that makeDeviceObjects
    // uploads.
    adopt(parsed);
    resolveTextures();
    resolveTechniques();
    makeDeviceObjects();
    // The last error is cleared only on success.
    mError.clear();
    return true;
}

void rModel::adopt(Parsed& p)
{
    mVersion = p.version;
    mJoints = std::move(p.joints);
    std::memcpy(mJointTable, p.jointTable, sizeof mJointTable);
    mPalettes = std::move(p.palettes);
    mGroups = std::move(p.groups);
    mTextureNames = std::move(p.names);
    mMaterials = std::move(p.materials);
    mPrimitives = std::move(p.primitives);
    mVolumes = std::move(p.volumes);
    mBlockA = std::move(p.blockA);
    mBlockB = std::move(p.blockB);
    mIndices = std::move(p.indices);
    for (u32 i = 0; i < 3; ++i)
        mExtra[i] = std::move(p.extra[i]);
    mSphere = p.sphere;
    mBoxMin = p.boxMin;
    mBoxMax = p.boxMax;
    mLodDistance[0] = p.lod[0];
    mLodDistance[1] = p.lod[1];
    // The reported counts come from the adopted arrays, except vertices and polygons, which keep
    // the header's values.
    mJointNum = u32(mJoints.size());
    mPrimitiveNum = u32(mPrimitives.size());
    mMaterialNum = u32(mMaterials.size());
    mVertexNum = p.vertices;
    mIndexNum = u32(mIndices.size());
    mPolygonNum = p.polygons;
}

void rModel::resolveTextures()
{
    // One null slot per name, so texture() gives null for every name when there is no resource
    // system.
    mTextures.assign(mTextureNames.size(), nullptr);
    sResource* resources = sResource::sInstance;
    if (!resources)
        return;
    // A name may resolve to any of these three texture classes, and the result is kept as an
    // rTexture pointer.
    static const RkClassInfo* const kTypes[] = {&rTexture::sClassInfo, &r2Texture::sClassInfo,
                                                &rRenderTargetTexture::sClassInfo};
    for (size_t i = 0; i < mTextureNames.size(); ++i)
        mTextures[i] = static_cast<rTexture*>(
            rkFindOrLoadResource(*resources, kTypes, u32(std::size(kTypes)), mTextureNames[i].c_str()));
}

void rModel::resolveTechniques()
{
    sShader* shaders = sShader::sInstance;
    for (Material& m : mMaterials)
        m.technique = shaders ? shaders->findTechnique(m.words[mod::W_TECHNIQUE]) : -1;
}

void rModel::makeDeviceObjects()
{
    sRender* render = sRender::sInstance;
    if (!render)
        return;
    TransElementRegistry& registry = render->elements();
    // Managed buffers keep their contents through a device reset.
    const std::vector<u8>* blocks[2] = {&mBlockA, &mBlockB};
    for (u32 s = 0; s < 2; ++s) {
        // An empty block gets no buffer, and its slot stays null.
        if (blocks[s]->empty())
            continue;
        mpVertexBuffer[s] = cTrans::VertexBuffer::create(registry, u32(blocks[s]->size()), cTrans::Element::FLAG_MANAGED);
        if (void* p = mpVertexBuffer[s] ? mpVertexBuffer[s]->lock(0, 0) : nullptr) {
            std::memcpy(p, blocks[s]->data(), blocks[s]->size());
            mpVertexBuffer[s]->unlock();
        }
    }
    if (!mIndices.empty()) {
        // Indices are 16-bit, so the buffer takes two bytes per index.
        mpIndexBuffer = cTrans::IndexBuffer::create(registry, u32(mIndices.size() * 2), cTrans::Element::FLAG_MANAGED);
        if (void* p = mpIndexBuffer ? mpIndexBuffer->lock(0, 0) : nullptr) {
            std::memcpy(p, mIndices.data(), mIndices.size() * 2);
            mpIndexBuffer->unlock();
        }
    }
    // Only declarations some material uses are made, one object per declaration kind. Two
    // materials sharing a depth declaration make it once.
    bool used[mod::DECL_COUNT] = {};
    for (const Material& m : mMaterials)
        used[m.depthDeclaration] = used[m.materialDeclaration] = true;
    for (u32 d = 0; d < mod::DECL_COUNT; ++d)
        if (used[d])
            mpDeclaration[d] = cTrans::VertexDecl::create(registry, mod::declarationWords(mod::Declaration(d)),
                                                          mod::kMaxDeclarationWords);
}

rTexture* rModel::texture(s32 nameIndex) const
{
    // Negative indexes, including the -1 of an unused slot, and indexes past the names give null.
    return nameIndex >= 0 && size_t(nameIndex) < mTextures.size() ? mTextures[size_t(nameIndex)] : nullptr;
}

rTexture* rModel::materialTexture(u32 material, u32 slot) const
{
    // A material or slot out of range gives null instead of reading past the arrays.
    if (material >= mMaterials.size() || slot >= Material::kTextures)
        return nullptr;
    return texture(mMaterials[material].texture[slot]);
}

void rModel::releaseAll()
{
    // Textures go back to the resource system only while it exists; the pointers are cleared
    // either way.
    for (rTexture*& t : mTextures) {
        if (t && sResource::sInstance)
            sResource::sInstance->release(t);
        t = nullptr;
    }
    mTextures.clear();
    for (auto*& b : mpVertexBuffer) {
        if (b)
            b->release();
        b = nullptr;
    }
    if (mpIndexBuffer)
        mpIndexBuffer->release();
    mpIndexBuffer = nullptr;
    for (auto*& d : mpDeclaration) {
        if (d)
            d->release();
        d = nullptr;
    }
    mJoints.clear();
    mPalettes.clear();
    mGroups.clear();
    mTextureNames.clear();
    mMaterials.clear();
    mPrimitives.clear();
    mVolumes.clear();
    mBlockA.clear();
    mBlockB.clear();
    mIndices.clear();
    for (auto& e : mExtra)
        e.clear();
    // The joint table returns to all kNoJoint, the same as a newly constructed model.
    std::memset(mJointTable, mod::kNoJoint, sizeof mJointTable);
    mSphere = {};
    mBoxMin = mBoxMax = {};
    mLodDistance[0] = mLodDistance[1] = 0;
    mVersion = 0;
    mJointNum = mPrimitiveNum = mPolygonNum = mVertexNum = mIndexNum = mMaterialNum = 0;
}

void rModel::unload() { releaseAll(); }

void rModel::addProperties(RkPropertyList& list)
{
    cResource::addProperties(list);
    // The counts are shown read-only and never saved, since each load recomputes them from the
    // file.
    constexpr u16 kReport = RK_PA_READONLY | RK_PA_NOSAVE;
    list.add("mJointNum", RK_PT_U32, &mJointNum, this, kReport);
    list.add("mPrimitiveNum", RK_PT_U32, &mPrimitiveNum, this, kReport);
    list.add("mPolygonNum", RK_PT_U32, &mPolygonNum, this, kReport);
    list.add("mVertexNum", RK_PT_U32, &mVertexNum, this, kReport);
    list.add("mIndexNum", RK_PT_U32, &mIndexNum, this, kReport);
    list.add("mMaterialNum", RK_PT_U32, &mMaterialNum, this, kReport);
}
