#pragma once
// Ambient lights from a cube map: the map's nine lighting coefficients (rTexture::lighting, the
// radiance of its surroundings as spherical harmonics) scaled by the colour and "FactorR",
// "FactorG", "FactorB" are added to the ambient term of every model they reach. The plain
// light reaches everywhere; its three variants only a region, with a weight that falls to 0 at
// the region's edge:
//   uPointCubeMapLight    a sphere: full up to mStart from mPos, none from mEnd
//   uCapsuleCubeMapLight  the same around the segment mPosA-mPosB
//   uCuboidCubeMapLight   a box about mCenter turned by mQuat (mAngle: the same as Euler angles
//                         in degrees), reaching mRightFace / mLeftFace along its +x / -x axis,
//                         mTopFace / mBottomFace along y and mFrontFace / mBackFace along z; full
//                         from mDecayStart inside the nearest face on, none outside the box
//                         (mDecayStart 0: a hard edge). "Adjust center" moves the centre to the
//                         middle of the faces and makes opposite faces equal.
// Weights are taken at the model's centre; reach tests ask whether its sphere meets the region.
#include "model/light_cuboid.h"
#include "model/light_unit.h"

class rTexture;

class uCubeMapLight : public uLight {
    RK_CLASS(uCubeMapLight)

public:
    uCubeMapLight() : uLight(KIND_OTHER) { mAttr = ATTR_AMBIENT; }
    ~uCubeMapLight() override;

    bool reaches(const LightTarget& target, const LightView& view) const override;
    void addHarmonics(const LightTarget& target, const LightView& view, f32 dimming,
                      LightHarmonics& out) const override;
    void addProperties(RkPropertyList& list) override;

    // How much of the light a point receives (0 to 1).
    virtual f32 weightAt(const RkVec3& point) const;
    // Whether any of the sphere lies in the region.
    virtual bool regionTouches(const RkVec3& center, f32 radius) const;

    rTexture* cubeMap() const { return mpCubeMap; }
    // Takes a reference on `texture` (through the resource system) and lets go of the old one.
    void setCubeMap(rTexture* texture);

    // Published members.
    RkVec3 mFactor{1, 1, 1}; // "FactorR", "FactorG", "FactorB"

private:
    rTexture* mpCubeMap = nullptr;
};

class uPointCubeMapLight : public uCubeMapLight {
    RK_CLASS(uPointCubeMapLight)

public:
    f32 weightAt(const RkVec3& point) const override;
    bool regionTouches(const RkVec3& center, f32 radius) const override;
    void addProperties(RkPropertyList& list) override;

    RkVec3 mPos;
    f32 mStart = 1.0f;
    f32 mEnd = 10.0f;
};

class uCapsuleCubeMapLight : public uCubeMapLight {
    RK_CLASS(uCapsuleCubeMapLight)

public:
    f32 weightAt(const RkVec3& point) const override;
    bool regionTouches(const RkVec3& center, f32 radius) const override;
    void addProperties(RkPropertyList& list) override;

    RkVec3 mPosA;
    RkVec3 mPosB{0, 1, 0};
    f32 mStart = 1.0f;
    f32 mEnd = 10.0f;
};

class uCuboidCubeMapLight : public uCubeMapLight, public LightCuboid {
    RK_CLASS(uCuboidCubeMapLight)

public:
    f32 weightAt(const RkVec3& point) const override;
    bool regionTouches(const RkVec3& center, f32 radius) const override;
    void addProperties(RkPropertyList& list) override;
};
