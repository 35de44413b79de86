#version 450
// tLwFilterImagePlane, vertex stage: the quad as a picture placed over the region: scaled,
// turned and moved (in units of the region's height, so it keeps its shape).
//   gLwFilterParam0   position of its centre (x, y, -1..1 with y up), scale (x, y)
//   gLwFilterParam1   angle (radians), the region's width / height

uniform vec4 gLwScreen;
uniform vec4 gLwFilterParam0;
uniform vec4 gLwFilterParam1;

layout(location = 0) in vec4 inPosition;
layout(location = 9) in vec2 inTex;
layout(location = 0) out vec2 vTex;
layout(location = 1) out vec2 vQuad;

void main()
{
    float c = cos(gLwFilterParam1.x), s = sin(gLwFilterParam1.x);
    vec2 p = inPosition.xy * gLwFilterParam0.zw;
    p = vec2(p.x * c - p.y * s, p.x * s + p.y * c);
    p.x /= max(gLwFilterParam1.y, 1e-4);
    p += gLwFilterParam0.xy;
    gl_Position = vec4(p + vec2(-gLwScreen.z, gLwScreen.w), inPosition.z, 1.0);
    vTex = inTex;
    vQuad = inTex;
}
