// Log2 luminance from -16 to +16 in 16 bits, red the high byte and green the low one, so the
// luminance measurement keeps its precision in A8R8G8B8 targets.

vec4 encodeLog(float value)
{
    float v = floor(clamp((value + 16.0) / 32.0, 0.0, 1.0) * 65535.0 + 0.5);
    float high = floor(v / 256.0);
    return vec4(high, v - high * 256.0, 0.0, 255.0) / 255.0;
}

float decodeLog(vec4 texel)
{
    vec2 b = floor(texel.rg * 255.0 + 0.5);
    return (b.r * 256.0 + b.g) / 65535.0 * 32.0 - 16.0;
}
