// The recorder: keys, state blocks, sub-scenes, parameters, marks and the limits of its memory.
#include "render/commands/trans_element.h"
#include "render/commands/trans_testing.h"

namespace {

using namespace transtest;

TEST(TransRecorder, KeysCarrySceneSubScenePassAndPriority)
{
    Kit kit;
    kit.trans.beginScene(5, 2);
    // beginScene puts the recorder in the main sub-scene at PASS_BEGIN with priority 0, and keeps
    // the viewport index of 2 apart from the key.
    EXPECT_EQ(kit.trans.key(), transKey(5, TRANS_MAIN_SUBSCENE, PASS_BEGIN, 0));
    kit.trans.setPass(PASS_TRANSPARENT);
    kit.trans.setPriority(0x12345);
    EXPECT_EQ(kit.trans.key(), transKey(5, 31, PASS_TRANSPARENT, 0x12345));
    EXPECT_EQ(transKeyScene(kit.trans.key()), 5u);
    EXPECT_EQ(transKeySubScene(kit.trans.key()), 31u);
    EXPECT_EQ(transKeyPass(kit.trans.key()), u32(PASS_TRANSPARENT));
    EXPECT_EQ(kit.trans.viewportIndex(), 2u);
    // The value is masked to TRANS_PRIORITY_MASK, so scene, sub-scene and pass stay as they were.
    kit.trans.setPriority(0xFFFFFFFF); // only the priority bits change
    EXPECT_EQ(kit.trans.key(), transKey(5, 31, PASS_TRANSPARENT, TRANS_PRIORITY_MASK));
    EXPECT_STREQ(transPassName(PASS_TRANSPARENT_NZ), "TRANSPARENT_NZ");
    // A pass number out of range has no name and yields null.
    EXPECT_EQ(transPassName(PASS_COUNT), nullptr);
}

TEST(TransRecorder, SubScenesStackAndTakeNumbersBelowTheMainScene)
{
    Kit kit;
    kit.trans.beginScene(1, 0);
    kit.trans.setBlend(0x12345678);
    u32 first = kit.trans.takeSubScenes(3);
    // Sub-scene numbers are handed out downward from the main scene's 31, so three of them are 28,
    // 29 and 30.
    EXPECT_EQ(first, 28u); // numbers 28, 29 and 30
    // Only numbers 0 to 27 are left, so 29 more fail; 28 more succeed and start at 0, after which
    // even one more fails.
    EXPECT_EQ(kit.trans.takeSubScenes(29), cTrans::kNoSubScene);
    EXPECT_EQ(kit.trans.takeSubScenes(28), 0u);
    EXPECT_EQ(kit.trans.takeSubScenes(1), cTrans::kNoSubScene);

    ASSERT_TRUE(kit.trans.beginSubScene(first, 8, "ShadowCast", nullptr));
    EXPECT_EQ(kit.trans.key(), transKey(1, first, PASS_BEGIN, 0));
    EXPECT_EQ(kit.trans.sceneKind(), 8u);
    // Entering a sub-scene resets the blend to BLEND_DEFAULT and sets its own kind; both come back
    // to the scene's values when it ends.
    EXPECT_EQ(kit.trans.blend(), u32(BLEND_DEFAULT));
    ASSERT_TRUE(kit.trans.beginSubScene(first + 1, 2, "Mirror", nullptr));
    ASSERT_TRUE(kit.trans.beginSubScene(first + 2, 16, "Env Cube", nullptr));
    // The nesting is three deep already, so a fourth begin is refused.
    EXPECT_FALSE(kit.trans.beginSubScene(first, 1, "too deep", nullptr));
    // The main sub-scene's number cannot be begun as a sub-scene.
    EXPECT_FALSE(kit.trans.beginSubScene(TRANS_MAIN_SUBSCENE, 1, "not a sub-scene", nullptr));
    kit.trans.endSubScene();
    kit.trans.endSubScene();
    kit.trans.endSubScene();
    kit.trans.endSubScene(); // one more than begun: stays at the scene
    EXPECT_EQ(kit.trans.key(), transKey(1, 31, PASS_BEGIN, 0));
    EXPECT_EQ(kit.trans.blend(), 0x12345678u);
    EXPECT_EQ(kit.trans.sceneKind(), 1u);
    // Each sub-scene left its marker, under the sub-scene's own key.
    EXPECT_EQ(kit.trans.tagCount(), 3u);
    EXPECT_EQ(kit.trans.keys()[0].key, transKey(1, first, PASS_BEGIN, 0));
}

TEST(TransRecorder, ParametersAreCopiedOnlyWhenTheyChange)
{
    Kit kit;
    const f32 a[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // A count of 2 covers all eight floats; b differs only in the eighth and still counts as a
    // change.
    ASSERT_TRUE(kit.trans.setFloats(4, a, 2));
    const void* first = kit.trans.parameter(4).data;
    u32 used = kit.trans.usedBytes();
    ASSERT_TRUE(kit.trans.setFloats(4, a, 2));
    EXPECT_EQ(kit.trans.parameter(4).data, first);
    // When the values are equal, nothing new is copied into command memory, so usedBytes stays the
    // same.
    EXPECT_EQ(kit.trans.usedBytes(), used);
    const f32 b[8] = {1, 2, 3, 4, 5, 6, 7, 9};
    ASSERT_TRUE(kit.trans.setFloats(4, b, 2));
    EXPECT_NE(kit.trans.parameter(4).data, first);
    EXPECT_EQ(static_cast<const f32*>(first)[7], 8.0f); // the earlier copy stays for draws made before

    // Slot kParameterSlots is one past the last slot: the set is refused and that slot reads as
    // having no value.
    EXPECT_FALSE(kit.trans.setFloats(cTrans::kParameterSlots, a, 1));
    EXPECT_EQ(kit.trans.parameter(cTrans::kParameterSlots).data, nullptr);
    ASSERT_TRUE(kit.trans.setBool(9, true));
    EXPECT_EQ(kit.trans.parameter(9).word, 1u);
    ASSERT_TRUE(kit.trans.setFloatArray(10, a, 2));
    EXPECT_EQ(static_cast<const TransFloatArray*>(kit.trans.parameter(10).data)->count, 2u);
}

TEST(TransRecorder, DrawsMarkEveryElementTheyUseForTheirBuffer)
{
    Kit kit;
    // The frame is recorded into buffer 1, so every element a draw touches is marked for buffer 1
    // and none for buffer 0.
    kit.beginFrame(1);
    cTrans::Technique* technique = kit.technique({}, {}, {{40, 0, 0}});
    cTrans::Texture* sampled = kit.renderTexture(8, 8);
    cTrans::Texture* target = kit.renderTexture(8, 8);
    cTrans::Target t;
    t.color = target;
    kit.trans.recordTarget(t);
    kit.trans.setTechnique(technique);
    kit.trans.setSampler(40, sampled);
    ASSERT_TRUE(kit.draw());
    for (cTrans::Element* e : std::initializer_list<cTrans::Element*>{technique, sampled, target, kit.declaration, kit.quad}) {
        EXPECT_TRUE(e->usedBy(1)) << e->className();
        EXPECT_FALSE(e->usedBy(0)) << e->className();
    }
}

TEST(TransRecorder, ADrawWithoutShadersForItsPassRecordsNothing)
{
    Kit kit;
    kit.trans.recordTarget({});
    u32 before = kit.trans.tagCount();
    EXPECT_FALSE(kit.draw()); // no technique
    cTrans::Technique* technique = kit.technique({}, {});
    // Pass index 1 does not exist in a technique with one pass, so the draw finds no shaders.
    kit.trans.setTechnique(technique, 1, 0); // it has one pass only
    EXPECT_FALSE(kit.draw());
    auto* broken = kit.keep(cTrans::Technique::create(*kit.registry, {shader(RdShaderStage::Vertex)},
                                                      {shader(RdShaderStage::Pixel)}, 1, 1, {0x00010000}));
    ASSERT_NE(broken, nullptr);
    kit.trans.setTechnique(broken); // a selection naming a vertex shader that is not there
    EXPECT_FALSE(kit.draw());
    // Each failed draw left no tag behind.
    EXPECT_EQ(kit.trans.tagCount(), before);
}

TEST(TransRecorder, AFullRecorderDropsTheRestOfItsFrameAndSaysSoOnce)
{
    // Command memory is kept small, so only a few draws fit before the recorder is full.
    Kit kit(2048, 1024);
    cTrans::Technique* technique = kit.technique({}, {});
    kit.trans.setTechnique(technique);
    kit.trans.recordTarget({});
    testing::internal::CaptureStderr();
    u32 drawn = 0;
    while (kit.draw())
        ++drawn;
    EXPECT_GT(drawn, 3u);
    EXPECT_TRUE(kit.trans.full());
    // Once full, even a small record is refused: it would land after the dropped ones.
    EXPECT_FALSE(kit.trans.recordScissor({0, 0, 1, 1}));
    EXPECT_FALSE(kit.trans.recordTarget({}));
    // Three records were dropped: the draw that ended the loop, the scissor and the target.
    EXPECT_EQ(kit.trans.droppedCount(), 3u);
    kit.beginFrame(); // a new frame starts empty, and the recorder does not say it again
    kit.trans.setTechnique(technique);
    while (kit.draw()) {
    }
    std::string said = testing::internal::GetCapturedStderr();
    // When the first and last positions of the text match, the message was printed at most once
    // over both frames.
    EXPECT_EQ(said.find("is full"), said.rfind("is full")) << said;
    EXPECT_NE(said.find("cTrans 0"), std::string::npos) << said;
    // What fit replays whole.
    kit.beginFrame();
    kit.trans.setTechnique(technique);
    kit.trans.recordTarget({});
    while (kit.draw()) {
    }
    // Every tag but one is a draw; the one left over is the target recorded first.
    EXPECT_EQ(only(kit.replay(), {"drawPrimitive"}).size(), kit.trans.tagCount() - 1);
    EXPECT_LE(kit.trans.usedBytes(), kit.trans.sizeBytes());
}

TEST(TransRecorder, AFullKeyArrayDropsRecords)
{
    // Command memory is ample, but the key array has room for only 4 entries, so the fifth record
    // is refused.
    Kit kit(64 * 1024, 4);
    for (u32 i = 0; i < 4; ++i)
        EXPECT_TRUE(kit.trans.recordScissor({0, 0, 1, 1}));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(kit.trans.recordScissor({0, 0, 1, 1}));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(kit.trans.tagCount(), 4u);
}

TEST(TransRecorder, DynamicGeometryStaysInsideItsShare)
{
    Kit kit;
    auto* vertices = kit.keep(cTrans::VertexBuffer::create(*kit.registry, 4096, cTrans::Element::FLAG_DYNAMIC));
    auto* indices = kit.keep(cTrans::IndexBuffer::create(*kit.registry, 1024, cTrans::Element::FLAG_DYNAMIC));
    u8* vertexMemory = static_cast<u8*>(vertices->lock(0, 0));
    u16* indexMemory = static_cast<u16*>(indices->lock(0, 0));
    cTrans::FrameMemory memory;
    memory.frameBase = kit.commands.data();
    memory.commandEnd = u32(kit.commands.size());
    memory.keys = kit.keys.data();
    memory.keyCapacity = u32(kit.keys.size());
    memory.vertices = vertexMemory + 1024; // the second quarter is this recorder's
    memory.vertexBytes = 1024;
    memory.vertexBuffer = vertices;
    memory.vertexOffset = 1024;
    memory.indices = indexMemory + 16;
    memory.indexCount = 32;
    memory.indexBuffer = indices;
    memory.indexStart = 16;
    kit.trans.beginFrame(memory);

    cTrans::Stream stream;
    void* first = kit.trans.allocVertices(10, 20, &stream);
    ASSERT_EQ(first, vertexMemory + 1024);
    EXPECT_EQ(stream.buffer, vertices);
    EXPECT_EQ(stream.offset, 1024u);
    EXPECT_EQ(stream.stride, 20u);
    void* second = kit.trans.allocVertices(4, 16, &stream);
    // 10 vertices of 20 bytes take 200 bytes; the next allocation starts at the next 16-byte
    // boundary, 208.
    EXPECT_EQ(second, vertexMemory + 1024 + 208); // 200 bytes, then 16-byte aligned
    EXPECT_EQ(stream.offset, 1024u + 208);
    testing::internal::CaptureStderr();
    // 1600 bytes exceed the 816 bytes left of this recorder's 1024-byte share.
    EXPECT_EQ(kit.trans.allocVertices(100, 16, &stream), nullptr); // 1600 bytes do not fit
    // The product of these two values does not fit in 32 bits; the request is refused and returns
    // null.
    EXPECT_EQ(kit.trans.allocVertices(0xFFFFFFFF, 0xFFFFFFFF, &stream), nullptr);
    cTrans::IndexBuffer* buffer = nullptr;
    u32 start = 0;
    EXPECT_EQ(kit.trans.allocIndices(30, &buffer, &start), indexMemory + 16);
    EXPECT_EQ(start, 16u);
    // 30 of the 32 index slots are taken, so a request for 3 more is refused.
    EXPECT_EQ(kit.trans.allocIndices(3, &buffer, &start), nullptr);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("dynamic geometry"), said.rfind("dynamic geometry")) << said;
    // Running out of geometry drops those draws only: recording goes on.
    EXPECT_FALSE(kit.trans.full());
    EXPECT_TRUE(kit.trans.recordScissor({0, 0, 1, 1}));
    // 16 more bytes still fit at offset 208, so only the requests that were too large failed.
    EXPECT_NE(kit.trans.allocVertices(1, 16, &stream), nullptr);
    vertices->unlock();
    indices->unlock();
}

TEST(TransRecorder, ARecorderWithoutMemoryRecordsNothing)
{
    // A recorder with no frame memory given by beginFrame refuses every record and every vertex
    // request.
    cTrans trans;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(trans.recordScissor({0, 0, 1, 1}));
    cTrans::Stream stream;
    EXPECT_EQ(trans.allocVertices(1, 16, &stream), nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(trans.tagCount(), 0u);
}

} // namespace
