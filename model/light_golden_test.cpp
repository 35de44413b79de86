// The lit textured surface under lights the light system chose for it: one infinite, two point
// and one spot light as per-pixel lights and a hemisphere light as the ambient term, through a
// camera of the camera system and the whole pipeline on llvmpipe. Lights that must not reach
// the surface stand first in the list (another light group, hidden, another scene), so any of
// them taken would push a wanted one out and change the picture.
#include <gtest/gtest.h>

#include "model/hemisphere_light.h"
#include "model/infinite_light.h"
#include "model/light_testing.h"
#include "model/point_light.h"
#include "model/spot_light.h"
#include "render/camera_system.h"
#include "render/free_camera.h"
#include "render/gl/gl_render_system_testing.h"
#include "render/gl/lit_surface_testing.h"
#include "render/shader_system.h"
#include "render/trans_draw_context.h"
#include "scene/unit_system.h"

// The lit quad as a model would draw it: its lights chosen for its bounding sphere first.
class tSelectedLightQuad : public tLitQuad {
    RK_CLASS(tSelectedLightQuad)

public:
    void draw(cDrawContext& context) override
    {
        cTrans& trans = transOf(context);
        sLight::sInstance->apply(trans, {{0, 0, 0}, 1.4143f, mLightGroup});
        tLitQuad::draw(context);
    }

    u32 mLightGroup = 0x3;
};
RK_REGISTER_CLASS(tSelectedLightQuad, tLitQuad)

namespace {

TEST(LightGolden, TheLitSurfaceUnderTheLightsChosenForIt)
{
    LitSurfaceStage stage;
    ASSERT_TRUE(stage.make());
    sRender* render = stage.render;
    auto* units = new sUnit();
    auto* cameras = new sCamera();
    auto* lights = new sLight();

    // Lights that must be passed over.
    auto* otherGroup = addLight<uPointLight>(*units, {1, 0, 0}, 4);
    otherGroup->mPos = {0, 0, 1};
    otherGroup->mGroup = 0x4;
    auto* hidden = addLight<uInfiniteLight>(*units, {1, 0, 1}, 2);
    auto* elsewhere = addLight<uPointLight>(*units, {0, 1, 0}, 4);
    elsewhere->mPos = {0, 0, 1};
    elsewhere->setTransView(0x02);

    // A cool sky from the upper left and front.
    auto* sky = addLight<uInfiniteLight>(*units, {0.35f, 0.42f, 0.65f}, 0.45f);
    sky->mDir = {-0.6f, 0.5f, 0.7f};
    // A warm lamp low on the left and a teal one high on the right, close to the surface.
    auto* warm = addLight<uPointLight>(*units, {1.0f, 0.55f, 0.2f}, 1.2f);
    warm->mPos = {-0.9f, -0.5f, 0.6f};
    warm->mStart = 0.2f;
    warm->mEnd = 1.6f;
    auto* teal = addLight<uPointLight>(*units, {0.2f, 0.8f, 0.75f}, 1.2f);
    teal->mPos = {0.95f, 0.55f, 0.45f};
    teal->mStart = 0.2f;
    teal->mEnd = 1.4f;
    // A spot from above and in front, aimed at the lower right of the surface.
    auto* spot = addLight<uSpotLight>(*units, {1.0f, 0.95f, 0.85f}, 2.0f);
    spot->mPos = {0.6f, 1.4f, 2.0f};
    spot->mTargetMode = uSpotLight::TARGET_POINT;
    spot->mTargetPos = {0.35f, -0.395f, 0.216f};
    spot->mCone = 24;
    spot->mSpread = 8;
    spot->mStart = 2;
    spot->mEnd = 5;
    // The ambient term: sky above, ground below.
    auto* ambient = addLight<uHemiSphereLight>(*units, {0.2f, 0.22f, 0.3f}, 0.7f);
    ambient->mRevColor = {0.12f, 0.08f, 0.05f, 1};

    tSelectedLightQuad* quad = new tSelectedLightQuad();
    quad->mpMaterial = stage.surface.material;
    quad->mpDeclaration = stage.surface.declaration;
    quad->setTransMode(1);
    ASSERT_TRUE(units->addUnit(quad, 2));
    auto* camera = new uFreeCamera();
    camera->mCameraPos = {0, 0, 3};
    ASSERT_TRUE(units->addUnit(camera, 1));
    sCamera::Viewport& view = cameras->viewport(0);
    view.mActive = true;
    view.mClearColor = 0xFF182028;
    view.setCamera(camera);

    for (int i = 0; i < 3; ++i) {
        render->beginFrame();
        units->move();
        if (i == 0)
            hidden->setDrawable(false);
        cameras->move();
        render->move();
        render->endFrame();
    }
    EXPECT_EQ(render->mPassProfile[PASS_SOLID].mMesh, 1u);
    LightSelection chosen;
    lights->select({{0, 0, 0}, 1.4143f, 0x3}, {}, {}, chosen);
    ASSERT_EQ(chosen.perPixelCount, 4u);
    EXPECT_EQ(chosen.perPixel[0], sky);
    EXPECT_EQ(chosen.perPixel[3], spot);

    const GoldenImage image = glrender::presentedImage(*render);
    ASSERT_EQ(image.width, 320u);
    ASSERT_EQ(image.height, 180u);
    EXPECT_GOLDEN("lights_selected", image);

    delete units;
    delete lights;
    delete cameras;
}

} // namespace
