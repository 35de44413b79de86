// The shadow a receiving model's pixel lies in, from the maps of a shadow unit
// (model/shadow_unit.h, model/shadow_receiving.h): 1 lit, 0 in full shadow. It dims the first
// per-pixel light, the light the shadow is cast by.
//
// Maps hold the light-space depth z and z^2 (cleared to 1). A pixel is projected into a map by
// its LwShadowProjectionMatrix and compared, after moving towards the light by LwShadowLightPos
// times its view depth (a slope bias that grows with the cascades' texels), with
//   depth maps     z - LwShadowDepthBias <= the stored depth, one sample or (LwShadowPCF) 16
//                  samples LwShadowPCFRadius across, spread by LwShadowRandomTable and turned
//                  from pixel to pixel by the noise texture (LwShadowRandomFactor: its tiling);
//                  with blocker maps (LwShadowBlocker) the same samples, twice as wide, first
//                  find the mean depth of the casters in reach in the coarse blocker map: none
//                  is lit; otherwise the filter is LwShadowThreshold x their distance wide
//                  (times LwShadowInvFactor*.w, the map's width per depth), from a sixteenth to
//                  twice LwShadowPCFRadius;
//   variance maps  (LwShadowMapType) the one-sided variance test on the stored moments, the
//                  variance at least LwShadowVarianceEpsilon; the lowest LwShadowPmaxAmount of
//                  the lit probability is cut away against light bleeding, the rest raised to
//                  LwShadowPmaxPower.
// Cascades: LwShadowMapRange holds the view depths where the near, middle and far maps end (w:
// how many maps); a pixel takes the nearest map that covers it and blends into the next one
// where they overlap: LwShadowInvFactor* = (where the next map begins, 1 / the overlap, 1 / map
// size, map width per depth). LwShadowMapRangeGrad fades the shadow out with depth, clamp(d x + y, 0, 1), and the
// last map's outer LwShadowBorderGradation fades out towards its edges. Spot maps
// (LwShadowSpotLightParam.z 1) leave what lies outside the cone to the spot light's own cone.
// Cube maps (LwSamplerVSMCube) are looked up by the direction from LwShadowLightPos (z negated:
// the faces are laid out for a left-handed world, model/shadow_projection.h); their
// depth comes from the distance along the face's axis (LwShadowLightRange: near, far,
// far / (far - near)).

uniform bool LwShadowType;
uniform bool LwShadowMapType;
uniform bool LwShadowPCF;
uniform bool LwShadowBlocker;
uniform float LwShadowThreshold;
uniform mat4 LwShadowProjectionMatrixNear;
uniform mat4 LwShadowProjectionMatrixMiddle;
uniform mat4 LwShadowProjectionMatrixFar;
uniform vec4 LwShadowInvFactorNear;
uniform vec4 LwShadowInvFactorMiddle;
uniform vec4 LwShadowInvFactorFar;
uniform vec4 LwShadowMapRange;
uniform vec4 LwShadowMapRangeGrad;
uniform vec4 LwShadowLightPos;
uniform vec4 LwShadowLightRange;
uniform vec4 LwShadowSpotLightParam;
uniform float LwShadowDepthBias;
uniform float LwShadowPCFRadius;
uniform float LwShadowBorderGradation;
uniform float LwShadowVarianceEpsilon;
uniform float LwShadowPmaxPower;
uniform float LwShadowPmaxAmount;
uniform float LwShadowRandomFactor;
uniform vec4 LwShadowRandomTable[16];
uniform sampler2D LwSamplerShadowNear;
uniform sampler2D LwSamplerShadowMiddle;
uniform sampler2D LwSamplerShadowFar;
uniform sampler2D LwSamplerShadowBlockerNear;
uniform sampler2D LwSamplerShadowBlockerMiddle;
uniform sampler2D LwSamplerShadowBlockerFar;
uniform sampler2D LwSamplerVSMNear;
uniform sampler2D LwSamplerVSMMiddle;
uniform sampler2D LwSamplerVSMFar;
uniform samplerCube LwSamplerVSMCube;
uniform sampler2D LwSamplerShadowRandom;
uniform mat4 gLwView;

float shadowVariance(vec2 moments, float z)
{
    if (z <= moments.x)
        return 1.0;
    float variance = max(moments.y - moments.x * moments.x, LwShadowVarianceEpsilon);
    float d = z - moments.x;
    float p = variance / (variance + d * d);
    p = clamp((p - LwShadowPmaxAmount) / max(1.0 - LwShadowPmaxAmount, 1e-3), 0.0, 1.0);
    return pow(p, max(LwShadowPmaxPower, 1e-3));
}

float shadowDepth(sampler2D map, sampler2D blockers, vec2 uv, float z, float widthPerDepth)
{
    if (!LwShadowPCF)
        return z <= texture(map, uv).r ? 1.0 : 0.0;
    float angle = texture(LwSamplerShadowRandom, gl_FragCoord.xy * LwShadowRandomFactor).r * 6.2831853;
    mat2 turn = mat2(cos(angle), sin(angle), -sin(angle), cos(angle));
    float radius = LwShadowPCFRadius;
    if (LwShadowBlocker) {
        float found = 0.0, sum = 0.0;
        for (int i = 0; i < 16; ++i) {
            float d = texture(blockers, uv + turn * LwShadowRandomTable[i].xy * (2.0 * LwShadowPCFRadius)).r;
            if (d < z) {
                sum += d;
                found += 1.0;
            }
        }
        if (found == 0.0)
            return 1.0;
        float gap = z - sum / found;
        radius = clamp(gap * widthPerDepth * LwShadowThreshold, LwShadowPCFRadius / 16.0, 2.0 * LwShadowPCFRadius);
    }
    float lit = 0.0;
    for (int i = 0; i < 16; ++i) {
        vec2 at = uv + turn * LwShadowRandomTable[i].xy * radius;
        lit += z <= texture(map, at).r ? 1.0 : 0.0;
    }
    return lit / 16.0;
}

// The map's texture coordinates (row 0 at the top) and depth of a world point.
vec3 shadowCoord(mat4 projection, vec3 position)
{
    vec4 clip = vec4(position, 1.0) * projection;
    vec3 ndc = clip.xyz / clip.w;
    return vec3(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5, ndc.z);
}

// 1 lit, 0 shadowed, in map `index` (0 near, 1 middle, 2 far).
float shadowInMap(int index, vec3 position, bool last)
{
    mat4 projection = index == 0 ? LwShadowProjectionMatrixNear
                    : index == 1 ? LwShadowProjectionMatrixMiddle : LwShadowProjectionMatrixFar;
    vec3 c = shadowCoord(projection, position);
    if (any(lessThan(c.xy, vec2(0.0))) || any(greaterThan(c.xy, vec2(1.0))) || c.z < 0.0 || c.z > 1.0)
        return 1.0;
    float z = c.z - LwShadowDepthBias;
    float lit;
    if (LwShadowMapType) {
        vec2 moments = index == 0 ? texture(LwSamplerVSMNear, c.xy).rg
                     : index == 1 ? texture(LwSamplerVSMMiddle, c.xy).rg : texture(LwSamplerVSMFar, c.xy).rg;
        lit = shadowVariance(moments, z);
    } else {
        lit = index == 0 ? shadowDepth(LwSamplerShadowNear, LwSamplerShadowBlockerNear, c.xy, z, LwShadowInvFactorNear.w)
            : index == 1 ? shadowDepth(LwSamplerShadowMiddle, LwSamplerShadowBlockerMiddle, c.xy, z, LwShadowInvFactorMiddle.w)
                         : shadowDepth(LwSamplerShadowFar, LwSamplerShadowBlockerFar, c.xy, z, LwShadowInvFactorFar.w);
    }
    if (last && LwShadowBorderGradation > 0.0) {
        vec2 edge = min(c.xy, 1.0 - c.xy);
        float border = clamp(min(edge.x, edge.y) / (0.5 * LwShadowBorderGradation), 0.0, 1.0);
        lit = mix(1.0, lit, border);
    }
    return lit;
}

float shadowInCube(vec3 position)
{
    vec3 dir = position - LwShadowLightPos.xyz;
    float axis = max(max(abs(dir.x), abs(dir.y)), abs(dir.z));
    if (axis >= LwShadowLightRange.y || axis <= LwShadowLightRange.x)
        return 1.0;
    float z = LwShadowLightRange.z * (1.0 - LwShadowLightRange.x / axis) - LwShadowDepthBias;
    vec2 moments = texture(LwSamplerVSMCube, vec3(dir.xy, -dir.z)).rg; // the faces' left-handed layout
    return LwShadowMapType ? shadowVariance(moments, z) : (z <= moments.x ? 1.0 : 0.0);
}

float receivedShadow(vec3 position)
{
    if (!LwShadowType)
        return 1.0;
    if (LwShadowLightRange.y > 0.0)
        return shadowInCube(position);
    float depth = -(vec4(position, 1.0) * gLwView).z;
    position -= LwShadowLightPos.xyz * depth;
    int maps = int(LwShadowMapRange.w + 0.5);
    float lit;
    if (depth <= LwShadowMapRange.x || maps == 1) {
        lit = shadowInMap(0, position, maps == 1);
        if (maps > 1 && depth > LwShadowInvFactorNear.x)
            lit = mix(lit, shadowInMap(1, position, false), clamp((depth - LwShadowInvFactorNear.x) * LwShadowInvFactorNear.y, 0.0, 1.0));
    } else if (depth <= LwShadowMapRange.y || maps == 2) {
        lit = shadowInMap(1, position, maps == 2);
        if (maps > 2 && depth > LwShadowInvFactorMiddle.x)
            lit = mix(lit, shadowInMap(2, position, true), clamp((depth - LwShadowInvFactorMiddle.x) * LwShadowInvFactorMiddle.y, 0.0, 1.0));
    } else {
        lit = shadowInMap(2, position, true);
    }
    float fade = clamp(depth * LwShadowMapRangeGrad.x + LwShadowMapRangeGrad.y, 0.0, 1.0);
    return mix(lit, 1.0, fade);
}
