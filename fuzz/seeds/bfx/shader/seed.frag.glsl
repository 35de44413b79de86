#version 450
uniform sampler2D LinearSampler0;
uniform bool gLwFogEnable;
uniform ivec4 gLwSeedCounts;
layout(location = 0) in vec4 vColor;
void main()
{
    rdColor0 = gLwFogEnable ? texture(LinearSampler0, vColor.xy) : vColor * float(gLwSeedCounts.x);
}
