#pragma once
// A skinned or rigid model ready for the device ("MOD" files, model/model_format.h): joints with
// their bind matrices and numbers, skinning palettes, LOD groups, material records with their
// techniques and textures, primitives (triangle strips drawn with one material) with their
// bounding volumes, and the vertex and index data, which loading also turns into device buffers
// when a render system is there.
//
// A file is checked whole before anything is kept: a count, offset or index that does not fit
// the file or the table it names, a joint whose parent does not come before it, a palette of
// more than 32 joints, a primitive whose indices reach past the vertices or that holds fewer
// than three, a vertex whose blend index lies outside its primitive's palette, a texture name
// without its terminator, an unknown material kind or vertex format:
// each fails the load with a message saying what is wrong (lastError(), and standard error for
// resource-system loads). A texture name that finds no texture leaves its references empty
// (materials then draw with the system texture that stands in for it).
#include <string>
#include <vector>

#include "foundation/math_matrix.h"
#include "model/model_format.h"
#include "model/model_vertex_formats.h"
#include "render/commands/trans.h"
#include "resource/resource.h"

class rTexture;

class rModel : public cResource {
    RK_CLASS(rModel)

public:
    struct Joint {
        u8 no = 0;
        u8 parent = mod::kNoJoint;
        u8 symmetry = mod::kNoJoint;
        f32 length = 0;
        RkVec3 offset;
        RkMatrix44 local;
        RkMatrix44 inverseBind;
    };
    struct Palette {
        u32 count = 0;
        u8 joints[mod::kMaxPaletteJoints] = {};
    };
    struct Group {
        u32 number = 0;
        RkVec3 centre;
    };
    struct Material {
        u32 words[mod::kMaterialWords] = {};
        u8 type = 1;          // the material type of the kind code
        u8 format = 0;        // vertex format
        s32 technique = -1;   // the shader system's technique slot
        u32 variation = 0;
        mod::Declaration depthDeclaration = mod::DECL_F0;
        mod::Declaration materialDeclaration = mod::DECL_F0;
        // Words 6-14 in order, then the light-blend, shadow-blend, height and gloss maps.
        static constexpr u32 kTextures = mod::TEX_SLOTS + 4;
        s32 texture[kTextures] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}; // index into the names
    };
    struct Volume {
        u32 joint = 0;
        RkVec3 centre;
        f32 radius = 0;
        RkVec3 boxMin, boxMax;
        RkMatrix44 frame;
        RkVec3 halfExtents;
    };
    struct Primitive {
        u16 group = 0;
        u16 material = 0;
        bool enabled = true;
        u8 lodMask = mod::LOD_ALL;
        u32 flags = 0;
        u16 lowest = 0, highest = 0;  // as the file gives them
        u32 firstIndex = 0, indexCount = 0;
        u32 baseVertex = 0;
        u8 depthDeclaration = 0, materialDeclaration = 0;
        u8 volumeCount = 0;
        u8 palette = 0;
        u32 firstVolume = 0;          // the first of its run of volumes
        u16 minIndex = 0, maxIndex = 0; // the indices it really uses
        bool continues() const { return flags & mod::PF_CONTINUES; }
    };

    rModel();
    ~rModel() override;
    const char* getExtension() const override { return "mod"; }
    bool load(RkStream& stream) override;
    void unload() override;
    void addProperties(RkPropertyList& list) override;

    // Reads a whole file held in memory, as load() does; a model read this way outside the
    // resource system is ready at once.
    bool loadBytes(const u8* data, u64 size);

    u16 version() const { return mVersion; }
    const std::vector<Joint>& joints() const { return mJoints; }
    // The joint index of a joint number, or 255.
    u8 jointIndex(u32 number) const { return number < 256 ? mJointTable[number] : mod::kNoJoint; }
    const u8 (&jointTable() const)[256] { return mJointTable; }
    const std::vector<Palette>& palettes() const { return mPalettes; }
    const std::vector<Group>& groups() const { return mGroups; }
    const std::vector<std::string>& textureNames() const { return mTextureNames; }
    const std::vector<Material>& materials() const { return mMaterials; }
    const std::vector<Primitive>& primitives() const { return mPrimitives; }
    const std::vector<Volume>& volumes() const { return mVolumes; }
    // The texture of a name (null when it found none).
    rTexture* texture(s32 nameIndex) const;
    rTexture* materialTexture(u32 material, u32 slot) const;
    bool skinned() const { return !mJoints.empty(); }

    u32 vertexCount() const { return mVertexNum; }
    u32 indexCount() const { return mIndexNum; }
    u32 polygonCount() const { return mPolygonNum; }
    const std::vector<u8>& vertexBlock(u32 stream) const { return stream ? mBlockB : mBlockA; }
    const std::vector<u16>& indices() const { return mIndices; }
    // Version 156: the three arrays after the header (4-, 16- and 8-byte entries), as read.
    const std::vector<u8>& extraArray(u32 which) const { return mExtra[which < 3 ? which : 0]; }

    const RkVec4& sphere() const { return mSphere; }
    const RkVec3& boxMin() const { return mBoxMin; }
    const RkVec3& boxMax() const { return mBoxMax; }
    s32 lodDistance(u32 which) const { return mLodDistance[which & 1]; }

    // Device objects; null without a render system (or when it refused them).
    cTrans::VertexBuffer* vertexBuffer(u32 stream) const { return mpVertexBuffer[stream & 1]; }
    cTrans::IndexBuffer* indexBuffer() const { return mpIndexBuffer; }
    cTrans::VertexDecl* declaration(u32 number) const
    {
        return number < mod::DECL_COUNT ? mpDeclaration[number] : nullptr;
    }

    const std::string& lastError() const { return mError; }

    // Reported members.
    u32 mJointNum = 0, mPrimitiveNum = 0, mPolygonNum = 0, mVertexNum = 0, mIndexNum = 0, mMaterialNum = 0;

private:
    struct Parsed;
    bool parse(const u8* data, u64 size);
    bool fail(std::string why);
    void adopt(Parsed& parsed);
    void resolveTextures();
    void resolveTechniques();
    void makeDeviceObjects();
    void releaseAll();

    u16 mVersion = 0;
    std::vector<Joint> mJoints;
    u8 mJointTable[256];
    std::vector<Palette> mPalettes;
    std::vector<Group> mGroups;
    std::vector<std::string> mTextureNames;
    std::vector<rTexture*> mTextures; // one counted reference per name that found a texture
    std::vector<Material> mMaterials;
    std::vector<Primitive> mPrimitives;
    std::vector<Volume> mVolumes;
    std::vector<u8> mBlockA, mBlockB;
    std::vector<u16> mIndices;
    std::vector<u8> mExtra[3];
    RkVec4 mSphere;
    RkVec3 mBoxMin, mBoxMax;
    s32 mLodDistance[2] = {};

    cTrans::VertexBuffer* mpVertexBuffer[2] = {};
    cTrans::IndexBuffer* mpIndexBuffer = nullptr;
    cTrans::VertexDecl* mpDeclaration[mod::DECL_COUNT] = {};
    std::string mError;
};
