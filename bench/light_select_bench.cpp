// The light choice for one model, as every model's drawing asks for it: among 8, 64 and 1024
// lights (one infinite light and a hemisphere, the rest point and spot lights spread over a
// 200 x 200 field with a reach of 10, every other one with its own reach test), under a few
// shadow lights. Reported per model.
#include <benchmark/benchmark.h>

#include <random>

#include "model/hemisphere_light.h"
#include "model/infinite_light.h"
#include "model/light_system.h"
#include "model/point_light.h"
#include "model/shadow_light.h"
#include "model/spot_light.h"
#include "scene/unit_system.h"

namespace {

class bFixedShadowLight : public uShadowLight {
    RK_CLASS(bFixedShadowLight)

public:
    f32 strengthAt(const RkVec3& p) const override { return p.x > 0.0f ? 0.5f : 0.0f; }
};

struct Scene {
    sLight lights;
    sUnit units;
    std::vector<LightTarget> models;

    explicit Scene(u32 count)
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<f32> field(-100.0f, 100.0f);
        units.addUnit(new uInfiniteLight(), 0);
        units.addUnit(new uHemiSphereLight(), 0);
        for (u32 i = 2; i < count; ++i) {
            const RkVec3 at{field(random), 3.0f, field(random)};
            uLight* light;
            if (i % 3 == 0) {
                auto* spot = new uSpotLight();
                spot->mPos = at;
                spot->mEnd = 10;
                light = spot;
            } else {
                auto* point = new uPointLight();
                point->mPos = at;
                point->mEnd = 10;
                light = point;
            }
            light->mAttr = uLight::ATTR_PER_PIXEL | uLight::ATTR_SIMPLE | (i % 2 ? uLight::ATTR_REACH_TEST : 0);
            units.addUnit(light, 0);
        }
        for (u32 i = 0; i < 4; ++i) {
            auto* shadow = new bFixedShadowLight();
            shadow->mGroup = 1u << i;
            units.addUnit(shadow, 0);
        }
        units.move();
        for (u32 i = 0; i < 256; ++i)
            models.push_back({{field(random), 1.0f, field(random)}, 1.5f, 0xFFFFFFFFu});
    }
};

void BM_SelectLights(benchmark::State& state)
{
    Scene scene(u32(state.range(0)));
    LightSelection selection;
    size_t next = 0;
    for (auto _ : state) {
        scene.lights.select(scene.models[next], {}, {}, selection);
        benchmark::DoNotOptimize(selection);
        next = (next + 1) % scene.models.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SelectLights)->Arg(8)->Arg(64)->Arg(1024);

} // namespace

RK_REGISTER_CLASS(bFixedShadowLight, uShadowLight)

BENCHMARK_MAIN();
