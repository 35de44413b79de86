// Which lights a model gets: groups, kinds, taking part in the scene, roles, the lights' own
// reach tests, the "Lighting" limits and priorities, and the light lists themselves.
#include "model/light_selection.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "model/hemisphere_light.h"
#include "model/infinite_light.h"
#include "model/light_testing.h"
#include "model/point_light.h"
#include "model/spot_light.h"

namespace {

// Short names for the mAttr bits the cases combine: per-pixel is bit 3, simple bit 4, ambient bit
// 1 and the light's own reach test bit 6.
constexpr u8 kPerPixel = uLight::ATTR_PER_PIXEL;
constexpr u8 kSimple = uLight::ATTR_SIMPLE;
constexpr u8 kAmbient = uLight::ATTR_AMBIENT;
constexpr u8 kReach = uLight::ATTR_REACH_TEST;

// Here stands a light at (0,2,0) beside the model at the origin; Killed, Hidden and OtherScene are
// applied after activation so the light fails to take part; Far stands it at (100,0,0), so only
// the reach test can drop it.
enum class Where { Here, Killed, Hidden, OtherScene, Far };

struct LightSetup {
    const char* name;
    char kind; // I infinite, P point, S spot, H hemisphere
    u8 attr = kPerPixel;
    // Group 3 shares bits with the model's default 0xFFFFFFFF, so a light takes part unless a case
    // changes its group or the model's.
    u32 group = 3;
    u16 priority = 0;
    Where where = Where::Here;
};

struct Case {
    const char* what;
    std::vector<LightSetup> lights;
    LightLimits limits;
    std::vector<std::string> perPixel, simple;
    u32 modelGroup = 0xFFFFFFFFu;
};

uLight* make(LightStage& stage, const LightSetup& s)
{
    uLight* light = nullptr;
    // Only point and spot lights use this position; infinite and hemisphere lights ignore it.
    const RkVec3 at = s.where == Where::Far ? RkVec3{100, 0, 0} : RkVec3{0, 2, 0};
    switch (s.kind) {
    case 'I':
        light = stage.add<uInfiniteLight>();
        break;
    case 'P': {
        auto* p = stage.add<uPointLight>();
        p->mPos = at;
        light = p;
        break;
    }
    case 'S': {
        auto* p = stage.add<uSpotLight>();
        p->mPos = at;
        light = p;
        break;
    }
    // Any kind letter other than I, P or S gives a hemisphere light.
    default:
        light = stage.add<uHemiSphereLight>();
    }
    light->mAttr = s.attr;
    light->mGroup = s.group;
    light->mPriority = s.priority;
    return light;
}

// Turns the chosen lights back into case names in slot order; at() throws for a pointer the case
// never made, which fails the test instead of inventing a name.
std::vector<std::string> names(const uLight* const* chosen, u32 count, const std::map<const uLight*, std::string>& of)
{
    std::vector<std::string> out;
    for (u32 i = 0; i < count; ++i)
        out.push_back(of.at(chosen[i]));
    return out;
}

TEST(LightSelection, ChoosesByGroupKindSceneRoleReachLimitAndPriority)
{
    // Each pair is (perPixel, simple), the 1, 2 and 4 of the "Lighting" setting.
    const LightLimits low{1, 1}, medium{2, 2}, high{4, 4};
    // Three lights that qualify for both roles, so LOW and MEDIUM show each limit cutting off the
    // later list entries.
    const std::vector<LightSetup> three = {{"a", 'P', kPerPixel | kSimple}, {"b", 'P', kPerPixel | kSimple},
                                     {"c", 'P', kPerPixel | kSimple}};
    // Priorities 0, 2, 1, 2: b and d tie at the top and keep the list's order, and under a limit
    // of 2, c and a drop out.
    const std::vector<LightSetup> ranked = {{"a", 'P', kPerPixel, 3, 0}, {"b", 'P', kPerPixel, 3, 2},
                                      {"c", 'P', kPerPixel, 3, 1}, {"d", 'P', kPerPixel, 3, 2}};
    // In "groups" the model's 0x5 shares bit 1 with a and bit 4 with c but nothing with b's 2; in
    // "kinds" only the point light becomes simple and the hemisphere light gets no slot despite
    // its bits; in "roles" a light without bit 3 or 4 gets no slot even when ambient; in "HIGH"
    // the fifth light, e, misses the limit of 4.
    const Case cases[] = {
        {"groups", {{"a", 'P', kPerPixel, 1}, {"b", 'P', kPerPixel, 2}, {"c", 'P', kPerPixel, 4 | 8}}, high, {"a", "c"}, {},
         0x5},
        {"no shared group", {{"a", 'P', kPerPixel, 0x10}}, high, {}, {}, 0xF},
        {"kinds",
         {{"inf", 'I', kPerPixel | kSimple},
          {"pt", 'P', kPerPixel | kSimple},
          {"spot", 'S', kPerPixel | kSimple},
          {"hemi", 'H', kPerPixel | kSimple | kAmbient}},
         high,
         {"inf", "pt", "spot"},
         {"pt"}},
        {"taking part",
         {{"killed", 'P', kPerPixel, 3, 0, Where::Killed},
          {"hidden", 'P', kPerPixel, 3, 0, Where::Hidden},
          {"elsewhere", 'P', kPerPixel, 3, 0, Where::OtherScene},
          {"here", 'P', kPerPixel}},
         high,
         {"here"},
         {}},
        {"roles", {{"none", 'P', 0}, {"ambient only", 'P', kAmbient}, {"simple only", 'P', kSimple}}, high, {}, {"simple only"}},
        {"own reach test",
         {{"far, tested", 'P', kPerPixel | kReach, 3, 0, Where::Far},
          {"far, untested", 'P', kPerPixel, 3, 0, Where::Far},
          {"near, tested", 'S', kPerPixel | kReach}},
         high,
         {"far, untested", "near, tested"},
         {}},
        {"LOW", three, low, {"a"}, {"a"}},
        {"MEDIUM", three, medium, {"a", "b"}, {"a", "b"}},
        {"HIGH",
         {{"a", 'P'}, {"b", 'S'}, {"c", 'I'}, {"d", 'P'}, {"e", 'P'}},
         high,
         {"a", "b", "c", "d"},
         {}},
        {"priority under a limit", ranked, medium, {"b", "d"}, {}},
        {"priority order", ranked, high, {"b", "d", "c", "a"}, {}},
    };
    // Each case gets a fresh stage, and the map `of` names its lights for the comparison.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LightStage stage;
        std::map<const uLight*, std::string> of;
        std::vector<std::pair<uLight*, Where>> made;
        for (const LightSetup& s : c.lights) {
            uLight* light = make(stage, s);
            of[light] = s.name;
            made.push_back({light, s.where});
        }
        // Activation comes first so that the state set below is the only reason a light can fail
        // to take part.
        stage.activate();
        for (auto [light, where] : made) {
            if (where == Where::Killed)
                light->kill();
            if (where == Where::Hidden)
                light->setDrawable(false);
            if (where == Where::OtherScene)
                light->setTransView(0x02);
        }
        LightSelection s;
        // The model is a unit sphere at the origin with the case's light groups; the default
        // LightView records scene 0, the scene a light moved by setTransView(0x02) no longer takes
        // part in.
        stage.lights.select({{0, 0, 0}, 1.0f, c.modelGroup}, {}, c.limits, s);
        EXPECT_EQ(names(s.perPixel, s.perPixelCount, of), c.perPixel);
        EXPECT_EQ(names(s.simple, s.simpleCount, of), c.simple);
    }
}

// The lists hold kMaxLights (1024); the 1025th light is still constructed, but stays unregistered
// with system() null.
TEST(LightSelection, TheListRefusesThe1025thLightAndFillsHolesFromItsEnd)
{
    sLight lights;
    std::vector<std::unique_ptr<uPointLight>> made;
    for (u32 i = 0; i < sLight::kMaxLights + 1; ++i)
        made.push_back(std::make_unique<uPointLight>());
    EXPECT_EQ(lights.lightCount(), sLight::kMaxLights);
    EXPECT_EQ(made[sLight::kMaxLights - 1]->system(), &lights);
    EXPECT_EQ(made[sLight::kMaxLights]->system(), nullptr); // refused: it lights nothing
    EXPECT_FALSE(lights.addLight(made[0].get()));           // already registered

    // Removing the second moves the last into its place; the refused one is not in the list.
    made[1].reset();
    // Now 1023 entries: slot 1 holds what was the last registered light, entry 1023, while slot 2
    // keeps its light.
    EXPECT_EQ(lights.lightCount(), sLight::kMaxLights - 1);
    EXPECT_EQ(lights.light(1), made[sLight::kMaxLights - 1].get());
    EXPECT_EQ(lights.light(2), made[2].get());
    // The refused light never had mpSystem set, so removeEntry rejects it.
    EXPECT_FALSE(lights.removeLight(made[sLight::kMaxLights].get()));
    // Now there is room for it.
    EXPECT_TRUE(lights.addLight(made[sLight::kMaxLights].get()));
    // The newcomer takes the slot at the end of the list, index 1023.
    EXPECT_EQ(lights.light(sLight::kMaxLights - 1), made[sLight::kMaxLights].get());

    // cleanup unregisters without deleting, so the later destructors find mpSystem null and skip
    // removeLight.
    lights.cleanup();
    EXPECT_EQ(lights.lightCount(), 0u);
    EXPECT_EQ(made[0]->system(), nullptr);
    made.clear(); // deleting unregistered lights leaves the empty lists alone
    EXPECT_EQ(lights.lightCount(), 0u);
}

// Destroying the system first must clear each registered entry's back pointer, or the light
// destructors would call removeLight on a freed system.
TEST(LightSelection, LightsOutliveTheirSystemAndShadowLightsRegisterAlike)
{
    auto lights = std::make_unique<sLight>();
    auto light = std::make_unique<uInfiniteLight>();
    auto shadow = std::make_unique<tFixedShadowLight>();
    // Both counts are 1 because making a light or a shadow light registers it with the live
    // system.
    EXPECT_EQ(lights->lightCount(), 1u);
    EXPECT_EQ(lights->shadowLightCount(), 1u);
    lights.reset();
    EXPECT_EQ(light->system(), nullptr);
    EXPECT_EQ(shadow->system(), nullptr);
    light.reset(); // nothing left to leave
    shadow.reset();
}

} // namespace
