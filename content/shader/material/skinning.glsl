// Object-to-world transforms of the standard material by the "Skin" switch: the unit's world
// matrix for rigid geometry, else the weighted skinning matrices of the joint palette. Joint
// indexes and weights 5 to 8 come in texture coordinates 5 and 6.

uniform mat3x4 gLwWorld;

#if Skin != Skin_Rigid
uniform mat3x4 gLwJointWorld[32];

layout(location = 3) in vec4 inBlendIndices;
layout(location = 2) in vec4 inBlendWeight;
#if Skin >= Skin_Skin6
layout(location = 14) in vec4 inBlendIndices2;
layout(location = 15) in vec4 inBlendWeight2;
#endif

const int kInfluences[7] = int[7](0, 1, 2, 3, 4, 6, 8);
#endif

mat3x4 objectToWorld()
{
#if Skin == Skin_Rigid
    return gLwWorld;
#else
    int influences = kInfluences[Skin];
    mat3x4 m = gLwJointWorld[int(inBlendIndices.x)] * (influences == 1 ? 1.0 : inBlendWeight.x);
    if (influences >= 2)
        m += gLwJointWorld[int(inBlendIndices.y)] * inBlendWeight.y;
    if (influences >= 3)
        m += gLwJointWorld[int(inBlendIndices.z)] * inBlendWeight.z;
    if (influences >= 4)
        m += gLwJointWorld[int(inBlendIndices.w)] * inBlendWeight.w;
#if Skin >= Skin_Skin6
    m += gLwJointWorld[int(inBlendIndices2.x)] * inBlendWeight2.x;
    m += gLwJointWorld[int(inBlendIndices2.y)] * inBlendWeight2.y;
    if (influences >= 8) {
        m += gLwJointWorld[int(inBlendIndices2.z)] * inBlendWeight2.z;
        m += gLwJointWorld[int(inBlendIndices2.w)] * inBlendWeight2.w;
    }
#endif
    return m;
#endif
}
