#version 450
// tLwFilterMotionBlur pass 1: the longest movement among the pixels around (gLwSampleOffsets,
// gLwFilterParam3.x of them) nearer than gLwFilterParam3.y, so the blur of a moving object
// reaches past its edge onto what lies behind it.

#include "shader/filter/common.glsl"

uniform sampler2D PointSampler0;
uniform vec4 gLwSampleOffsets[16];
uniform vec4 gLwFilterParam3;

void main()
{
    vec4 best = texture(PointSampler0, vTex);
    int taps = int(gLwFilterParam3.x);
    for (int i = 0; i < 16; ++i) {
        if (i >= taps)
            break;
        vec4 t = texture(PointSampler0, inRegion(vTex + gLwSampleOffsets[i].xy));
        if (t.b <= gLwFilterParam3.y && dot(t.rg, t.rg) > dot(best.rg, best.rg))
            best = t;
    }
    rdColor0 = best;
}
