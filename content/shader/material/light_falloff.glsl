// How a light fades with distance and off a spot light's axis, as the light system hands the
// numbers over (model/light_falloff.h): full up to the range start, none from start + 1 /
// inverse on; full within the inner cone, none outside cos(cone / 2). Lights without a cone
// send -2 and 1, lights that never fade an inverse of 0.

float rangeFade(float distance, float start, float inverse)
{
    return 1.0 - clamp((distance - start) * inverse, 0.0, 1.0);
}

float coneFactor(vec3 fromLight, vec3 axis, float cosOuter, float scale)
{
    return clamp((dot(fromLight, axis) - cosOuter) * scale, 0.0, 1.0);
}
