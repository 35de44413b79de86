/*
 * Computes the matrices of a coordinate unit and publishes its fields. updateLocalMatrix builds
 * the rotation rows from mQuat and puts mPos in row 3. updateWorldMatrix then multiplies by the
 * parent's world or joint matrix, reshapes rows 0 to 2 by the inheritance mode and scales them, so
 * the local matrix must be current first. The Euler angles are not stored; they are converted to
 * and from mQuat in mOrder.
 */
#include "scene/coord_unit.h"

#include <cmath>

#include "foundation/property.h"

RK_REGISTER_ABSTRACT_CLASS(uCoord, cUnit)

uCoord* uCoord::parent() const { return rkCast<uCoord>(mParent.getAlive()); }

void uCoord::setParent(uCoord* parent) { mParent = cUnitHandle(parent); }

RkVec3 uCoord::angles() const { return rkMatrixToEuler(mOrder, rkQuatToMatrix(mQuat)); }

void uCoord::setAngles(const RkVec3& angles) { mQuat = rkQuatFromMatrix(rkEulerToMatrix(mOrder, angles)); }

const RkMatrix44& uCoord::getJointMatrix(s32) const { return mWorld; }

void uCoord::updateLocalMatrix()
{
    mLocal = rkQuatToMatrix(mQuat);
    // The translation sits in row 3, to match world = local * parent below.
    mLocal.setRow(3, RkVec4(mPos, 1.0f));
}

namespace {

void applyInheritance(RkMatrix44& world, u16 mode)
{
    switch (mode) {
    case uCoord::INHERIT_POSITION:
        // Rows 0 to 2 become the identity's, so only the translation row of the product is kept.
        for (int r = 0; r < 3; ++r)
            world.setRow(r, RkMatrix44::identity().row(r));
        break;
    case uCoord::INHERIT_NO_SCALE:
        for (int r = 0; r < 3; ++r) {
            const f32 length = rkLength(world.axis(r));
            // An axis shorter than kRkEpsilon is left as it is instead of being divided by its
            // near-zero length.
            if (length >= kRkEpsilon)
                world.setRow(r, world.row(r) / length);
        }
        break;
    case uCoord::INHERIT_NO_ROTATION:
        // Each axis keeps only its length, placed on the diagonal, so scale survives and direction
        // is lost.
        for (int r = 0; r < 3; ++r) {
            RkVec4 row;
            row[r] = rkLength(world.axis(r));
            world.setRow(r, row);
        }
        break;
    // INHERIT_ALL and any unknown value keep the full product.
    default:
        break;
    }
}

} // namespace

void uCoord::updateWorldMatrix()
{
    const uCoord* parent = this->parent();
    if (!parent) {
        // Drops the handle once the parent is gone, so parent() stays null from then on.
        mParent.reset();
        mWorld = mLocal;
    } else {
        // A mParentNo of 0 or more selects a joint; for a plain uCoord that is the world matrix
        // anyway.
        mWorld = mLocal * (mParentNo < 0 ? parent->mWorld : parent->getJointMatrix(mParentNo));
        applyInheritance(mWorld, mParentFlags);
    }
    // The scale acts first, in the unit's own space.
    for (int r = 0; r < 3; ++r)
        mWorld.setRow(r, mWorld.row(r) * mScale[r]);
}

void uCoord::addProperties(RkPropertyList& list)
{
    cUnit::addProperties(list);
    constexpr u16 kSceneAndThird = RK_PA_THIRD | RK_PA_SCENE_TOO;
    list.addGroup("Coord");
    list.add("mPos", RK_PT_VECTOR3, &mPos, this, kSceneAndThird);
    // mAngle is derived from mQuat and not saved; setting it rewrites mQuat through setAngles.
    list.addAccessor("mAngle", RK_PT_VECTOR3, RK_PA_NOSAVE, this, rkGetter<&uCoord::angles>, rkSetter<&uCoord::setAngles>);
    list.add("mScale", RK_PT_VECTOR3, &mScale, this, kSceneAndThird);
    list.add("mQuat", RK_PT_QUATERNION, &mQuat, this, kSceneAndThird);
    // Both u16 fields are published as u32, and the setters keep only the low 16 bits.
    list.addAccessor(
        "mParentFlags", RK_PT_U32, 0, this,
        [](RkObject* o, void* out) { *static_cast<u32*>(out) = static_cast<uCoord*>(o)->mParentFlags; },
        [](RkObject* o, const void* in) { static_cast<uCoord*>(o)->mParentFlags = u16(*static_cast<const u32*>(in)); });
    list.addAccessor(
        "mOrder", RK_PT_U32, 0, this, [](RkObject* o, void* out) { *static_cast<u32*>(out) = static_cast<uCoord*>(o)->mOrder; },
        [](RkObject* o, const void* in) { static_cast<uCoord*>(o)->mOrder = u16(*static_cast<const u32*>(in)); });
    list.add("mParentNo", RK_PT_S32, &mParentNo, this);
    // Published as a reference; the getter yields null once the parent has died.
    list.addAccessor(
        "mpParent", RK_PT_CLASSREF, RK_PA_REFERENCE, this,
        [](RkObject* o, void* out) { *static_cast<RkObject**>(out) = static_cast<uCoord*>(o)->parent(); },
        [](RkObject* o, const void* in) {
            static_cast<uCoord*>(o)->setParent(rkCast<uCoord>(*static_cast<RkObject* const*>(in)));
        });
    list.addGroupEnd();
}
