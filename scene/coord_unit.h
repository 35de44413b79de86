#pragma once
// The unit with a place in the world: a position, a rotation kept as a quaternion (editable as
// Euler angles in one of six axis orders) and a scale. Attached to a parent coordinate unit, or
// to one joint of it, its world matrix follows the parent as far as its inheritance mode says.
#include "foundation/math_euler.h"
#include "foundation/math_quaternion.h"
#include "scene/unit.h"
#include "scene/unit_handle.h"

class uCoord : public cUnit {
    RK_ABSTRACT_CLASS(uCoord)

public:
    // How much of the parent's transform the rows 0 to 2 of the world matrix keep.
    enum : u16 {
        INHERIT_POSITION = 0,    // only the position follows the parent
        INHERIT_NO_SCALE = 1,    // rotation and position follow, the parent's scale does not
        INHERIT_NO_ROTATION = 2, // position and scale follow, rotation does not
        INHERIT_ALL = 3,         // and every other value
    };

    uCoord() = default;

    // The local matrix from mQuat and mPos (the scale is applied in the world matrix).
    virtual void updateLocalMatrix();
    // local * the parent's matrix, the inheritance mode applied, then scaled. A parent that is no
    // longer alive is dropped first. Parents must be updated before their children.
    virtual void updateWorldMatrix();
    // What a child attached with mParentNo = n follows; a plain coordinate unit has no joints and
    // returns its world matrix for every n.
    virtual const RkMatrix44& getJointMatrix(s32 n) const;

    void addProperties(RkPropertyList& list) override;

    // The parent while it is alive, else null.
    uCoord* parent() const;
    void setParent(uCoord* parent);
    // Euler angles of mQuat in mOrder, and the way back.
    RkVec3 angles() const;
    void setAngles(const RkVec3& angles);

    const RkMatrix44& localMatrix() const { return mLocal; }
    const RkMatrix44& worldMatrix() const { return mWorld; }

    // Published members.
    s32 mParentNo = -1;                   // joint of the parent to follow; negative: its world matrix
    u16 mOrder = RK_EULER_ZXY;            // Euler axis order, 0 to 5
    u16 mParentFlags = INHERIT_ALL;
    RkVec3 mPos;
    RkQuat mQuat;
    RkVec3 mScale{1, 1, 1};

private:
    cUnitHandle mParent; // a handle: the parent may be deleted before its children
    RkMatrix44 mLocal;
    RkMatrix44 mWorld;
};
