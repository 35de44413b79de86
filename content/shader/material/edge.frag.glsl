#version 450
// tLwMaterialEdge, pixel stage: the outline's colour.

uniform vec4 gLwEdgeColor;
uniform vec4 gLwToneMapRange; // 1 / what a stored 1 stands for (0: no tone mapping)

void main()
{
    vec3 color = gLwEdgeColor.rgb;
    if (gLwToneMapRange.x > 0.0)
        color *= gLwToneMapRange.x;
    rdColor0 = vec4(color, gLwEdgeColor.a);
}
