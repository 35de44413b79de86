#version 450
// tLwFilterDOF pass 2: the sharp scene and the blurred small image mixed by each pixel's own
// blur, or by the foreground blur that reaches it (times gLwFilterParam3.y, the low-resolution
// CoC scale); far blur fades towards the gradation colour gLwFilterColor0 (amount in alpha).

#include "shader/filter/common.glsl"
#include "shader/filter/dof.glsl"

uniform sampler2D LinearSampler0; // the scene
uniform sampler2D LinearSampler1; // the blurred image
uniform sampler2D PointSampler0;  // the depth image
uniform vec4 gLwFilterParam3;     // y: low-resolution CoC scale
uniform vec4 gLwFilterColor0;

void main()
{
    vec3 sharp = texture(LinearSampler0, vTex).rgb;
    vec4 blurred = texture(LinearSampler1, vTex);
    float coc = circleOfConfusion(decodeDepth(texture(PointSampler0, vTex)));
    float amount = max(abs(coc), blurred.a * gLwFilterParam3.y);
    vec3 c = mix(sharp, blurred.rgb, smoothstep(0.0, 0.35, amount));
    c = mix(c, gLwFilterColor0.rgb, gLwFilterColor0.a * max(coc, 0.0));
    rdColor0 = vec4(c, 1.0);
}
