#pragma once
// The model unit: shows an rModel where the unit stands. It owns the model's joints (their pose
// and world matrices), one editable standard material per material record, the model's blocks
// in the joint matrix pool, and draws the model's primitives into every recorder whose scene it
// takes part in:
//   scene kind 1      a depth pre-pass (tLwMaterialZPass) of the opaque primitives when the
//                     model is within mZPrepassDist, then the material drawing
//   scene kinds 2, 16 the material drawing of the primitives flagged for that kind
//   scene kinds 4, 8, 128, 32  depth drawing for shadows (tLwMaterialZPass, or
//                     tLwMaterialShadowCaster for 8 and 128) and velocity (tLwMaterialVelocity,
//                     skinned models only), with each format's depth declaration
// Before drawing: the model's box quantisation, world and previous world matrices, stream-out
// box and the lights the light system chooses for its world sphere. Culling by mVFCullLevel
// (0 none, 1 the model's sphere and box, 2 also each primitive's volumes, 3 also their oriented
// boxes); skinned models test their volumes as spheres that follow their joints (cull word
// bit 8, set by setModel), rigid ones as boxes. LOD levels and depth priorities from the depth
// of the model's sphere centre (or each LOD group's centre for rigid models), in the camera's
// depth units.
//
// Motion playback and joint solvers build on this class: they pose the joints (mQuat, mScale,
// mTrans) before updateLocalMatrix and updateWorldMatrix run.
#include <array>
#include <memory>
#include <vector>

#include "foundation/math_hermite_curve.h"
#include "model/model_resource.h"
#include "render/shaders/joint_matrix_pool.h"
#include "foundation/string.h"
#include "scene/coord_unit.h"
#include "scene/unit_handle.h"

class cMaterialStandard;
class cTrans;
struct TransCamera;
class MotionPlayer;
class rMotionList;
struct ModelDrawFrame;
class ModelMaterialPass;

class uModel : public uCoord {
    RK_CLASS(uModel)

public:
    // A motion slot (model/motion_slot.h).
    class Motion;

    // A joint held to a joint of another unit: after the pose, its world matrix moves toward the
    // target's (position and rotation; its own scale stays) by mWeight, and its children follow.
    // The target's matrix is the one it had when this unit updated (a target updated later in
    // the frame is followed a frame late; parents update before their children).
    class Constraint : public RkObject {
        RK_CLASS(uModel::Constraint)

    public:
        void addProperties(RkPropertyList& list) override;
        // The target while it lives, else null (the joint then keeps its pose).
        uCoord* target() const;
        void setTarget(uCoord* unit) { mTarget = cUnitHandle(unit); }

        s32 mTargetJoint = -1; // the target's joint number; negative: its own world matrix
        f32 mWeight = 1;       // 0 the pose, 1 the target

    private:
        cUnitHandle mTarget;
    };

    // A named set of the unit's materials edited together: a factor set on the group goes to
    // every material it names at the next move, and again whenever the model's materials are
    // rebuilt; factors never set leave the materials' own. Indexes past the model's materials
    // are skipped.
    class MaterialGroup : public RkObject {
        RK_CLASS(uModel::MaterialGroup)

    public:
        enum : u32 { SET_BASE_MAP_FACTOR = 1, SET_DIFFUSE_FACTOR = 2, SET_SPECULAR_FACTOR = 4 };

        void addProperties(RkPropertyList& list) override;
        void setBaseMapFactor(const RkVec4& factor);
        void setDiffuseFactor(const RkVec3& factor);
        void setSpecularFactor(f32 factor);
        const RkVec4& baseMapFactor() const { return mBaseMapFactor; }
        const RkVec3& diffuseFactor() const { return mDiffuseFactor; }
        f32 specularFactor() const { return mSpecularFactor; }
        // Copies the factors set on the group into the materials it names.
        void applyTo(const std::vector<cMaterialStandard*>& materials) const;

        RkString mName;
        std::vector<u32> mMaterialNo;
        bool mChanged = true; // applied at the next move

    private:
        RkVec4 mBaseMapFactor{1, 1, 1, 1};
        RkVec3 mDiffuseFactor{1, 1, 1};
        f32 mSpecularFactor = 1;
        u32 mSet = 0; // SET_* bits
    };

    // A joint of the model as the unit poses it.
    class Joint : public RkObject {
        RK_CLASS(uModel::Joint)

    public:
        void addProperties(RkPropertyList& list) override;
        // The local matrix of the pose: scale, then rotation, then translation.
        RkMatrix44 poseMatrix() const;

        u32 mAttr = 0;
        u8 mParent = mod::kNoJoint;
        u8 mNo = 0;
        u8 mSymmetry = mod::kNoJoint;
        u8 mType = 0; // solver kind; 0 runs none
        f32 mLength = 0;
        RkVec3 mOffset;
        RkQuat mQuat;
        RkVec3 mScale{1, 1, 1};
        RkVec3 mTrans;
        RkMatrix44 mLocal;
        RkMatrix44 mWorld;
        Constraint* mpConstraint = nullptr; // owned by the unit (constrainJoint)
    };

    // How the unit draws.
    class RenderInfo : public RkObject {
        RK_CLASS(uModel::RenderInfo)

    public:
        void addProperties(RkPropertyList& list) override;

        u32 mRenderMode = 0;
        f32 mZPrepassDist = 2000; // depth pre-pass within this depth
        f32 mMotionBlurDist = 2000;
        f32 mMotionBlurLimite = 0;
        f32 mTransparency = 1;    // below 1 every material draws faded
        s32 mPriorityBias = 0;
        s32 mLOD = -1;            // 0 or more: that level for the whole model
        bool mSOEnable = true;    // stream-out box parameters
        u32 mVFCullLevel = 3;     // bits 0-7 the level; bit 8 or 9: volumes as spheres
        RkVec4 mUVOffset;
        RkVec4 mUVScroll;         // added to the offset every frame
    };

    uModel();
    ~uModel() override;

    // Takes a reference on `model` and builds the joints, the materials and the joint pool
    // blocks for it (releasing those of the old model); null leaves the unit without a model.
    virtual void setModel(rModel* model);
    rModel* model() const { return mpModel; }

    void move() override;
    void updateLocalMatrix() override;
    void updateWorldMatrix() override;
    // The world matrix of the joint with this number; the unit's own for a number the model lacks.
    const RkMatrix44& getJointMatrix(s32 number) const override;
    void draw(cDrawContext& context) override;
    bool getSphere(f32 (&sphere)[4]) const override;
    void addProperties(RkPropertyList& list) override;

    std::vector<Joint>& joints() { return mJoint; }
    const std::vector<Joint>& joints() const { return mJoint; }
    u32 materialCount() const { return u32(mpMaterial.size()); }
    cMaterialStandard* material(u32 index) const { return index < mpMaterial.size() ? mpMaterial[index] : nullptr; }
    // The skinning matrix of a joint: its inverse bind matrix times its world matrix.
    RkMatrix44 skinningMatrix(u32 joint) const;
    // The world bounds of the model this frame (its file's bounds moved by the world matrix).
    const RkVec4& worldSphere() const { return mWorldSphere; }
    const RkVec3& worldBoxMin() const { return mWorldBoxMin; }
    const RkVec3& worldBoxMax() const { return mWorldBoxMax; }
    JointMatrixPool::Handle paletteBlock(u32 palette) const
    {
        return palette < mPaletteBlock.size() ? mPaletteBlock[palette] : JointMatrixPool::kNone;
    }
    u32 velocityCountdown() const { return mVelocityCountdown; }

    // The constraint of a joint (an index into joints()), made on the first ask; null for an
    // index past the joints. Constraints go with the joints when the model changes.
    Constraint* constrainJoint(u32 joint);
    void releaseConstraint(u32 joint);
    // A new material group, applied at the next move.
    MaterialGroup& addMaterialGroup(const char* name, std::vector<u32> materials);

    // Motions (model/motion_player.h). The unit plays motions from up to 16 lists through
    // mBlendNum slots; a motion number is list x 256 + index.
    void setMotionList(u32 index, rMotionList* list);
    rMotionList* motionList(u32 index) const;
    // Starts a motion in a slot (a negative number empties it); false when no list holds it or
    // the model is not there yet.
    bool playMotion(u32 slot, s16 number);
    // Fades a slot's motion out over `frames` frames.
    void stopMotion(u32 slot, f32 frames);
    void setBlendNum(u32 count);
    u32 blendNum() const;
    // Null when `slot` is not below blendNum().
    Motion* motionSlot(u32 slot) const;

    // Parts display: one bit per parts group (groups 32 and up are always shown).
    void allPartsOn() { mPartsDisp = ~0u; }
    void allPartsOff() { mPartsDisp = 0; }
    bool partShown(u32 group) const { return group >= 32 || (mPartsDisp >> group & 1); }
    // Colour factors applied to every material.
    void setBaseMapFactor(const RkVec3& factor);
    void setDiffuseFactor(const RkVec3& factor);
    void setLightMapBlendRate(f32 rate);

    // Published members.
    u32 mPartsDisp = ~0u;
    u32 mLightGroup = ~0u;
    f32 mLightMapScale = 1;
    RkVec3 mBaseMapFactor{1, 1, 1};
    RkVec3 mDiffuseFactor{1, 1, 1};
    f32 mLightMapBlendRate = 0;
    u32 mShadowCastGroup = ~0u;
    u32 mShadowRecvGroup = ~0u;
    f32 mLightMapLightMask_ = 0;
    f32 mEnvMapLightMask = 0;
    f32 mShadowMapShadowMask = 0;
    RkVec4 mAmbientColorScale{1, 1, 1, 1};
    bool mUpdateNormal = false;
    u32 mDebugFlags = 0;
    RenderInfo mRenderInfo;

    // Pose adjustment. The waist (the root joints) sinks by mWaistAdjust, which moves toward
    // mWaistAdjustCurve(tilt of the base plane) x mWaistAdjustFactor - mWaistOffset by at most
    // mWaistAdjustSpeed a frame; the leg solvers keep the ankles mHeelHeight above mBasePlane
    // (world space: normal and distance, the points p with normal . p = distance) when
    // mAnkleAdjust is set and lay the feet along it when mFootAdjust is.
    f32 mWaistOffset = 0;
    RkHermiteCurve mWaistAdjustCurve = RkHermiteCurve::identity();
    f32 mWaistAdjustFactor = 0;
    f32 mWaistAdjustSpeed = 0;
    f32 mWaistAdjust = 0;
    f32 mHeelHeight = 0;
    bool mAnkleAdjust = true;
    bool mFootAdjust = false;
    RkVec4 mBasePlane{0, 1, 0, 0};
    f32 mRotInverseWeight = 0;

    std::vector<MaterialGroup> mMaterialGroup;
    // Shape (morph target) weights. A placeholder: no model file carries morph data yet, so
    // nothing reads them.
    static constexpr u32 kShapes = 16;
    std::array<f32, kShapes> mShape{};

protected:
    // The world bounds from the model's file bounds and the world matrix; called by
    // updateWorldMatrix (a posed model may widen them).
    virtual void updateBounds();
    // Variants' hook: the user clip plane every primitive draws with under this camera, in clip
    // space; false for none.
    virtual bool clipPlane(const TransCamera& camera, f32 (&plane)[4]) const;
    // Variants' hook for the material drawing of a recorder (scene kinds 1, 2 and 16): the usual
    // drawing is pass.drawMaterials(); a variant draws before or after it, or instead of it.
    virtual void drawMaterials(ModelMaterialPass& pass);

private:
    friend struct ModelDrawFrame;
    void releaseModel();
    // Joints, materials and palette blocks, once the model has loaded.
    void build();
    void buildJoints();
    void buildMaterials();
    void reservePalettes();
    // Writes the palette's skinning matrices when this is the frame's first ask, then binds them.
    void bindPalette(cTrans& trans, u32 palette);
    void applyRenderInfo();
    // Advances the motion slots and moves the unit by their root movement.
    void moveMotion();
    void addMotionProperties(RkPropertyList& list);
    void addMaterialGroupProperties(RkPropertyList& list);
    // Moves mWaistAdjust toward its target by one step.
    void moveWaistAdjust();
    // Sinks the waist and runs the joint solvers (in the unit's space, so after the unit's
    // world matrix is known) into every joint's local matrix.
    void adjustPose();
    // Material groups go to their materials: those whose values changed, or all of them.
    void applyMaterialGroups(bool all);
    // A constrained joint moves toward its target (in updateWorldMatrix).
    void applyConstraint(Joint& joint) const;

    rModel* mpModel = nullptr;
    std::unique_ptr<MotionPlayer> mpMotionPlayer;
    std::vector<Joint> mJoint;   // the pose the motions make
    std::vector<Joint> mPosed;   // that pose after the waist adjustment and the solvers
    std::vector<RkVec3> mJointOrigin; // where the joints stood in the unit's space last
    std::vector<cMaterialStandard*> mpMaterial;
    std::vector<std::unique_ptr<Constraint>> mConstraints; // those the joints point at
    std::vector<JointMatrixPool::Handle> mPaletteBlock;
    RkMatrix44 mPrevWorld;
    RkVec4 mWorldSphere;
    RkVec3 mWorldBoxMin, mWorldBoxMax;
    u32 mVelocityCountdown = 0;
    bool mPaletteWritten = false; // this frame
    bool mBuilt = false;          // joints, materials and palettes made for mpModel
    f32 mUVTime = 0;
};
