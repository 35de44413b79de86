#version 450
// tLwScreenCopy: a texture onto the target, optionally tinted.

#if Filter == Filter_Point
uniform sampler2D PointSampler0;
#define SOURCE PointSampler0
#else
uniform sampler2D LinearSampler0;
#define SOURCE LinearSampler0
#endif

#if Color == Color_Tinted
uniform vec4 gLwScreenColor;
#endif

layout(location = 0) in vec2 vTex;

void main()
{
    vec4 color = texture(SOURCE, vTex);
#if Color == Color_Tinted
    color *= gLwScreenColor;
#endif
    rdColor0 = color;
}
