#version 450
// tLwFilterMotionBlur pass 0: each pixel's movement since the previous frame, in pixels of the
// frame (rg), with its view distance (b): the velocity image where a moving surface drew one
// ("Stretch" blur), else the camera's movement found from the depth image ("FullScene" blur).
//   gLwFilterParam0   camera: scale, longest (pixels), nearest distance that blurs, on (1)
//   gLwFilterParam1   objects: scale, longest (pixels), nearest distance that blurs, on (1)
//   gLwFilterParam2   frame width, height in pixels; farthest distance that blurs

#include "shader/filter/common.glsl"

uniform sampler2D PointSampler0; // the depth image
uniform sampler2D PointSampler1; // the velocity image
uniform mat4 gLwFilterReproject; // clip now -> clip in the previous frame
uniform vec4 gLwFilterDepth;
uniform vec4 gLwFilterParam0;
uniform vec4 gLwFilterParam1;
uniform vec4 gLwFilterParam2;

vec2 limited(vec2 v, float longest)
{
    float l = length(v);
    return l > longest ? v * (longest / l) : v;
}

void main()
{
    float depth = decodeDepth(texture(PointSampler0, vTex));
    float distance = viewDistance(depth, gLwFilterDepth);
    vec2 velocity = vec2(0.0);
    vec4 object = texture(PointSampler1, vTex);
    if (gLwFilterParam1.w > 0.5 && object.a > 0.5) {
        if (distance >= gLwFilterParam1.z)
            velocity = limited(object.rg * gLwFilterParam2.xy * gLwFilterParam1.x, gLwFilterParam1.y);
    } else if (gLwFilterParam0.w > 0.5 && distance >= gLwFilterParam0.z) {
        // Where nothing was drawn the depth is the far plane's; the sky moves with the camera's
        // turn alone, as a point at infinity does.
        vec2 q = vQuad;
        vec4 now = vec4(q.x * 2.0 - 1.0, 1.0 - q.y * 2.0, depth, 1.0);
        if (depth >= 1.0)
            now = vec4(now.xy, 1.0, 1.0);
        vec4 before = now * gLwFilterReproject;
        vec2 previous = before.xy / (abs(before.w) > 1e-6 ? before.w : 1e-6);
        velocity = limited((now.xy - previous) * vec2(0.5, -0.5) * gLwFilterParam2.xy * gLwFilterParam0.x,
                           gLwFilterParam0.y);
    }
    if (distance > gLwFilterParam2.z)
        velocity = vec2(0.0);
    rdColor0 = vec4(velocity, distance, 1.0);
}
