#version 450
// tLwFilterStandard pass 1: coloured fog over the frame by distance ("Fog": Linear between two
// distances through an ease curve, Exp or Exp2 by density), optionally only below a height;
// the colour with alpha = the fog's amount, through the filter's blend.
//   gLwFilterParam0   depth start, depth end, density, height on (1)
//   gLwFilterParam1   height start (full fog below), height end (none above), ease p1, p2

#include "shader/filter/common.glsl"
#include "shader/filter/world.glsl"

uniform sampler2D PointSampler0; // the depth image
uniform vec4 gLwFilterDepth;
uniform vec4 gLwFilterParam0;
uniform vec4 gLwFilterParam1;
uniform vec4 gLwFilterColor0;

float ease(float t, float p1, float p2)
{
    float u = 1.0 - t;
    return 3.0 * u * u * t * p1 + 3.0 * u * t * t * p2 + t * t * t;
}

void main()
{
    float depth = decodeDepth(texture(PointSampler0, vTex));
    float distance = viewDistance(depth, gLwFilterDepth);
    float beyond = max(distance - gLwFilterParam0.x, 0.0);
#if Fog == Fog_Linear
    float amount = ease(clamp(beyond / max(gLwFilterParam0.y - gLwFilterParam0.x, 1e-3), 0.0, 1.0),
                        gLwFilterParam1.z, gLwFilterParam1.w);
#elif Fog == Fog_Exp
    float amount = 1.0 - exp(-gLwFilterParam0.z * beyond);
#else
    float amount = 1.0 - exp(-(gLwFilterParam0.z * beyond) * (gLwFilterParam0.z * beyond));
#endif
    if (gLwFilterParam0.w > 0.5) {
        float y = worldAt(vQuad, depth).y;
        amount *= 1.0 - smoothstep(gLwFilterParam1.x, max(gLwFilterParam1.y, gLwFilterParam1.x + 1e-3), y);
    }
    rdColor0 = vec4(gLwFilterColor0.rgb, clamp(amount * gLwFilterColor0.a, 0.0, 1.0));
}
