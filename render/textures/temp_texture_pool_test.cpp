// The temporary texture pool: sharing across pools, never within one, and references that
// always come back to where they were handed out.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "render/null/null_device.h"
#include "render/textures/temp_texture_pool.h"

namespace {

// Each test gets a null device, a registry on it and a pool on the registry; teardown removes them
// in reverse order.
struct TempPool : ::testing::Test {
    RdNullDriver driver;
    std::unique_ptr<RdNullDevice> device;
    std::unique_ptr<TransElementRegistry> registry;
    std::unique_ptr<RenderTempTexturePool> pool;
    static constexpr u32 kTarget = cTrans::Element::FLAG_RENDER_TARGET;

    void SetUp() override
    {
        RdDevice* created = nullptr;
        ASSERT_EQ(driver.createDevice({}, &created), RdResult::Ok);
        device.reset(static_cast<RdNullDevice*>(created));
        registry = std::make_unique<TransElementRegistry>(device.get());
        pool = std::make_unique<RenderTempTexturePool>(*registry);
    }
    void TearDown() override
    {
        // The pool goes first so its entries' references return before the registry and the device
        // go. The device must then report no live objects, which catches any reference a test left
        // behind.
        pool.reset();
        registry.reset();
        EXPECT_EQ(device->liveObjects(), 0);
        device.reset();
    }
    // Square, one-level render targets of 64 texels unless a size is given. The description
    // decides sharing, so tests vary the size to keep textures apart.
    cTrans::Texture* get(const char* poolName, const char* name, u32 size = 64, RdFormat format = RdFormat::A8R8G8B8)
    {
        return pool->get(poolName, name, size, size, 1, format, kTarget);
    }
};

TEST_F(TempPool, OneNameHandsOutOneTextureAndTakesEveryReferenceBack)
{
    cTrans::Texture* a = get("uBloom", "Half");
    cTrans::Texture* b = get("uBloom", "Half");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->refCount(), 3); // two callers and the pool's own
    EXPECT_EQ(pool->entries()[0].mRefCount, 2);
    EXPECT_TRUE(pool->release(a, "uBloom", "Half"));
    EXPECT_TRUE(pool->release(b, "uBloom", "Half"));
    // The entry's count is already zero, so this return is refused and the texture is not released
    // again.
    EXPECT_FALSE(pool->release(a, "uBloom", "Half")); // nothing more was handed out
    // Both callers are back, so the entry emptied itself and gave up the last reference; no
    // texture remains registered.
    EXPECT_EQ(registry->count(), 0u);
}

TEST_F(TempPool, TexturesAreSharedAcrossPoolsButNeverWithinOne)
{
    cTrans::Texture* bloom = get("uBloom", "Work");
    cTrans::Texture* blur = get("uBlur", "Work");
    cTrans::Texture* blurOther = get("uBlur", "Other");
    EXPECT_EQ(bloom, blur);
    EXPECT_NE(blur, blurOther); // uBlur already lists the shared one
    // Three entries over two textures: uBloom and uBlur share one under Work, and uBlur's Other is
    // new.
    EXPECT_EQ(pool->count(), 3u);
    EXPECT_EQ(registry->count(), 2u);
    EXPECT_TRUE(pool->release(blur, "uBlur", "Work"));
    EXPECT_EQ(bloom->refCount(), 2); // uBloom's caller and uBloom's entry
    EXPECT_TRUE(pool->release(bloom, "uBloom", "Work"));
    EXPECT_TRUE(pool->release(blurOther, "uBlur", "Other"));
    EXPECT_EQ(registry->count(), 0u);
}

TEST_F(TempPool, ANameAskedWithAnotherDescriptionGetsItsOwnEntry)
{
    cTrans::Texture* small = get("uFilter", "Scratch", 32);
    cTrans::Texture* large = get("uFilter", "Scratch", 64);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    EXPECT_NE(small, large);
    // One pool and name with sizes 32 and 64 make two entries. Each texture holds its entry's
    // reference and its caller's.
    EXPECT_EQ(small->refCount(), 2);
    EXPECT_EQ(large->refCount(), 2);
    // Each release finds the entry that handed its texture out.
    EXPECT_TRUE(pool->release(small, "uFilter", "Scratch"));
    EXPECT_EQ(large->refCount(), 2);
    EXPECT_TRUE(pool->release(large, "uFilter", "Scratch"));
    EXPECT_EQ(registry->count(), 0u);
}

TEST_F(TempPool, AReleaseUnderTheWrongNameChangesNothing)
{
    cTrans::Texture* t = get("uGlow", "A");
    EXPECT_FALSE(pool->release(t, "uGlow", "B"));
    EXPECT_FALSE(pool->release(t, "uOther", "A"));
    EXPECT_FALSE(pool->release(nullptr, "uGlow", "A"));
    // None of the refused releases touched the caller's or the entry's reference.
    EXPECT_EQ(t->refCount(), 2);
    EXPECT_TRUE(pool->release(t, "uGlow", "A"));
}

TEST_F(TempPool, AFullPoolHandsOutNothing)
{
    std::vector<cTrans::Texture*> got;
    for (u32 i = 0; i < RenderTempTexturePool::kEntries; ++i) {
        std::string name = "n" + std::to_string(i);
        // Distinct names in one pool never share, so all 256 entries fill; the sizes cycle from 1
        // to 8.
        got.push_back(pool->get("uMany", name.c_str(), 1 + i % 8, 1 + i % 8, 1, RdFormat::A8R8G8B8, 0));
        ASSERT_NE(got.back(), nullptr);
    }
    // No slot is empty and mCount equals kEntries, so get returns null.
    EXPECT_EQ(get("uMany", "one more"), nullptr);
    for (u32 i = 0; i < got.size(); ++i) {
        std::string name = "n" + std::to_string(i);
        EXPECT_TRUE(pool->release(got[i], "uMany", name.c_str()));
    }
    // Entries emptied by release stay inside mCount, and get reuses the first one it finds.
    EXPECT_NE(get("uMany", "room again"), nullptr); // an emptied entry is used again
}

TEST_F(TempPool, CompactingLetsGoOfTexturesOnlyThePoolHolds)
{
    cTrans::Texture* kept = get("uKeep", "A");
    cTrans::Texture* dropped = get("uDrop", "A", 16);
    // Leaves only the entry's reference, so compact sees refCount 1 against one pool reference and
    // empties uDrop.
    dropped->release(); // given back around the pool
    pool->compact();
    // uKeep still has its caller's reference (refCount 2 against one pool reference), so it stays,
    // now alone at the front.
    EXPECT_EQ(pool->count(), 1u);
    EXPECT_STREQ(pool->entries()[0].mPoolName.c_str(), "uKeep");
    EXPECT_TRUE(pool->release(kept, "uKeep", "A"));
    EXPECT_EQ(registry->count(), 0u);
}

} // namespace
