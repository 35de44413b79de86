// The circle of confusion of the depth of field (tLwFilterDOF): signed, negative in front of the
// focus and positive behind it, as a part of the largest blur (-1..1).
//   gLwFilterDepth   q x near, q, near, far of the projection
//   gLwFilterParam0  focus distance, near distance (full blur in front), far distance (full blur
//                    behind), kind (0 by distances, 1 by lens)
//   gLwFilterParam1  near limit, far limit (the largest blur each side, 0..1), CoC scale, CoC bias
//   gLwFilterParam2  aperture, focal length (lens kind)

uniform vec4 gLwFilterDepth;
uniform vec4 gLwFilterParam0;
uniform vec4 gLwFilterParam1;
uniform vec4 gLwFilterParam2;

float circleOfConfusion(float depth)
{
    float d = viewDistance(depth, gLwFilterDepth);
    float focus = gLwFilterParam0.x;
    float coc;
    if (gLwFilterParam0.w > 0.5) {
        // A thin lens: the blur disc grows with the aperture and the distance from the focus.
        float f = gLwFilterParam2.y;
        coc = gLwFilterParam2.x * f * (d - focus) / max(d * abs(focus - f), 1e-4);
        coc = coc * gLwFilterParam1.z + gLwFilterParam1.w * sign(coc);
    } else if (d < focus) {
        coc = -clamp((focus - d) / max(focus - gLwFilterParam0.y, 1e-4), 0.0, 1.0);
    } else {
        coc = clamp((d - focus) / max(gLwFilterParam0.z - focus, 1e-4), 0.0, 1.0);
    }
    return clamp(coc, -gLwFilterParam1.x, gLwFilterParam1.y);
}
