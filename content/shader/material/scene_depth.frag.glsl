#version 450
// tLwMaterialZPass, pixel stage: the depth image (render/render_scene_image.h), z / w in 24 bits.

void main()
{
    float v = floor(clamp(gl_FragCoord.z, 0.0, 1.0) * 16777215.0 + 0.5);
    float r = floor(v / 65536.0);
    v -= r * 65536.0;
    float g = floor(v / 256.0);
    rdColor0 = vec4(r, g, v - g * 256.0, 255.0) / 255.0;
}
