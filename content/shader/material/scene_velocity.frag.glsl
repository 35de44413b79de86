#version 450
// tLwMaterialVelocity, pixel stage: the velocity image (render/render_scene_image.h), the
// movement since the previous frame in texture units (+y down), alpha 1.

layout(location = 0) in vec4 vNow;
layout(location = 1) in vec4 vBefore;

void main()
{
    vec2 now = vNow.xy / vNow.w;
    vec2 before = vBefore.xy / max(abs(vBefore.w), 1e-6) * sign(vBefore.w);
    rdColor0 = vec4((now - before) * vec2(0.5, -0.5), 0.0, 1.0);
}
