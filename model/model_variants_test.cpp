// The model unit's variants: the clip plane's move into clip space.
#include <gtest/gtest.h>

#include "foundation/math_view.h"
#include "model/model_plane_clip.h"

namespace {

RkMatrix44 translated(const RkMatrix44& m, const RkVec3& t)
{
    RkMatrix44 r = m;
    r.setRow(3, RkVec4(t, 1.0f));
    return r;
}

// A clip-space plane must give every point the same signed distance its world plane gives it,
// before the divide by w: dot(clip plane, (p, 1) x viewProjection) = normal . p - offset.
TEST(ModelVariants, ClipPlaneKeepsTheSameSideInClipSpace)
{
    RkMatrix44 scaled;
    scaled.m[0][0] = 2;
    scaled.m[1][1] = 0.5f;
    scaled.m[2][2] = -1;
    RkMatrix44 turned = translated(rkQuatToMatrix(rkQuatAxisAngle({0, 1, 0}, 0.7f)), {1, -2, 3});
    struct Case {
        const char* name;
        RkMatrix44 viewProjection;
        RkVec3 normal;
        f32 offset;
    };
    const Case cases[] = {
        {"identity", RkMatrix44::identity(), {0, 1, 0}, 0.5f},
        {"moved and scaled", translated(scaled, {0, 0, 5}), {0, 1, 0}, 0.5f},
        {"turned and moved, a tilted plane", turned, {0.6f, 0.8f, 0}, -1},
        {"a perspective camera", turned * rkPerspectiveFov(60, 1.5f, 0.1f, 100), {0, 0.8f, 0.6f}, 0.25f},
    };
    const RkVec3 points[] = {{0, 0, 0}, {0, 1, 0}, {3, -4, 2}, {-1, 0.5f, 7}};
    for (const Case& c : cases) {
        f32 plane[4];
        ASSERT_TRUE(modelClipSpacePlane(c.normal, c.offset, c.viewProjection, plane)) << c.name;
        for (const RkVec3& p : points) {
            const RkVec4 point(p, 1.0f);
            f32 clipDistance = 0;
            for (int i = 0; i < 4; ++i) {
                f32 clip = 0; // component i of point x viewProjection
                for (int j = 0; j < 4; ++j)
                    clip += point[j] * c.viewProjection.m[j][i];
                clipDistance += plane[i] * clip;
            }
            EXPECT_NEAR(clipDistance, rkDot(c.normal, p) - c.offset, 1e-4f) << c.name;
        }
    }
    f32 plane[4];
    EXPECT_FALSE(modelClipSpacePlane({0, 1, 0}, 0, RkMatrix44::zero(), plane)) << "no inverse";
}

} // namespace
