// Object-space positions and directions of the material vertex shaders. Skinned vertices hold
// their position quantised to the model's box as four normalised shorts:
//   p = box minimum + (n + 1) / 2 x box size  (gLwQuantPosOffset, gLwQuantPosScale);
// rigid vertices hold it as three floats. Normals and tangents come as normalised unsigned
// bytes holding (v + 1) / 2 (the tangent's w: the bitangent's sign).
//
// Every material pass computes the position the same way (the depth pre-pass and the material
// drawing must meet at the same depth), so gl_Position is invariant.

#include "shader/material/skinning.glsl"

uniform vec4 gLwQuantPosOffset;
uniform vec4 gLwQuantPosScale;

layout(location = 0) in vec4 inPosition;

invariant gl_Position;

vec3 objectPosition()
{
#if Skin == Skin_Rigid
    return inPosition.xyz;
#else
    return (inPosition.xyz * 0.5 + 0.5) * gLwQuantPosScale.xyz + gLwQuantPosOffset.xyz;
#endif
}

vec3 unpackDirection(vec3 stored) { return stored * 2.0 - 1.0; }

// The world position of the vertex, with the transform that took it there.
vec3 worldPosition(out mat3x4 world)
{
    world = objectToWorld();
    return vec4(objectPosition(), 1.0) * world;
}
