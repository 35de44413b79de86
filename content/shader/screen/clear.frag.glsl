#version 450
// tLwScreenClear: the whole target in one colour.

uniform vec4 gLwScreenColor;

layout(location = 0) in vec2 vTex;

void main()
{
    rdColor0 = gLwScreenColor;
}
