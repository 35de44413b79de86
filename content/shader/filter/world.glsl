// World positions of the scene's pixels (filters that read the depth image).
//   gLwFilterViewProjI   clip to world for this frame's camera

uniform mat4 gLwFilterViewProjI;

// The point of the quad coordinate `q` (0..1 over the region) at device depth `depth`.
vec3 worldAt(vec2 q, float depth)
{
    vec4 w = vec4(q.x * 2.0 - 1.0, 1.0 - q.y * 2.0, depth, 1.0) * gLwFilterViewProjI;
    return w.xyz / (abs(w.w) > 1e-7 ? w.w : 1e-7);
}
