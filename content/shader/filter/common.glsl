// Helpers of the filter pixel shaders. A shader that includes this declares gLwScreenOfs and
// gLwScreenScale (the scene's region in texture units).

uniform vec4 gLwScreenOfs;
uniform vec4 gLwScreenScale;

layout(location = 0) in vec2 vTex;
layout(location = 1) in vec2 vQuad;

float luminance(vec3 c)
{
    return dot(c, vec3(0.2126, 0.7152, 0.0722));
}

// A coordinate held inside the scene's region, so wide kernels never read a neighbouring
// viewport.
vec2 inRegion(vec2 uv)
{
    return clamp(uv, gLwScreenOfs.xy, gLwScreenOfs.xy + gLwScreenScale.xy);
}

// The quad's coordinate (0..1 over the region) of a texture coordinate, and back.
vec2 toQuad(vec2 uv)
{
    return (uv - gLwScreenOfs.xy) / gLwScreenScale.xy;
}

vec2 fromQuad(vec2 q)
{
    return q * gLwScreenScale.xy + gLwScreenOfs.xy;
}

// The depth image (render/render_scene_image.h): z / w in 24 bits, red the highest byte.
float decodeDepth(vec4 texel)
{
    vec3 b = floor(texel.rgb * 255.0 + 0.5);
    return (b.r * 65536.0 + b.g * 256.0 + b.b) / 16777215.0;
}

// Distance along the view of a depth, given (q x near, q, near, far) of the projection.
float viewDistance(float depth, vec4 projection)
{
    return projection.x / max(projection.y - depth, 1e-7);
}

// Pseudo-random value 0..1 of a position.
float hash12(vec2 p)
{
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}
