// The model unit's editable parts: material groups and joint constraints.
#include <algorithm>

#include "foundation/math_view.h"
#include "foundation/property.h"
#include "model/model_unit.h"
#include "render/materials/material_standard.h"

RK_REGISTER_CLASS(uModel::Constraint, RkObject)
RK_REGISTER_CLASS(uModel::MaterialGroup, RkObject)

namespace {

// Both nested types are registered with RkObject as their base.
constexpr u32 kMaxGroupMaterials = 1024; // a larger count from scene data is refused
// The cap on the group vector's length, handed to addObjectVector.
constexpr u32 kMaxMaterialGroups = 256;

// An unchecked cast. The accessors that use it are registered on MaterialGroup objects only.
uModel::MaterialGroup* group(RkObject* o) { return static_cast<uModel::MaterialGroup*>(o); }

// Rows 0 to 2 as unit axes, with their lengths.
RkQuat rotationOf(const RkMatrix44& m, RkVec3& lengths)
{
    // Starts from identity, so an axis of length 0 leaves its identity row and the rotation stays
    // defined. For example, axis (2,0,0) gives length 2 and row (1,0,0).
    RkMatrix44 r = RkMatrix44::identity();
    for (int i = 0; i < 3; ++i) {
        lengths[i] = rkLength(m.axis(i));
        if (lengths[i] > 0)
            r.setRow(i, RkVec4(m.axis(i) / lengths[i], 0.0f));
    }
    return rkNormalize(rkQuatFromMatrix(r));
}

} // namespace

// ---- material groups

void uModel::MaterialGroup::addProperties(RkPropertyList& list)
{
    list.add("mName", RK_PT_STRING, &mName, this);
    // Material numbers are an accessor array, so each element set or resize marks the group
    // changed. A resize above kMaxGroupMaterials is ignored.
    list.addAccessorArray(
        "mMaterialNo", RK_PT_U32, 0, this,
        [](RkObject* o, u32 i, void* out) { *static_cast<u32*>(out) = group(o)->mMaterialNo[i]; },
        [](RkObject* o) { return u32(group(o)->mMaterialNo.size()); },
        [](RkObject* o, u32 i, const void* in) {
            group(o)->mMaterialNo[i] = *static_cast<const u32*>(in);
            group(o)->mChanged = true;
        },
        [](RkObject* o, u32 n) {
            if (n <= kMaxGroupMaterials) {
                group(o)->mMaterialNo.resize(n);
                group(o)->mChanged = true;
            }
        });
    // Factor properties go through the setters, which mark which factor was set.
    list.addAccessor("BaseMapFactor", RK_PT_FLOAT4, 0, this,
                     [](RkObject* o, void* out) { *static_cast<RkVec4*>(out) = group(o)->baseMapFactor(); },
                     [](RkObject* o, const void* in) { group(o)->setBaseMapFactor(*static_cast<const RkVec4*>(in)); });
    list.addAccessor("DiffuseFactor", RK_PT_VECTOR3, 0, this,
                     [](RkObject* o, void* out) { *static_cast<RkVec3*>(out) = group(o)->diffuseFactor(); },
                     [](RkObject* o, const void* in) { group(o)->setDiffuseFactor(*static_cast<const RkVec3*>(in)); });
    list.addAccessor("SpecularFactor", RK_PT_F32, 0, this,
                     [](RkObject* o, void* out) { *static_cast<f32*>(out) = group(o)->specularFactor(); },
                     [](RkObject* o, const void* in) { group(o)->setSpecularFactor(*static_cast<const f32*>(in)); });
}

void uModel::MaterialGroup::setBaseMapFactor(const RkVec4& factor)
{
    mBaseMapFactor = factor;
    // mSet tells applyTo which factors to write, and mChanged makes applyMaterialGroups apply the
    // group next time.
    mSet |= SET_BASE_MAP_FACTOR;
    mChanged = true;
}

void uModel::MaterialGroup::setDiffuseFactor(const RkVec3& factor)
{
    mDiffuseFactor = factor;
    mSet |= SET_DIFFUSE_FACTOR;
    mChanged = true;
}

void uModel::MaterialGroup::setSpecularFactor(f32 factor)
{
    mSpecularFactor = factor;
    mSet |= SET_SPECULAR_FACTOR;
    mChanged = true;
}

void uModel::MaterialGroup::applyTo(const std::vector<cMaterialStandard*>& materials) const
{
    // Indices outside the list or naming no material are skipped. For example, 999 with four
    // materials does nothing. Factors without their mSet bit leave the material's own value.
    for (u32 index : mMaterialNo) {
        cMaterialStandard* m = index < materials.size() ? materials[index] : nullptr;
        if (!m)
            continue;
        if (mSet & SET_BASE_MAP_FACTOR)
            m->mBaseMapFactor = mBaseMapFactor;
        if (mSet & SET_DIFFUSE_FACTOR)
            for (int c = 0; c < 3; ++c)
                m->mDiffuseFactor[c] = mDiffuseFactor[c];
        if (mSet & SET_SPECULAR_FACTOR)
            m->mSpecularFactor = mSpecularFactor;
    }
}

// The new group has no factors set, so it changes nothing until a setter runs. emplace_back may
// move earlier groups, so references to them can go stale.
uModel::MaterialGroup& uModel::addMaterialGroup(const char* name, std::vector<u32> materials)
{
    MaterialGroup& g = mMaterialGroup.emplace_back();
    g.mName = name;
    g.mMaterialNo = std::move(materials);
    return g;
}

void uModel::applyMaterialGroups(bool all)
{
    if (mpMaterial.empty())
        return; // kept changed until there are materials
    for (MaterialGroup& g : mMaterialGroup)
        if (all || g.mChanged) {
            g.applyTo(mpMaterial);
            g.mChanged = false;
        }
}

void uModel::addMaterialGroupProperties(RkPropertyList& list)
{
    list.addGroup("MaterialGroup");
    list.addObjectVector<&uModel::mMaterialGroup, kMaxMaterialGroups>("mMaterialGroup", 0, this);
    list.addGroupEnd();
}

// ---- constraints

uCoord* uModel::Constraint::target() const { return rkCast<uCoord>(mTarget.getAlive()); }

void uModel::Constraint::addProperties(RkPropertyList& list)
{
    list.add("mTargetJoint", RK_PT_S32, &mTargetJoint, this);
    list.add("mWeight", RK_PT_F32, &mWeight, this);
}

// Returns the joint's existing constraint if there is one, so a joint holds at most one.
// mConstraints owns it, and the joint keeps a raw pointer.
uModel::Constraint* uModel::constrainJoint(u32 joint)
{
    if (joint >= mJoint.size())
        return nullptr;
    Joint& j = mJoint[joint];
    if (!j.mpConstraint)
        j.mpConstraint = mConstraints.emplace_back(std::make_unique<Constraint>()).get();
    return j.mpConstraint;
}

void uModel::releaseConstraint(u32 joint)
{
    if (joint >= mJoint.size() || !mJoint[joint].mpConstraint)
        return;
    Constraint* c = mJoint[joint].mpConstraint;
    mJoint[joint].mpConstraint = nullptr;
    // The posed copy may point at the same constraint, so it is cleared before the owner erases
    // it.
    if (joint < mPosed.size())
        mPosed[joint].mpConstraint = nullptr;
    std::erase_if(mConstraints, [c](const std::unique_ptr<Constraint>& p) { return p.get() == c; });
}

// Blends the joint's world matrix toward the target's joint matrix by the clamped weight: slerp
// for rotation, lerp for translation. The joint's own axis lengths are kept.
void uModel::applyConstraint(Joint& joint) const
{
    const Constraint* c = joint.mpConstraint;
    uCoord* target = c ? c->target() : nullptr;
    const f32 weight = c ? std::clamp(c->mWeight, 0.0f, 1.0f) : 0.0f;
    // No constraint, a dead target, a target that is this unit, or a weight that is not above 0
    // (including NaN) leaves the joint alone.
    if (!target || target == this || !(weight > 0))
        return;
    const RkMatrix44& to = target->getJointMatrix(c->mTargetJoint);
    // A target matrix with a non-finite value is ignored.
    if (!rkIsFinite(to))
        return;
    RkVec3 scale, ignored;
    const RkQuat from = rotationOf(joint.mWorld, scale);
    const RkQuat toward = rotationOf(to, ignored);
    RkMatrix44 m = rkQuatToMatrix(rkSlerp(from, toward, weight));
    // Rows are rescaled by the joint's own lengths, so the target's scale never carries over.
    for (int r = 0; r < 3; ++r)
        m.setRow(r, m.row(r) * scale[r]);
    m.setRow(3, RkVec4(rkLerp(joint.mWorld.translation(), to.translation(), weight), 1.0f));
    joint.mWorld = m;
}
