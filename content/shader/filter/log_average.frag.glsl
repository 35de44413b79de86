#version 450
// tLwAvgLogCopy pass 2: the scene's average luminance from the whole image's 4 x 4 reduction and
// the centre's, mixed by gLwTextureBlendFactor.x (the centre's weight), into one float pixel.

#include "shader/filter/log_encode.glsl"

layout(location = 0) in vec2 vTex;

uniform sampler2D PointSampler0; // the whole image, 4 x 4
uniform sampler2D PointSampler1; // the centre, 4 x 4
uniform vec4 gLwTextureBlendFactor;

void main()
{
    float whole = 0.0, centre = 0.0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            vec2 uv = (vec2(x, y) + 0.5) / 4.0;
            whole += decodeLog(texture(PointSampler0, uv));
            centre += decodeLog(texture(PointSampler1, uv));
        }
    float value = mix(whole, centre, clamp(gLwTextureBlendFactor.x, 0.0, 1.0)) / 16.0;
    rdColor0 = vec4(exp2(value), 0.0, 0.0, 1.0);
}
