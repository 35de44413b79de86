#version 450
// tLwFilterVolumeNoise: noise in the world's space, moving through the scene, by "Kind":
//   Volume   noise that thickens with distance up to gLwFilterParam2.x, over the frame through the
//            filter's blend (colour gLwFilterColor0, alpha the amount)
//   Fog      fog between two distances and below a height, broken up by the noise
//   Haze     the scene seen through shimmering air: sampled at places moved by the noise
//   gLwFilterParam0   noise: texture scale, bias, time (s), octaves
//   gLwFilterParam1   noise offset (xyz), turbulence (how far octaves drift apart)
//   gLwFilterParam2   Volume: centre distance, ease p1, p2; Fog, Haze: depth start, end, height start, end
//   gLwFilterParam3   movement: direction (xyz) times speed; Haze: w the shimmer's size
//   gLwFilterParam4   Haze: nearest distance that shimmers, mask on (1), mask inverted (1)

#include "shader/filter/common.glsl"
#include "shader/filter/world.glsl"

uniform sampler2D LinearSampler0; // the frame (Haze)
uniform sampler2D PointSampler0;  // the depth image
uniform sampler3D ShapeSampler0;  // the noise volume
uniform vec4 gLwFilterDepth;
uniform vec4 gLwFilterParam0;
uniform vec4 gLwFilterParam1;
uniform vec4 gLwFilterParam2;
uniform vec4 gLwFilterParam3;
uniform vec4 gLwFilterColor0;
#if Kind == Kind_Haze
uniform sampler2D LinearSampler1; // where haze may show
uniform vec4 gLwFilterParam4;
#endif

float noise(vec3 p)
{
    float sum = 0.0, weight = 0.0, amplitude = 1.0;
    int octaves = int(gLwFilterParam0.w);
    vec3 drift = gLwFilterParam3.xyz * gLwFilterParam0.z;
    for (int i = 0; i < 4; ++i) {
        if (i >= octaves)
            break;
        sum += texture(ShapeSampler0, p + drift * (1.0 + gLwFilterParam1.w * float(i))).r * amplitude;
        weight += amplitude;
        amplitude *= 0.5;
        p *= 2.03;
    }
    return sum / max(weight, 1e-4);
}

// A cubic ease from 0 to 1 with inner control values p1, p2.
float ease(float t, float p1, float p2)
{
    float u = 1.0 - t;
    return 3.0 * u * u * t * p1 + 3.0 * u * t * t * p2 + t * t * t;
}

void main()
{
    float depth = decodeDepth(texture(PointSampler0, vTex));
    vec3 world = worldAt(vQuad, depth);
    float distance = viewDistance(depth, gLwFilterDepth);
    vec3 p = world * gLwFilterParam0.x + gLwFilterParam1.xyz;
#if Kind == Kind_Volume
    float density = clamp(noise(p) + gLwFilterParam0.y, 0.0, 1.0);
    float reach = ease(clamp(distance / max(gLwFilterParam2.x, 1e-3), 0.0, 1.0), gLwFilterParam2.y, gLwFilterParam2.z);
    rdColor0 = vec4(gLwFilterColor0.rgb, clamp(density * reach * gLwFilterColor0.a, 0.0, 1.0));
#elif Kind == Kind_Fog
    float density = clamp(noise(p) + gLwFilterParam0.y, 0.0, 1.0);
    float byDepth = smoothstep(gLwFilterParam2.x, max(gLwFilterParam2.y, gLwFilterParam2.x + 1e-3), distance);
    float byHeight = 1.0 - smoothstep(gLwFilterParam2.z, max(gLwFilterParam2.w, gLwFilterParam2.z + 1e-3), world.y);
    rdColor0 = vec4(gLwFilterColor0.rgb, clamp(density * byDepth * byHeight * gLwFilterColor0.a, 0.0, 1.0));
#else
    float byDepth = smoothstep(gLwFilterParam2.x, max(gLwFilterParam2.y, gLwFilterParam2.x + 1e-3), distance);
    float byHeight = 1.0 - smoothstep(gLwFilterParam2.z, max(gLwFilterParam2.w, gLwFilterParam2.z + 1e-3), world.y);
    float mask = gLwFilterParam4.y > 0.5 ? texture(LinearSampler1, vQuad).r : 1.0;
    if (gLwFilterParam4.z > 0.5)
        mask = 1.0 - mask;
    float amount = byDepth * byHeight * mask * (distance >= gLwFilterParam4.x ? 1.0 : 0.0);
    // The noise's slope moves the sample: light bends where the air's density changes.
    float e = 0.05;
    vec2 slope = vec2(noise(p + vec3(e, 0.0, 0.0)) - noise(p - vec3(e, 0.0, 0.0)),
                      noise(p + vec3(0.0, e, 0.0)) - noise(p - vec3(0.0, e, 0.0))) / (2.0 * e);
    vec2 uv = inRegion(vTex + slope * gLwFilterParam3.w * amount * gLwScreenScale.xy);
    rdColor0 = vec4(texture(LinearSampler0, uv).rgb, 1.0);
#endif
}
