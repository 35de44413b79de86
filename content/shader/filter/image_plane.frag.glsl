#version 450
// tLwFilterImagePlane, pixel stage: the picture tinted by gLwFilterColor0, scaled by
// gLwFilterParam2.x (1 / the scene's tone-map range when the frame holds linear light, so the
// picture shows at its own brightness after tone mapping), through the filter's blend.

layout(location = 0) in vec2 vTex;

uniform sampler2D LinearSampler0;
uniform vec4 gLwFilterColor0;
uniform vec4 gLwFilterParam2;

void main()
{
    vec4 c = texture(LinearSampler0, vTex) * gLwFilterColor0;
    rdColor0 = vec4(c.rgb * gLwFilterParam2.x, c.a);
}
