#version 450
// tLwFont, vertex stage: the quads come in normalised device coordinates.

layout(location = 0) in vec4 inPosition;
layout(location = 9) in vec2 inTex;
layout(location = 0) out vec2 vTex;

void main()
{
    gl_Position = vec4(inPosition.xyz, 1.0);
    vTex = inTex;
}
