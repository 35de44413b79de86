// Replay on the null device: what reaches the device for small record scripts.
#include <functional>

#include "render/commands/trans_element.h"
#include "render/commands/trans_testing.h"

namespace {

using namespace transtest;
using Lines = std::vector<std::string>;

// A named record script, the trace prefixes it keeps, and the lines expected after filtering the
// replay's trace by them.
struct ScriptCase {
    const char* name;
    std::function<void(Kit&)> script;
    std::vector<std::string> prefixes; // the trace lines looked at
    Lines expected;
};

// Each case runs on a fresh kit with an empty technique and compares only the trace lines that
// start with its prefixes.
TEST(TransReplay, ScriptsSendOnlyWhatChanges)
{
    const u32 mirror = DS_DEFAULT | DS_MIRROR;
    // The default word with its three-bit cull field at DS_CULL_SHIFT replaced by
    // counter-clockwise; noCull does the same with none.
    const u32 counterClockwise = (DS_DEFAULT & ~(7u << DS_CULL_SHIFT)) | u32(RdCull::CounterClockwise) << DS_CULL_SHIFT;
    const u32 noCull = (DS_DEFAULT & ~(7u << DS_CULL_SHIFT)) | u32(RdCull::None) << DS_CULL_SHIFT;
    const ScriptCase cases[] = {
        {"equal draws send their state once",
         [](Kit& k) {
             // An empty target record draws into the kit's colour surface, the 64x64 surface seen
             // in other cases.
             k.trans.recordTarget({});
             // Three equal draws: stream, states and shaders are sent before the first only, while
             // each draw reaches the device.
             k.draw();
             k.draw();
             k.draw();
         },
         {"setStreamSource(0", "setRenderState", "setVertexShader", "setPixelShader", "draw"},
         {"setStreamSource(0, 0, 16)", "setRenderState(6, 0x2)", "setRenderState(12, 0x1)", "setVertexShader",
          "setPixelShader", "drawPrimitive(5, 0, 2)", "drawPrimitive(5, 0, 2)", "drawPrimitive(5, 0, 2)"}},
        {"a depth-only pass draws without colour writes or alpha test",
         [](Kit& k) {
             k.trans.recordTarget({});
             k.trans.setDrawState(DS_DEFAULT | DS_ALPHA_TEST);
             // The first draw runs depth-only; switching back makes the second draw's word differ,
             // so its states are sent again.
             k.trans.recordDepthOnly(true);
             k.draw();
             k.trans.recordDepthOnly(false);
             k.draw();
         },
         {"setRenderState", "draw"},
         {"setRenderState(6, 0x2)", "setRenderState(8, 0x0)", "setRenderState(12, 0x1)", "drawPrimitive(5, 0, 2)",
          "setRenderState(3, 0x1)", "setRenderState(4, 0x5)", "setRenderState(5, 0x8)", "setRenderState(8, 0xF)",
          "drawPrimitive(5, 0, 2)"}},
        {"mirrored drawing swaps the cull sense",
         [=](Kit& k) {
             k.trans.recordTarget({});
             // The mirrored default sends a different cull value than the plain default, and a
             // mirrored counter-clockwise word sends the same value as the plain default.
             for (u32 word : {u32(DS_DEFAULT), mirror, counterClockwise | DS_MIRROR, noCull | DS_MIRROR}) {
                 k.trans.setDrawState(word);
                 k.draw();
             }
         },
         {"setRenderState(6"},
         {"setRenderState(6, 0x2)", "setRenderState(6, 0x3)", "setRenderState(6, 0x2)", "setRenderState(6, 0x1)"}},
        {"a half-size target halves viewports, rounding sizes up",
         [](Kit& k) {
             cTrans::Target half;
             half.color = k.renderTexture(32, 32);
             half.halfSize = true;
             k.trans.recordTarget(half);
             // bindTarget caches the full-target viewport without a device call, so the halved
             // viewport is the first setViewport line and the clear's full viewport the second.
             k.trans.setViewport({10, 6, 41, 21, 0.0f, 1.0f});
             k.draw();
             k.trans.recordClear(RD_CLEAR_TARGET, 0, 1.0f, 0); // over the whole target
         },
         {"setViewport", "setRenderTarget(0"},
         {"setRenderTarget(0, 32x32)", "setViewport(5, 3, 21, 11)", "setViewport(0, 0, 32, 32)"}},
        {"two equal target records change the target once",
         [](Kit& k) {
             cTrans::Target target;
             target.color = k.renderTexture(32, 32);
             k.trans.recordTarget(target);
             k.draw();
             // The equal record matches by sameAs: no target call, and the scene stays open for
             // the second draw; the endScene before the 64x64 target comes from bindTarget.
             k.trans.recordTarget(target);
             k.draw();
             k.trans.recordTarget({});
             k.draw();
         },
         {"setRenderTarget(0", "beginScene", "endScene"},
         {"setRenderTarget(0, 32x32)", "beginScene", "endScene", "setRenderTarget(0, 64x64)", "beginScene", "endScene"}},
        {"a target without depth clears its colour only",
         [](Kit& k) {
             cTrans::Target target;
             target.depth = false;
             k.trans.recordTarget(target);
             // Asks for all three clear bits; with no depth surface only the target bit is sent.
             k.trans.recordClear(RD_CLEAR_TARGET | RD_CLEAR_DEPTH | RD_CLEAR_STENCIL, 0xFF102030, 1.0f, 0);
         },
         {"setDepthStencilSurface", "clear"},
         {"setDepthStencilSurface(0x0)", "clear(0, 0x1, 0xFF102030, 1, 0)"}},
        {"a raw render state makes the next draw compare its words again",
         [](Kit& k) {
             k.trans.recordTarget({});
             k.draw();
             // The raw state changes cull and marks the words unknown, so the next draw expands
             // its word and sends the cull value back.
             k.trans.recordRenderState(RdRenderState::CullMode, u32(RdCull::None));
             k.draw();
         },
         {"setRenderState(6", "draw"},
         {"setRenderState(6, 0x2)", "drawPrimitive(5, 0, 2)", "setRenderState(6, 0x1)", "setRenderState(6, 0x2)",
          "drawPrimitive(5, 0, 2)"}},
        {"draws before any target are skipped",
         [](Kit& k) { k.draw(); },
         {"draw", "setViewport"},
         {}},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        Kit kit;
        kit.trans.setTechnique(kit.technique({}, {}));
        c.script(kit);
        // only keeps the trace lines that start with any of the case's prefixes.
        EXPECT_EQ(only(kit.replay(), c.prefixes), c.expected);
    }
}

TEST(TransReplay, ConstantsFollowTheirRegistersWhenShadersPlaceAParameterElsewhere)
{
    Kit kit;
    // Parameter 7 sits at c2 in one shader and at c5 in the other, which keeps parameter 8 at c2.
    cTrans::Technique* first = kit.technique({}, {{7, 2, 0}});
    cTrans::Technique* second = kit.technique({}, {{7, 5, 0}, {8, 2, 0}});
    const f32 seven[4] = {7, 7, 7, 7}, eight[4] = {8, 8, 8, 8};
    kit.trans.recordTarget({});
    kit.trans.setFloats(7, seven, 1);
    kit.trans.setFloats(8, eight, 1);
    kit.trans.setTechnique(first);
    kit.draw();
    kit.trans.setTechnique(second);
    kit.draw();
    // The first shader puts parameter 7 back at c2, which holds parameter 8's address after the
    // second shader, so c2 is sent again; the final draw sends no constants.
    kit.trans.setTechnique(first);
    kit.draw();
    kit.draw();
    EXPECT_EQ(only(kit.replay(), {"setPixelShaderConstantF", "draw"}),
              (Lines{"setPixelShaderConstantF(2, 1)", "drawPrimitive(5, 0, 2)", "setPixelShaderConstantF(5, 1)",
                     "setPixelShaderConstantF(2, 1)", "drawPrimitive(5, 0, 2)", "setPixelShaderConstantF(2, 1)",
                     "drawPrimitive(5, 0, 2)", "drawPrimitive(5, 0, 2)"}));
}

TEST(TransReplay, AChangedValueIsSentAndAnEqualOneIsNot)
{
    Kit kit;
    kit.trans.setTechnique(kit.technique({{3, 0, 0}}, {}));
    const f32 a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8};
    kit.trans.recordTarget({});
    kit.trans.setFloats(3, a, 1);
    kit.draw();
    kit.trans.setFloats(3, a, 1); // the same values: nothing copied, nothing sent
    kit.draw();
    // A different array has a different address, so register 0 is sent again.
    kit.trans.setFloats(3, b, 1);
    kit.draw();
    EXPECT_EQ(only(kit.replay(), {"setVertexShaderConstantF"}),
              (Lines{"setVertexShaderConstantF(0, 1)", "setVertexShaderConstantF(0, 1)"}));
}

TEST(TransReplay, SamplersBindTheFramesCopyAndTheirStates)
{
    Kit kit;
    ShaderSamplerState states[1] = {ShaderSamplerState::make(RdTextureAddress::Clamp, RdTextureFilter::Linear,
                                                             RdTextureFilter::Linear, RdTextureFilter::None)};
    // A replay made by the test so the sampler table can be set; kit.replay plays the frame
    // through it.
    TransReplay replay(*kit.device);
    replay.setSamplerStates(states, 1);
    cTrans::Texture* texture = kit.renderTexture(16, 16);
    kit.trans.setTechnique(kit.technique({}, {}, {{20, 3, 0}}));
    kit.trans.recordTarget({});
    // Parameter 20 is bound at sampler register 3 of the vertex shader's bindings, which sets
    // stage 3 in the trace.
    kit.trans.setSampler(20, texture);
    kit.draw();
    kit.draw();
    Lines lines = kit.replay(&replay);
    // The target change unbinds every stage; the two draws bind the texture once.
    EXPECT_EQ(only(lines, {"setTexture(3"}), (Lines{"setTexture(3, none)", "setTexture(3, texture)"}));
    // Both filtered states are sent once over the two draws, since the stage is known after the
    // first.
    EXPECT_EQ(only(lines, {"setSamplerState(3, 0", "setSamplerState(3, 4"}),
              (Lines{"setSamplerState(3, 0, 0x3)", "setSamplerState(3, 4, 0x2)"}));
}

TEST(TransReplay, TheFrameEndRecordDrawsIntoTheBackBufferWithoutDepth)
{
    Kit kit;
    kit.trans.setTechnique(kit.technique({}, {}));
    kit.trans.recordTarget({});
    kit.draw();
    kit.trans.setPass(PASS_SCREEN);
    // The frame-end record moves drawing to the back buffer; the screen-pass draw after it runs
    // there without depth, so the depth surface is set to null.
    kit.trans.recordFrameEnd(kSize, kSize);
    kit.draw();
    Lines lines = only(kit.replay(), {"setRenderTarget(0", "setDepthStencilSurface", "beginScene", "endScene"});
    EXPECT_EQ(lines, (Lines{"setRenderTarget(0, 64x64)", "setDepthStencilSurface(64x64)", "beginScene", "endScene",
                            "setRenderTarget(0, 64x64)", "setDepthStencilSurface(0x0)", "beginScene", "endScene"}));
}

TEST(TransReplay, CallbacksRunOnTheReplayAndMayEndTheScene)
{
    Kit kit;
    kit.trans.setTechnique(kit.technique({}, {}));
    kit.trans.recordTarget({});
    kit.draw();
    int calls = 0;
    // The callback ends the scene before it runs, and its cull change is unknown to the replay.
    // The replay forgets its render states and sends the draw's cull value again inside a new
    // scene.
    kit.trans.recordCallback(
        [](RdDevice& device, void* a, void*) {
            ++*static_cast<int*>(a);
            device.setRenderState(RdRenderState::CullMode, u32(RdCull::None)); // behind the replay's back
        },
        &calls, nullptr, true);
    kit.draw();
    Lines lines = only(kit.replay(), {"setRenderState(6", "beginScene", "endScene"});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lines, (Lines{"beginScene", "setRenderState(6, 0x2)", "endScene", "setRenderState(6, 0x1)",
                            "beginScene", "setRenderState(6, 0x2)", "endScene"}));
}

TEST(TransReplay, PassCountersAndDisabledPasses)
{
    Kit kit;
    kit.trans.setTechnique(kit.technique({}, {}));
    kit.trans.recordTarget({});
    kit.trans.setPass(PASS_SOLID);
    kit.draw();
    kit.draw();
    kit.trans.setPass(PASS_EFFECT);
    kit.draw();
    TransReplay replay(*kit.device);
    // The effect pass's draw is skipped, but its entry still counts as a command.
    replay.setPassEnabled(PASS_EFFECT, false);
    Lines lines = kit.replay(&replay);
    EXPECT_EQ(only(lines, {"draw"}).size(), 2u);
    EXPECT_EQ(replay.counters(PASS_SOLID).mesh, 2u);
    // Two draws of two primitives each.
    EXPECT_EQ(replay.counters(PASS_SOLID).polygon, 4u);
    // The shader is sent once for both solid draws.
    EXPECT_EQ(replay.counters(PASS_SOLID).vertexShader, 1u);
    EXPECT_EQ(replay.counters(PASS_EFFECT).command, 1u);
    EXPECT_EQ(replay.counters(PASS_EFFECT).mesh, 0u);
}

} // namespace
