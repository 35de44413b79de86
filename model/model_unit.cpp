/*
 * Keeps a unit's copy of a model's joints, materials and joint-pool blocks, built lazily once the
 * model resource is ready and torn down by releaseModel when the model changes or the unit dies.
 * Each move builds if needed, advances UV time, pushes render info and material groups into the
 * materials, and runs the motion. updateLocalMatrix then poses the joints through the motion
 * player. updateWorldMatrix chains the joint matrices parent-first, applies constraints and
 * refreshes the world bounds. addProperties publishes the editable state, routing factor edits
 * through setters that copy them into every material.
 */
#include "model/model_unit.h"

#include <algorithm>

#include "foundation/property.h"
#include "model/model_culling.h"
#include "model/model_material_setup.h"
#include "model/motion_player.h"
#include "render/materials/material_standard.h"
#include "render/shader_system.h"
#include "resource/resource_property.h"
#include "resource/resource_system.h"

RK_REGISTER_CLASS(uModel, uCoord)
RK_REGISTER_CLASS(uModel::Joint, RkObject)
RK_REGISTER_CLASS(uModel::RenderInfo, RkObject)

namespace {

// Skinned models' volumes follow their joints, so they are tested as spheres.
constexpr u32 kCullVolumesAsSpheres = 1u << 8;

// Casts a property callback's object back to the unit; the callbacks below are registered only on
// uModel objects.
uModel* self(RkObject* o) { return static_cast<uModel*>(o); }

} // namespace

// ---- joints

RkMatrix44 uModel::Joint::poseMatrix() const
{
    // Rows are basis vectors in row-vector order, so scaling row r scales that axis: a scale of
    // (2,1,1) doubles only the x row.
    RkMatrix44 m = rkQuatToMatrix(mQuat);
    for (int r = 0; r < 3; ++r)
        m.setRow(r, m.row(r) * mScale[r]);
    m.setRow(3, RkVec4(mTrans, 1.0f));
    return m;
}

void uModel::Joint::addProperties(RkPropertyList& list)
{
    list.addGroup("State");
    list.add("mAttr", RK_PT_U32, &mAttr, this);
    // These come from the model file through buildJoints, so they are read-only.
    list.add("mParent", RK_PT_U8, &mParent, this, RK_PA_READONLY);
    list.add("mNo", RK_PT_U8, &mNo, this, RK_PA_READONLY);
    list.add("mSymmetry", RK_PT_U8, &mSymmetry, this, RK_PA_READONLY);
    list.add("mType", RK_PT_U8, &mType, this);
    list.add("mLength", RK_PT_F32, &mLength, this);
    list.add("mOffset", RK_PT_VECTOR3, &mOffset, this);
    list.addGroupEnd();
    list.addGroup("Coord");
    // Recomputed on every updateWorldMatrix, so it is neither editable nor saved.
    list.add("WorldMat", RK_PT_MATRIX44, &mWorld, this, RK_PA_READONLY | RK_PA_NOSAVE);
    list.add("mQuat", RK_PT_QUATERNION, &mQuat, this);
    list.add("mScale", RK_PT_VECTOR3, &mScale, this);
    list.add("mTrans", RK_PT_VECTOR3, &mTrans, this);
    list.addGroupEnd();
    list.addGroup("Constraint");
    // No setter is given; constraints are made through constrainJoint.
    list.addAccessor(
        "mpConstraint", RK_PT_CLASSREF, RK_PA_READONLY | RK_PA_NOSAVE | RK_PA_REFERENCE, this,
        [](RkObject* o, void* out) { *static_cast<RkObject**>(out) = static_cast<Joint*>(o)->mpConstraint; }, nullptr);
    list.addGroupEnd();
}

void uModel::RenderInfo::addProperties(RkPropertyList& list)
{
    list.add("mRenderMode", RK_PT_U32, &mRenderMode, this);
    list.add("mZPrepassDist", RK_PT_F32, &mZPrepassDist, this);
    list.add("mMotionBlurDist", RK_PT_F32, &mMotionBlurDist, this);
    list.add("mMotionBlurLimite", RK_PT_F32, &mMotionBlurLimite, this);
    list.add("mTransparency", RK_PT_F32, &mTransparency, this);
    list.add("mPriorityBias", RK_PT_S32, &mPriorityBias, this);
    list.add("mLOD", RK_PT_S32, &mLOD, this);
    list.add("mSOEnable", RK_PT_BOOL, &mSOEnable, this);
    list.add("mVFCullLevel", RK_PT_U32, &mVFCullLevel, this);
    list.add("mUVOffset", RK_PT_FLOAT4, &mUVOffset, this);
    list.add("mUVScroll", RK_PT_FLOAT4, &mUVScroll, this);
}

// ---- the unit

uModel::uModel() : mpMotionPlayer(std::make_unique<MotionPlayer>())
{
    // A new unit starts with two motion slots.
    mpMotionPlayer->setSlotCount(2, this);
}

uModel::~uModel()
{
    // Built state goes first, while mpModel is still held, then the model reference is dropped.
    releaseModel();
    rkHoldResource(mpModel, static_cast<rModel*>(nullptr));
}

void uModel::releaseModel()
{
    for (cMaterialStandard*& m : mpMaterial)
        if (m)
            m->release();
    mpMaterial.clear();
    // Pool blocks go back only while the shader system exists, but the handle list is cleared
    // either way.
    if (sShader* shaders = sShader::sInstance)
        for (JointMatrixPool::Handle h : mPaletteBlock)
            shaders->releaseJoints(h);
    mPaletteBlock.clear();
    mpMotionPlayer->clearSlots();
    mJoint.clear();
    mPosed.clear();
    mConstraints.clear();
    mJointOrigin.clear();
    // Cleared so the next build, from setModel or move, rebuilds for the current model.
    mBuilt = false;
}

void uModel::setModel(rModel* model)
{
    releaseModel();
    rkHoldResource(mpModel, model);
    build();
}

void uModel::build()
{
    // A model still loading in the background is built at the first move after it is ready.
    if (!mpModel || mBuilt || !mpModel->isReady())
        return;
    // Set before building so a re-entrant call returns at once. Groups are applied only after the
    // materials exist.
    mBuilt = true;
    buildJoints();
    buildMaterials();
    applyMaterialGroups(true);
    reservePalettes();
    // Skinned models get bit 8 set, so level 3 becomes 0x103; rigid models have it cleared.
    mRenderInfo.mVFCullLevel = mpModel->skinned() ? mRenderInfo.mVFCullLevel | kCullVolumesAsSpheres
                                                  : mRenderInfo.mVFCullLevel & ~kCullVolumesAsSpheres;
    mVelocityCountdown = 2;
    // The previous matrix starts equal to the current one, so the first frame shows no movement.
    mPrevWorld = worldMatrix();
    updateBounds();
}

void uModel::buildJoints()
{
    const std::vector<rModel::Joint>& source = mpModel->joints();
    // assign resets every joint to its defaults (unit scale, no constraint) before the file values
    // are copied in.
    mJoint.assign(source.size(), Joint{});
    for (size_t i = 0; i < source.size(); ++i) {
        const rModel::Joint& s = source[i];
        Joint& j = mJoint[i];
        j.mNo = s.no;
        j.mParent = s.parent;
        j.mSymmetry = s.symmetry;
        j.mLength = s.length;
        j.mOffset = s.offset;
        j.mTrans = s.offset;
        j.mLocal = s.local;
        j.mQuat = rkQuatFromMatrix(s.local);
    }
}

void uModel::buildMaterials()
{
    // One material per material record, in file order; entries are null-checked wherever they are
    // used.
    for (u32 i = 0; i < mpModel->materials().size(); ++i)
        mpMaterial.push_back(rkMakeModelMaterial(*mpModel, i));
    // Gives the new materials the current transparency and UV offset before their first draw.
    applyRenderInfo();
}

void uModel::reservePalettes()
{
    sShader* shaders = sShader::sInstance;
    for (const rModel::Palette& p : mpModel->palettes())
        mPaletteBlock.push_back(shaders ? shaders->reserveJoints(p.count) : JointMatrixPool::kNone);
}

void uModel::move()
{
    // Builds here a model that finished loading after setModel.
    build();
    // Taken before the motion moves the unit, so it holds last frame's placement.
    mPrevWorld = worldMatrix();
    // Reset so bindPalette writes each palette once this frame.
    mPaletteWritten = false;
    mUVTime += mDeltaTime;
    applyRenderInfo();
    applyMaterialGroups(false);
    moveWaistAdjust();
    moveMotion();
    updateLocalMatrix();
    updateWorldMatrix();
}

void uModel::applyRenderInfo()
{
    // Offset plus scroll times accumulated time: a scroll of 0.1 after 20 time units adds 2 to the
    // offset.
    const RkVec4 uv = mRenderInfo.mUVOffset + mRenderInfo.mUVScroll * mUVTime;
    for (cMaterialStandard* m : mpMaterial)
        if (m) {
            m->mTransparency = mRenderInfo.mTransparency;
            m->mUVOffset[0] = uv;
        }
}

void uModel::updateLocalMatrix()
{
    uCoord::updateLocalMatrix();
    if (!mpModel || !mBuilt)
        return;
    // Runs when the origins were never computed or the joint count changed.
    if (mJointOrigin.size() != mJoint.size()) {
        // Not posed yet: the joints' local matrices (their bind pose) give the places.
        std::vector<RkMatrix44> chain(mJoint.size());
        mJointOrigin.resize(mJoint.size());
        for (u32 i = 0; i < mJoint.size(); ++i) {
            const u8 p = mJoint[i].mParent;
            // Only a parent with a lower index is chained, so every chain entry read is already
            // computed; joint 1 with parent 0 gives mLocal1 * mLocal0.
            chain[i] = p < i ? mJoint[i].mLocal * chain[p] : mJoint[i].mLocal;
            mJointOrigin[i] = chain[i].translation();
        }
    }
    mpMotionPlayer->pose(mJoint, *mpModel, mJointOrigin);
}

void uModel::updateWorldMatrix()
{
    uCoord::updateWorldMatrix();
    if (mpModel && mBuilt) {
        // Once built, adjustPose writes the local matrices; otherwise they come straight from each
        // joint's pose fields.
        adjustPose();
    } else {
        for (Joint& j : mJoint)
            j.mLocal = j.poseMatrix();
    }
    // Parents come before their children (the model file guarantees it).
    for (Joint& j : mJoint) {
        // A root takes the unit's world matrix. The constraint runs right after this joint's world
        // matrix is set and before any child reads it, so children follow the constrained joint.
        j.mWorld = j.mLocal * (j.mParent == mod::kNoJoint ? worldMatrix() : mJoint[j.mParent].mWorld);
        if (j.mpConstraint)
            applyConstraint(j);
    }
    updateBounds();
}

void uModel::updateBounds()
{
    // Without a model the bounds shrink to a zero-radius sphere and a flat box at the unit's
    // position.
    if (!mpModel) {
        mWorldSphere = RkVec4(worldMatrix().translation(), 0.0f);
        mWorldBoxMin = mWorldBoxMax = worldMatrix().translation();
        return;
    }
    const RkVec4& s = mpModel->sphere();
    // The centre is transformed as a point and the radius is scaled by the world matrix's largest
    // scale.
    mWorldSphere = RkVec4(rkTransformPoint(s.xyz(), worldMatrix()), s.w * cullMaxScale(worldMatrix()));
    cullTransformBox(mpModel->boxMin(), mpModel->boxMax(), worldMatrix(), mWorldBoxMin, mWorldBoxMax);
}

const RkMatrix44& uModel::getJointMatrix(s32 number) const
{
    if (mpModel && number >= 0) {
        // Joint numbers map to vector indexes through the model; an index at or past the joint
        // count falls back to the unit's matrix, as does a negative number.
        const u8 index = mpModel->jointIndex(u32(number));
        if (index < mJoint.size())
            return mJoint[index].mWorld;
    }
    return worldMatrix();
}

RkMatrix44 uModel::skinningMatrix(u32 joint) const
{
    if (!mpModel || joint >= mJoint.size())
        return RkMatrix44::identity();
    return mpModel->joints()[joint].inverseBind * mJoint[joint].mWorld;
}

bool uModel::getSphere(f32 (&sphere)[4]) const
{
    // False without a model; otherwise the centre and radius are copied out.
    if (!mpModel)
        return false;
    for (int i = 0; i < 4; ++i)
        sphere[i] = mWorldSphere[i];
    return true;
}

void uModel::setBaseMapFactor(const RkVec3& factor)
{
    mBaseMapFactor = factor;
    for (cMaterialStandard* m : mpMaterial)
        if (m)
            m->mBaseMapFactor = RkVec4(factor, m->mBaseMapFactor.w);
}

void uModel::setDiffuseFactor(const RkVec3& factor)
{
    mDiffuseFactor = factor;
    for (cMaterialStandard* m : mpMaterial)
        if (m)
            for (int c = 0; c < 3; ++c)
                m->mDiffuseFactor[c] = factor[c];
}

void uModel::setLightMapBlendRate(f32 rate)
{
    mLightMapBlendRate = rate;
    for (cMaterialStandard* m : mpMaterial)
        if (m)
            m->mLightMapBlendRate = rate;
}

void uModel::addProperties(RkPropertyList& list)
{
    uCoord::addProperties(list);
    list.addGroup("ModelData");
    // The setter takes its own reference; anything but a model leaves the unit without one.
    list.addAccessor(
        "mpModel", rkResourcePropertyType(), 0, this,
        [](RkObject* o, void* out) { *static_cast<cResource**>(out) = self(o)->model(); },
        [](RkObject* o, const void* in) { self(o)->setModel(rkCast<rModel>(*static_cast<cResource* const*>(in))); });
    list.addGroupEnd();
    addMotionProperties(list);
    list.addGroup("Parts");
    list.addEvent("AllOn", this, [](RkObject* o) { self(o)->allPartsOn(); });
    list.addEvent("AllOff", this, [](RkObject* o) { self(o)->allPartsOff(); });
    list.add("PartsDisp", RK_PT_U32, &mPartsDisp, this);
    list.addGroupEnd();
    list.addGroup("Light");
    list.add("mLightGroup", RK_PT_U32, &mLightGroup, this);
    list.add("mLightMapScale", RK_PT_F32, &mLightMapScale, this);
    list.addAccessor("BaseMapFactor", RK_PT_VECTOR3, 0, this,
                     [](RkObject* o, void* out) { *static_cast<RkVec3*>(out) = self(o)->mBaseMapFactor; },
                     [](RkObject* o, const void* in) { self(o)->setBaseMapFactor(*static_cast<const RkVec3*>(in)); });
    list.addAccessor("DiffuseFactor", RK_PT_VECTOR3, 0, this,
                     [](RkObject* o, void* out) { *static_cast<RkVec3*>(out) = self(o)->mDiffuseFactor; },
                     [](RkObject* o, const void* in) { self(o)->setDiffuseFactor(*static_cast<const RkVec3*>(in)); });
    list.addAccessor("LightMapBlendRate", RK_PT_F32, 0, this,
                     [](RkObject* o, void* out) { *static_cast<f32*>(out) = self(o)->mLightMapBlendRate; },
                     [](RkObject* o, const void* in) { self(o)->setLightMapBlendRate(*static_cast<const f32*>(in)); });
    list.addGroupEnd();
    list.addGroup("Shadow");
    list.add("mShadowCastGroup", RK_PT_U32, &mShadowCastGroup, this);
    list.add("mShadowRecvGroup", RK_PT_U32, &mShadowRecvGroup, this);
    list.add("mLightMapLightMask_", RK_PT_F32, &mLightMapLightMask_, this);
    list.add("mEnvMapLightMask", RK_PT_F32, &mEnvMapLightMask, this);
    list.add("mShadowMapShadowMask", RK_PT_F32, &mShadowMapShadowMask, this);
    list.add("mAmbientColorScale", RK_PT_FLOAT4, &mAmbientColorScale, this);
    list.addGroupEnd();
    list.addGroup("Render");
    list.add("mUpdateNormal", RK_PT_BOOL, &mUpdateNormal, this);
    list.addObject("mRenderInfo", &mRenderInfo, this);
    list.addGroupEnd();
    list.addGroup("Debug");
    list.add("mDebugFlags", RK_PT_U32, &mDebugFlags, this);
    list.addGroupEnd();
    list.addGroup("Material");
    list.addAccessorArray(
        "mpMaterial", RK_PT_CLASSREF, RK_PA_READONLY | RK_PA_NOSAVE | RK_PA_REFERENCE, this,
        [](RkObject* o, u32 i, void* out) { *static_cast<RkObject**>(out) = self(o)->material(i); },
        [](RkObject* o) { return self(o)->materialCount(); }, nullptr, nullptr);
    list.addGroupEnd();
    addMaterialGroupProperties(list);
    list.addGroup("Joint");
    // Joints are listed only if they exist when the list is built.
    if (!mJoint.empty())
        list.addArray("mJoint", RK_PT_CLASS, RK_PA_NOSAVE, this, mJoint.data(), u32(mJoint.size()));
    // Always listed with all kShapes entries.
    list.addArray("mShape", RK_PT_F32, 0, this, mShape.data(), kShapes);
    list.addGroupEnd();
}
