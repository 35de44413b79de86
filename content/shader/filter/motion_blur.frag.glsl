#version 450
// tLwFilterMotionBlur pass 2: the blur along the movement. Samples spread over the longest
// movement around the pixel (PointSampler1, or the pixel's own); each sample counts as a
// surface in front that moved over the pixel, or one behind that the pixel's own movement
// uncovers, and where both stand still, as itself (reconstruction by depth and velocity).
//   gLwFilterParam3   x: samples, y: 1 / frame width, z: 1 / frame height, w: soft depth range

#include "shader/filter/common.glsl"

uniform sampler2D LinearSampler0; // the scene
uniform sampler2D PointSampler0;  // movement and distance per pixel
uniform sampler2D PointSampler1;  // the longest movement around
uniform vec4 gLwFilterParam3;

float cone(float distance, float speed)
{
    return clamp(1.0 - distance / max(speed, 1e-3), 0.0, 1.0);
}

float cylinder(float distance, float speed)
{
    return 1.0 - smoothstep(0.95 * speed, 1.05 * speed, distance);
}

float softDepth(float a, float b)
{
    return clamp(1.0 - (a - b) / max(gLwFilterParam3.w, 1e-3), 0.0, 1.0);
}

void main()
{
    vec4 own = texture(PointSampler0, vTex);
    vec2 spread = texture(PointSampler1, vTex).rg;
    float speed = length(spread);
    vec4 scene = texture(LinearSampler0, vTex);
    if (speed < 0.5) {
        rdColor0 = scene;
        return;
    }
    int samples = int(gLwFilterParam3.x);
    float ownSpeed = max(length(own.rg), 0.5);
    float weight = 1.0 / ownSpeed;
    vec3 sum = scene.rgb * weight;
    vec2 pixel = gLwFilterParam3.yz;
    // A fixed jitter per pixel hides the steps between samples.
    float jitter = hash12(gl_FragCoord.xy) - 0.5;
    for (int i = 0; i < 32; ++i) {
        if (i >= samples)
            break;
        float t = mix(-0.5, 0.5, (float(i) + 0.5 + jitter) / float(samples));
        vec2 offset = spread * t;
        vec2 uv = inRegion(vTex + offset * pixel);
        vec4 other = texture(PointSampler0, uv);
        float distance = length(offset);
        float otherSpeed = max(length(other.rg), 0.5);
        float front = softDepth(other.b, own.b); // the sample lies in front of the pixel
        float back = softDepth(own.b, other.b);
        float w = front * cone(distance, otherSpeed) + back * cone(distance, ownSpeed) +
                  cylinder(distance, otherSpeed) * cylinder(distance, ownSpeed) * 2.0;
        sum += texture(LinearSampler0, uv).rgb * w;
        weight += w;
    }
    rdColor0 = vec4(sum / weight, scene.a);
}
