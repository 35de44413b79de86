// Model files: what the writer makes reads back as the same model (joints, materials, the
// triangles of every strip, the joints every vertex follows), and damaged files fail with a
// message instead of being used.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "model/model_resource.h"
#include "tools/model_writer.h"

namespace {

// A ribbon of quads along x, each column of vertices following joint `column % joints`, so
// that 40 joints force the writer to split it over palettes.
ModelSource ribbon(u32 jointCount, u32 columns)
{
    // Joints 0 and 1 keep their index as number and the rest take 100 plus their index, so number
    // 105 lands on index 5 and number 7 names no joint; joint 0 is the root, joint 1 hangs from it
    // and every later joint hangs from joint 1, so each parent comes before its child.
    ModelSource m;
    for (u32 j = 0; j < jointCount; ++j) {
        ModelSourceJoint joint;
        joint.number = u8(j < 2 ? j : 100 + j);
        joint.parent = j == 0 ? -1 : j < 2 ? 0 : 1;
        joint.position = {f32(j) * 0.1f, 1, 0};
        m.joints.push_back(joint);
    }
    // Only joints 2 and 3 name a mirror; the test below expects every other joint to read back as
    // its own mirror.
    if (jointCount >= 4) { // one mirror pair
        m.joints[2].symmetry = 3;
        m.joints[3].symmetry = 2;
    }
    ModelSourceMaterial shaded;
    shaded.switches[0] = 4;
    shaded.textures[0] = "tex\\ribbon_BM";
    shaded.diffuse[0] = 0.25f;
    m.materials.push_back(shaded);
    // The plain material copies the shaded one but drops its only texture name, so the file holds
    // exactly one name, and its kind 8 is expected back as material type 2.
    ModelSourceMaterial plain = shaded;
    plain.textures[0].clear();
    plain.kind = 8;
    m.materials.push_back(plain);
    // Mesh 0 uses material 0 at LOD mask 1 and mesh 1 uses material 1 at mask 6, so a primitive's
    // material alone tells which mask it must carry.
    for (u32 part = 0; part < 2; ++part) {
        ModelSourceMesh mesh;
        mesh.material = part;
        mesh.lodMask = part ? 6 : 1;
        // Vertex c*2+r stands in column c, row r; x grows 0.05 per column so the column can be
        // read back from x, and y is lifted by the mesh number so the two meshes never share a
        // position.
        for (u32 c = 0; c <= columns; ++c)
            for (u32 r = 0; r < 2; ++r) {
                ModelSourceVertex v;
                v.position = {f32(c) * 0.05f, f32(r) * 0.3f + f32(part), f32(c % 3) * 0.01f};
                v.normal = {0, 0, 1};
                // The leading joint is the column modulo the joint count with weight 0.75, the
                // second the next joint with 0.25; with 40 joints column 45 follows joints 5 and
                // 6.
                v.joints[0] = u8(c % jointCount);
                v.joints[1] = u8((c + 1) % jointCount);
                v.weights[0] = 0.75f;
                v.weights[1] = 0.25f;
                mesh.vertices.push_back(v);
            }
        // Each column adds two triangles with the same winding, so 60 columns give 120 triangles
        // per mesh.
        for (u32 c = 0; c < columns; ++c) {
            const u32 a = c * 2;
            mesh.triangles.insert(mesh.triangles.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
        }
        m.meshes.push_back(mesh);
    }
    return m;
}

std::vector<u8> written(const ModelSource& m, ModelWriteStats* stats = nullptr)
{
    std::vector<u8> bytes;
    std::string error;
    // A writer failure is recorded as a test failure but the bytes are still returned, so the
    // caller goes on and fails at load.
    EXPECT_TRUE(writeModel(m, bytes, error, stats)) << error;
    return bytes;
}

using Triangle = std::array<s32, 9>; // positions in millimetres, the smallest corner first

// Corners are rounded to thousandths and rotated, not sorted, so the smallest corner leads while
// the winding is kept: a triangle wound the other way gives a different key.
Triangle triangleKey(const RkVec3& a, const RkVec3& b, const RkVec3& c)
{
    std::array<std::array<s32, 3>, 3> p;
    const RkVec3* v[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            p[size_t(i)][size_t(k)] = s32(std::lround((*v[i])[k] * 1000));
    const size_t first = size_t(std::min_element(p.begin(), p.end()) - p.begin());
    Triangle t;
    for (size_t i = 0; i < 3; ++i)
        std::copy(p[(first + i) % 3].begin(), p[(first + i) % 3].end(), t.begin() + s64(i * 3));
    return t;
}

// Format 0 positions, quantised to the model's box.
RkVec3 position(const rModel& model, u32 vertex)
{
    // The first three 16-bit words of a stream-0 record are the position; 32767 maps to boxMax, 0
    // to the middle of the box and -32767 to boxMin, with -32768 held at -1 too.
    const u8* v = &model.vertexBlock(0)[size_t(vertex) * mod::kStream0Stride];
    RkVec3 p;
    for (int k = 0; k < 3; ++k) {
        s16 n;
        std::memcpy(&n, v + 2 * k, 2);
        const f32 unit = std::max(f32(n) / 32767.0f, -1.0f);
        p[k] = model.boxMin()[k] + (unit + 1) * 0.5f * (model.boxMax()[k] - model.boxMin()[k]);
    }
    return p;
}

TEST(ModelResource, WrittenModelReadsBackWithItsTrianglesJointsAndPalettes)
{
    // Forty joints exceed the 32 a palette can hold, so the writer must use at least two palettes,
    // as checked below.
    const ModelSource source = ribbon(40, 60);
    ModelWriteStats stats;
    const std::vector<u8> bytes = written(source, &stats);
    rModel model;
    ASSERT_TRUE(model.loadBytes(bytes.data(), bytes.size())) << model.lastError();

    ASSERT_EQ(model.joints().size(), 40u);
    EXPECT_EQ(model.joints()[1].parent, 0);
    EXPECT_EQ(model.joints()[0].parent, mod::kNoJoint);
    EXPECT_EQ(model.joints()[2].symmetry, 3);
    EXPECT_EQ(model.joints()[5].symmetry, 5); // centre joints mirror onto themselves
    EXPECT_EQ(model.jointIndex(105), 5);
    EXPECT_EQ(model.jointIndex(7), mod::kNoJoint);
    ASSERT_EQ(model.materials().size(), 2u);
    ASSERT_EQ(model.textureNames().size(), 1u);
    EXPECT_EQ(model.textureNames()[0], "tex\\ribbon_BM");
    EXPECT_EQ(model.materials()[0].texture[mod::TEX_BASE], 0);
    EXPECT_EQ(model.materials()[1].texture[mod::TEX_BASE], -1);
    EXPECT_EQ(model.materials()[1].type, 2); // cut-out
    EXPECT_GE(model.palettes().size(), 2u);
    for (const rModel::Palette& p : model.palettes())
        EXPECT_LE(p.count, mod::kMaxPaletteJoints);

    // Every source triangle comes back from the strips once, wound the same way, drawn at the
    // LOD levels of its mesh, its vertices led by the same joint.
    std::multiset<Triangle> expected[2], found[2];
    for (u32 part = 0; part < 2; ++part) {
        const ModelSourceMesh& mesh = source.meshes[part];
        for (size_t t = 0; t < mesh.triangles.size(); t += 3)
            expected[part].insert(triangleKey(mesh.vertices[mesh.triangles[t]].position,
                                              mesh.vertices[mesh.triangles[t + 1]].position,
                                              mesh.vertices[mesh.triangles[t + 2]].position));
    }
    std::map<Triangle, u8> leadOf;
    for (const rModel::Primitive& p : model.primitives()) {
        ASSERT_LT(p.material, 2u);
        EXPECT_EQ(p.lodMask, p.material ? 6 : 1);
        const rModel::Palette& palette = model.palettes()[p.palette];
        // Every window of three strip indices is a triangle; windows with a repeated vertex join
        // strips and are skipped, and odd windows have two corners swapped to undo the strip's
        // alternating winding.
        for (u32 i = 0; i + 2 < p.indexCount; ++i) {
            u32 v[3];
            for (u32 k = 0; k < 3; ++k)
                v[k] = p.baseVertex + model.indices()[p.firstIndex + i + k];
            if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2])
                continue;
            if (i & 1)
                std::swap(v[1], v[2]);
            found[p.material].insert(triangleKey(position(model, v[0]), position(model, v[1]), position(model, v[2])));
            for (u32 k : v) {
                // Eight bytes into the record lie the blend indices, and four bytes further the
                // weights; 0.75 of 255 is 191.25, hence 191 within one.
                const u8* blend = &model.vertexBlock(0)[size_t(k) * mod::kStream0Stride + 8];
                ASSERT_LT(blend[0], palette.count);
                const u8 joint = palette.joints[blend[0]];
                const u8 weight = blend[4];
                EXPECT_NEAR(weight, 191, 1); // 0.75
                // The column the vertex stands in tells its joint.
                const u32 column = u32(std::lround(position(model, k).x / 0.05f));
                EXPECT_EQ(joint, column % 40);
            }
        }
    }
    // Multisets make a triangle drawn twice, or lost, break the equality.
    EXPECT_EQ(found[0], expected[0]);
    EXPECT_EQ(found[1], expected[1]);
    EXPECT_EQ(stats.triangles[0], 120u);
    EXPECT_EQ(stats.triangles[1], 120u);
}

TEST(ModelResource, WriterStripsCoverTheTrianglesOnce)
{
    // A fan, a strip-friendly grid and lone triangles.
    const std::vector<u32> triangles = {0, 1, 2, 0, 2, 3, 0, 3, 4, 5, 6, 7, 8, 9, 10, 2, 1, 11};
    // Twelve is the vertex count; the list mixes a three-triangle fan, two lone triangles and
    // 2-1-11, which shares edge 1-2 with the first triangle in the opposite direction.
    const std::vector<u32> strip = modelStrip(triangles, 12);
    ASSERT_GE(strip.size(), 3u);
    EXPECT_EQ(strip.size() % 2, 0u);
    EXPECT_EQ(strip[0], strip[1]); // leads with two copies so strips can be joined
    std::multiset<std::array<u32, 3>> want, got;
    auto key = [](u32 a, u32 b, u32 c) {
        std::array<u32, 3> t{a, b, c};
        // Rotating rather than sorting keeps the winding, so a strip that flips a triangle fails
        // the comparison.
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        return t;
    };
    for (size_t t = 0; t < triangles.size(); t += 3)
        want.insert(key(triangles[t], triangles[t + 1], triangles[t + 2]));
    for (size_t i = 0; i + 2 < strip.size(); ++i) {
        u32 a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (a == b || b == c || a == c)
            continue;
        if (i & 1)
            std::swap(b, c);
        got.insert(key(a, b, c));
    }
    EXPECT_EQ(got, want);
}

// Offsets of a written file's blocks, for damaging them.
u32 headerU32(const std::vector<u8>& b, u32 at)
{
    // Values are copied in the machine's own byte order, both when read and when written back.
    u32 v;
    std::memcpy(&v, &b[at], 4);
    return v;
}
void putU32(std::vector<u8>& b, size_t at, u32 v) { std::memcpy(&b[at], &v, 4); }
void putU16(std::vector<u8>& b, size_t at, u16 v) { std::memcpy(&b[at], &v, 2); }

TEST(ModelResource, DamagedFilesFailWithAMessage)
{
    const std::vector<u8> good = written(ribbon(40, 12));
    {
        rModel model;
        ASSERT_TRUE(model.loadBytes(good.data(), good.size())) << model.lastError();
    }
    const u32 joints = 40;
    const u32 jointAt = headerU32(good, mod::H_JOINT_OFFSET);
    // The palette block follows one joint record and two matrices per joint, then the joint number
    // table.
    const u32 paletteAt = jointAt + joints * (mod::kJointRecordSize + 2 * mod::kMatrixSize) + mod::kJointTableSize;
    const u32 textureAt = headerU32(good, mod::H_MATERIAL_OFFSET);
    const u32 materialAt = textureAt + headerU32(good, mod::H_TEXTURES) * mod::kTextureNameSize;
    const u32 primitiveAt = headerU32(good, mod::H_PRIMITIVE_OFFSET);
    // Only the low 16 bits of that header word are the primitive count, the same half the damage
    // case overwrites with 60000.
    const u32 primitives = headerU32(good, mod::H_PRIMITIVES) & 0xFFFF;
    // The count of bounding volumes sits right after the last primitive record.
    const u32 volumeCountAt = primitiveAt + primitives * mod::kPrimitiveSize;
    const u32 indexAt = headerU32(good, mod::H_INDEX_OFFSET);
    const u32 vertexAt = headerU32(good, mod::H_BLOCK_A_OFFSET);

    struct Case {
        const char* what;
        std::function<void(std::vector<u8>&)> damage;
        const char* message;
    };
    // Each case changes one field of a good file and names a piece of the message the load must
    // give; joint bytes 1 and 2 are the parent and mirror, since a record starts with number,
    // parent, mirror.
    const Case cases[] = {
        {"not a model", [](std::vector<u8>& b) { b[0] = 'X'; }, "not a model file"},
        {"unknown version", [](std::vector<u8>& b) { putU16(b, mod::H_VERSION, 155); }, "version 155"},
        {"cut short", [](std::vector<u8>& b) { b.resize(b.size() / 2); }, "past the end"},
        {"header only", [](std::vector<u8>& b) { b.resize(mod::kHeaderSize - 1); }, "not a model file"},
        {"parent after the joint", [&](std::vector<u8>& b) { b[jointAt + 5 * mod::kJointRecordSize + 1] = 7; },
         "joint 5: its parent 7 does not come before it"},
        {"mirror out of range", [&](std::vector<u8>& b) { b[jointAt + 2 * mod::kJointRecordSize + 2] = 200; },
         "its mirror joint 200"},
        {"too many joints for the file", [](std::vector<u8>& b) { putU16(b, mod::H_JOINTS, 250); }, "joint block"},
        {"palette over 32 joints", [&](std::vector<u8>& b) { putU32(b, paletteAt, 33); }, "more than 32"},
        {"palette naming a missing joint", [&](std::vector<u8>& b) { b[paletteAt + 4] = 45; }, "names joint 45"},
        {"texture name without terminator",
         [&](std::vector<u8>& b) { std::memset(&b[textureAt], 'a', mod::kTextureNameSize); }, "no terminator"},
        {"texture reference out of range",
         [&](std::vector<u8>& b) { putU32(b, materialAt + 4 * mod::W_TEXTURES, 5); }, "texture reference 5"},
        {"unknown material kind", [&](std::vector<u8>& b) { putU32(b, materialAt, mod::kindWord(3, 0)); },
         "unknown kind 3"},
        {"material index out of range", [&](std::vector<u8>& b) { putU16(b, primitiveAt + 2, 9); }, "material 9 of 2"},
        {"palette index out of range", [&](std::vector<u8>& b) { b[primitiveAt + 45] = 60; }, "palette 60 of"},
        {"primitive count beyond the file", [](std::vector<u8>& b) { putU16(b, mod::H_PRIMITIVES, 60000); },
         "primitives run past the end"},
        {"volume count beyond the file", [&](std::vector<u8>& b) { putU32(b, volumeCountAt, 0x10000000); },
         "bounding volumes run past the end"},
        {"index past the vertices", [&](std::vector<u8>& b) { putU16(b, indexAt + 4, 0xFFF0); }, "vertex"},
        {"blend index beyond the palette", [&](std::vector<u8>& b) { b[vertexAt + 8] = 40; },
         "blend index 40"},
        {"too few indices", [&](std::vector<u8>& b) { putU32(b, primitiveAt + 32, 2); }, "primitive 0"},
        {"indices beyond the index block", [&](std::vector<u8>& b) { putU32(b, primitiveAt + 28, 0x7FFFFFF0); },
         "primitive 0"},
    };
    // Each case damages a fresh copy of the good file, and a fresh model must then fail, explain
    // why, and keep no primitives at all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<u8> bad = good;
        c.damage(bad);
        rModel model;
        EXPECT_FALSE(model.loadBytes(bad.data(), bad.size()));
        EXPECT_NE(model.lastError().find(c.message), std::string::npos) << model.lastError();
        EXPECT_TRUE(model.primitives().empty());
    }
}

TEST(ModelResource, WriterRefusesModelsTheFormatCannotHold)
{
    struct Case {
        const char* what;
        std::function<void(ModelSource&)> change;
    };
    // Each change makes a model the writer must refuse with a message, rather than write a file
    // the reader would reject or misread.
    const Case cases[] = {
        {"parent after the joint", [](ModelSource& m) { m.joints[1].parent = 2; }},
        {"joint number twice", [](ModelSource& m) { m.joints[3].number = m.joints[2].number; }},
        {"material out of range", [](ModelSource& m) { m.meshes[0].material = 5; }},
        {"joint index out of range", [](ModelSource& m) { m.meshes[0].vertices[0].joints[0] = 90; }},
        {"vertex format beyond 5", [](ModelSource& m) { m.materials[0].format = 6; }},
        {"texture name too long", [](ModelSource& m) { m.materials[0].textures[1] = std::string(64, 'n'); }},
        {"triangle past the vertices", [](ModelSource& m) { m.meshes[1].triangles[4] = 5000; }},
        {"more palettes than a primitive can name", [](ModelSource& m) { m.meshes.resize(300, m.meshes[0]); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A small ribbon of 8 joints and 4 columns is enough, since every change below breaks a
        // single rule.
        ModelSource m = ribbon(8, 4);
        c.change(m);
        std::vector<u8> bytes;
        std::string error;
        EXPECT_FALSE(writeModel(m, bytes, error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
