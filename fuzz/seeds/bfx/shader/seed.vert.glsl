#version 450
uniform mat4 gLwViewProj;
uniform vec4 gLwLightParam[4];
layout(location = 0) in vec4 inPosition;
layout(location = 0) out vec4 vColor;
void main()
{
    gl_Position = inPosition * gLwViewProj;
#if Mode == Mode_Lit
    vColor = gLwLightParam[1];
#else
    vColor = vec4(1.0);
#endif
}
