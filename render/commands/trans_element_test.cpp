// Elements: reference counts, deferred destruction, the registry's limits, shared declarations,
// textures and what happens around a device reset.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "render/null/null_device.h"
#include "render/commands/trans_buffers.h"
#include "render/commands/trans_element.h"
#include "render/commands/trans_texture.h"

// An element that counts its lives.
class tProbeElement : public cTrans::Element {
    RK_CLASS(tProbeElement)

public:
    // Counts constructions minus destructions, so a test can tell whether the registry has deleted
    // a probe without touching a pointer that may be gone.
    static inline int sAlive = 0;
    // Count calls of lose and restore; registration calls restore once when the device is up, so
    // two probes already give a restore count of 2.
    static inline int sLost = 0, sRestored = 0;
    tProbeElement() { ++sAlive; }
    ~tProbeElement() override { --sAlive; }
    void lose() override { ++sLost; }
    void restore() override { ++sRestored; }
};
RK_REGISTER_CLASS(tProbeElement, cTrans::Element)

namespace {

struct Elements : ::testing::Test {
    RdNullDriver driver;
    std::unique_ptr<RdNullDevice> device;
    std::unique_ptr<TransElementRegistry> registry;

    void SetUp() override
    {
        // The counters are static and shared by every test, so they are zeroed here; otherwise one
        // test's counts would carry into the next.
        tProbeElement::sAlive = tProbeElement::sLost = tProbeElement::sRestored = 0;
        RdDevice* created = nullptr;
        ASSERT_EQ(driver.createDevice({}, &created), RdResult::Ok);
        device.reset(static_cast<RdNullDevice*>(created));
        // Each test gets a fresh registry over its own null device, with the registry's default
        // render size, copy count and power-of-two setting.
        registry = std::make_unique<TransElementRegistry>(device.get());
    }
    void TearDown() override
    {
        // The registry goes first: its destructor has every element it still holds drop its device
        // objects, which needs the device to be alive.
        registry.reset();
        device.reset();
    }
    // Returns null when add refused the probe; add has deleted it by then, so the pointer must
    // never be used in that case.
    tProbeElement* probe()
    {
        auto* e = new tProbeElement();
        return registry->add(e) ? e : nullptr;
    }
};

TEST_F(Elements, AReleasedElementLivesUntilNoFrameUsesIt)
{
    tProbeElement* e = probe();
    e->markUsed(0); // recorded into buffer 0, not yet replayed
    e->release();
    EXPECT_EQ(tProbeElement::sAlive, 1);
    EXPECT_EQ(registry->count(), 1u);
    // Sweeping buffer 1 clears only buffer 1's marks; the mark for buffer 0 still holds the
    // released element.
    registry->sweep(1); // another buffer's replay ends: buffer 0 still pending
    EXPECT_EQ(tProbeElement::sAlive, 1);
    // Now no mark is left and the count is zero, so the sweep deletes the element and compacts the
    // list.
    registry->sweep(0);
    EXPECT_EQ(tProbeElement::sAlive, 0);
    EXPECT_EQ(registry->count(), 0u);
}

// Two marks mean two pending replays: the first sweep clears one mark and the element waits for
// the second.
TEST_F(Elements, AnElementUsedByBothBuffersWaitsForBothReplays)
{
    tProbeElement* e = probe();
    e->markUsed(0);
    e->markUsed(1);
    e->release();
    registry->sweep(0);
    EXPECT_EQ(tProbeElement::sAlive, 1);
    registry->sweep(1);
    EXPECT_EQ(tProbeElement::sAlive, 0);
}

// With no mark set, the release that takes the count to zero deletes at once, and no sweep is
// needed.
TEST_F(Elements, AnUnusedElementGoesAtItsLastRelease)
{
    tProbeElement* e = probe();
    e->addRef();
    e->release();
    EXPECT_EQ(e->refCount(), 1);
    EXPECT_EQ(tProbeElement::sAlive, 1);
    e->release();
    EXPECT_EQ(tProbeElement::sAlive, 0);
    EXPECT_EQ(registry->count(), 0u);
}

TEST_F(Elements, AFullListRefusesTheNextElement)
{
    std::vector<tProbeElement*> made;
    for (u32 i = 0; i < TransElementRegistry::kMaxElements; ++i)
        made.push_back(probe());
    EXPECT_EQ(registry->count(), TransElementRegistry::kMaxElements);
    // This is the 4097th add: it fails and deletes its element, so the number alive stays at 4096.
    EXPECT_EQ(probe(), nullptr);
    EXPECT_EQ(tProbeElement::sAlive, int(TransElementRegistry::kMaxElements)); // the refused one is gone
    for (tProbeElement* e : made)
        e->release();
    EXPECT_EQ(tProbeElement::sAlive, 0);
}

TEST_F(Elements, EveryElementLosesAndRestoresAroundAReset)
{
    tProbeElement* kept = probe();
    tProbeElement* released = probe();
    EXPECT_EQ(tProbeElement::sRestored, 2); // registration makes the device object
    released->markUsed(1);
    released->release();
    // Both registered elements get lose, including the released one that buffer 1's mark still
    // keeps alive.
    registry->loseAll();
    EXPECT_EQ(tProbeElement::sLost, 2);
    tProbeElement* during = probe(); // made while the device is down: restored with the rest
    EXPECT_EQ(tProbeElement::sRestored, 2);
    registry->restoreAll();
    // The restore skips the released element because it has no references left; its mark stays
    // until clearMarks, and the sweep then deletes it, leaving 2 alive.
    EXPECT_EQ(tProbeElement::sRestored, 4); // kept and during; the released one is about to go
    registry->clearMarks();
    registry->sweep(0);
    EXPECT_EQ(tProbeElement::sAlive, 2);
    kept->release();
    during->release();
}

TEST_F(Elements, ElementsOutlivingTheRegistryLetGoOfTheDevice)
{
    // The word count given to create includes the trailing 0 word, as the three words with
    // mElementNum 2 in the sharing test show.
    u32 words[] = {transVertexElement(0, 0, TRANS_VT_FLOAT3, TRANS_VS_POSITION, 0), 0};
    cTrans::VertexDecl* decl = cTrans::VertexDecl::create(*registry, words, 2);
    auto* texture = cTrans::Texture::create(*registry, 8, 8, 1, RdFormat::A8R8G8B8, cTrans::Element::FLAG_MANAGED);
    tProbeElement* released = probe();
    released->markUsed(0);
    released->release();
    ASSERT_TRUE(decl && texture && decl->deviceDeclaration() && texture->deviceTexture());
    // The probe is released but still marked for buffer 0, so the destructor deletes it. The
    // declaration and texture live on without a registry and without a device object, and their
    // releases below delete them.
    registry.reset();
    EXPECT_EQ(tProbeElement::sAlive, 0); // released, waiting for frames that never come
    EXPECT_EQ(decl->deviceDeclaration(), nullptr);
    EXPECT_EQ(texture->deviceTexture(), nullptr);
    EXPECT_EQ(device->liveObjects(), 0);
    decl->release();
    texture->release();
}

TEST_F(Elements, EqualDeclarationsAreShared)
{
    u32 a[] = {transVertexElement(0, 0, TRANS_VT_FLOAT3, TRANS_VS_POSITION, 0),
               transVertexElement(0, 12, TRANS_VT_UBYTE4N, TRANS_VS_COLOR, 0), 0};
    u32 b[] = {transVertexElement(0, 0, TRANS_VT_FLOAT4, TRANS_VS_POSITION, 0), 0};
    cTrans::VertexDecl* first = cTrans::VertexDecl::create(*registry, a, 3);
    cTrans::VertexDecl* second = cTrans::VertexDecl::create(*registry, a, 3);
    cTrans::VertexDecl* other = cTrans::VertexDecl::create(*registry, b, 2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->refCount(), 2);
    EXPECT_NE(first, other);
    EXPECT_EQ(first->mElementNum, 2u);
    // Only two device declarations exist, one for a and one for b; the second create of a returns
    // the existing element with one more reference.
    EXPECT_EQ(device->counters().creates, 2u);
    first->release();
    second->release();
    other->release();
    // All three releases are needed: the shared declaration goes only when both of its references
    // are gone.
    EXPECT_EQ(registry->count(), 0u);
}

TEST_F(Elements, TexturesRoundToPowersOfTwoOnlyWhereTheDeviceNeedsIt)
{
    registry->setTexturePow2(true);
    auto* chain = cTrans::Texture::create(*registry, 1000, 600, 0, RdFormat::A8R8G8B8, 0);
    auto* single = cTrans::Texture::create(*registry, 1000, 600, 1, RdFormat::A8R8G8B8, 0);
    auto* block = cTrans::Texture::create(*registry, 100, 60, 1, RdFormat::DXT1, cTrans::Element::FLAG_MANAGED);
    ASSERT_TRUE(chain && single && block);
    EXPECT_EQ(chain->deviceTexture()->width(), 1024u);
    EXPECT_EQ(chain->deviceTexture()->height(), 1024u);
    // Ten levels from 1000: 1000, 500, 250, 125, 62, 31, 15, 7, 3, 1. The rounded device size of
    // 1024 would give eleven.
    EXPECT_EQ(chain->mLevelCount, 10u); // counted from the size asked for
    // A single-level texture keeps its requested size on the device, even with power-of-two
    // rounding turned on.
    EXPECT_EQ(single->deviceTexture()->width(), 1000u);
    EXPECT_EQ(single->deviceTexture()->height(), 600u);
    // The block-compressed texture rounds each side separately, 100 to 128 and 60 to 64, while the
    // chain above came out square at 1024.
    EXPECT_EQ(block->mWidth, 128u);
    EXPECT_EQ(block->mHeight, 64u);
    registry->setTexturePow2(false);
    auto* plain = cTrans::Texture::create(*registry, 1000, 600, 0, RdFormat::A8R8G8B8, 0);
    EXPECT_EQ(plain->mWidth, 1000u);
    EXPECT_EQ(plain->mLevelCount, 10u);
    for (cTrans::Element* e : std::initializer_list<cTrans::Element*>{chain, single, block, plain})
        e->release();
}

TEST_F(Elements, RenderTargetsComeBackAtTheNewRenderSizeAndWithTwoCopiesUnderSli)
{
    registry->setRenderSize(640, 480);
    const u32 target = cTrans::Element::FLAG_RENDER_TARGET | cTrans::Element::FLAG_TWO_COPIES;
    auto* quarter = cTrans::Texture::createRelative(*registry, 0.25f, 0.25f, 1, RdFormat::A8R8G8B8, target);
    auto* managed = cTrans::Texture::create(*registry, 4, 4, 1, RdFormat::A8R8G8B8, cTrans::Element::FLAG_MANAGED);
    ASSERT_TRUE(quarter && managed);
    // The width is 0.25 of the render width of 640.
    EXPECT_EQ(quarter->mWidth, 160u);
    EXPECT_EQ(quarter->copyCount(), 1u);
    RdTexture* managedBefore = managed->deviceTexture();
    registry->loseAll();
    EXPECT_EQ(quarter->deviceTexture(), nullptr);
    EXPECT_EQ(managed->deviceTexture(), managedBefore); // managed textures survive a reset
    EXPECT_EQ(device->reset({}), RdResult::Ok);          // nothing of the default pool is left
    registry->setRenderSize(1280, 720);
    registry->setCopyCount(2);
    registry->restoreAll();
    // The restore rebuilds the texture from its ratios at the new render size: 0.25 of 1280 is 320
    // and 0.25 of 720 is 180.
    EXPECT_EQ(quarter->mWidth, 320u);
    EXPECT_EQ(quarter->mHeight, 180u);
    EXPECT_EQ(quarter->copyCount(), 2u);
    // Under a copy count of 2, the two-copy target gets two distinct device textures.
    EXPECT_NE(quarter->deviceTexture(0), quarter->deviceTexture(1));
    EXPECT_FLOAT_EQ(quarter->widthRatio(), 0.25f);
    quarter->release();
    managed->release();
}

TEST_F(Elements, FillClearsEveryLevelOfAnImage)
{
    auto* target = cTrans::Texture::create(*registry, 8, 4, 1, RdFormat::A8R8G8B8, cTrans::Element::FLAG_RENDER_TARGET);
    auto* lockable = cTrans::Texture::create(*registry, 8, 8, 0, RdFormat::A8R8G8B8, cTrans::Element::FLAG_MANAGED);
    auto* other = cTrans::Texture::create(*registry, 8, 8, 1, RdFormat::R16F, cTrans::Element::FLAG_MANAGED);
    ASSERT_TRUE(target && lockable && other);
    EXPECT_TRUE(target->fill(0x80008000));
    EXPECT_TRUE(lockable->fill(0x11223344));
    // fill reports false for the R16F texture, while both A8R8G8B8 textures above accept it.
    EXPECT_FALSE(other->fill(0x11223344));
    auto texel = [](RdSurface* s, u32 x, u32 y) {
        u32 v;
        // Reads the 4-byte texel at row offset y times pitch plus x times 4; memcpy avoids an
        // unaligned u32 read.
        std::memcpy(&v, s->contents() + y * s->pitch() + x * 4, 4);
        return v;
    };
    // Texel (7, 3) is the last texel of the 8 by 4 target.
    EXPECT_EQ(texel(target->surface(0, 0), 7, 3), 0x80008000u);
    // Level 3 of a full chain from 8 by 8 is the 1 by 1 level: 8, 4, 2, 1.
    EXPECT_EQ(texel(lockable->surface(0, 3), 0, 0), 0x11223344u); // the 1 x 1 level too
    for (cTrans::Element* e : std::initializer_list<cTrans::Element*>{target, lockable, other})
        e->release();
}

TEST_F(Elements, DynamicBuffersLockOnceAtATime)
{
    auto* buffer = cTrans::VertexBuffer::create(*registry, 256, cTrans::Element::FLAG_DYNAMIC);
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(buffer->deviceBuffer()->dynamic());
    void* first = buffer->lock(0, 0);
    ASSERT_NE(first, nullptr);
    // A second lock while the buffer is still locked returns null instead of a second pointer.
    EXPECT_EQ(buffer->lock(0, 0), nullptr);
    buffer->unlock();
    // After the unlock, a lock of 64 bytes at offset 64 succeeds again.
    EXPECT_NE(buffer->lock(64, 64, true), nullptr);
    buffer->release(); // unlocked on the way out
    EXPECT_EQ(device->liveObjects(), 0);
}

} // namespace
