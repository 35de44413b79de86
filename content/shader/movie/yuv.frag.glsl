#version 450
// LwYUVDecoder: one picture of a movie from its Y, U and V planes to RGB.

uniform sampler2D LwYUVDecoderYSampler;
uniform sampler2D LwYUVDecoderUSampler;
uniform sampler2D LwYUVDecoderVSampler;

layout(location = 0) in vec2 vTex;

void main()
{
    float y = texture(LwYUVDecoderYSampler, vTex).r;
    float u = texture(LwYUVDecoderUSampler, vTex).r - 128.0 / 255.0;
    float v = texture(LwYUVDecoderVSampler, vTex).r - 128.0 / 255.0;
#if Range == Range_Limited
    y = (y - 16.0 / 255.0) * (255.0 / 219.0);
    u *= 255.0 / 224.0;
    v *= 255.0 / 224.0;
#endif
#if Matrix == Matrix_BT709
    const float kr = 0.2126, kb = 0.0722;
#else
    const float kr = 0.299, kb = 0.114;
#endif
    float r = y + 2.0 * (1.0 - kr) * v;
    float b = y + 2.0 * (1.0 - kb) * u;
    float g = (y - kr * r - kb * b) / (1.0 - kr - kb);
    rdColor0 = vec4(clamp(vec3(r, g, b), 0.0, 1.0), 1.0);
}
