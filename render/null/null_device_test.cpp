/*
 * Tests drive the null driver and device only through their public calls and then read memory back
 * with contents() and pitch(). A fixture makes a device with a 32 x 16 back buffer for each test.
 * Resources go through keep() so that TearDown can release them before the device is destroyed.
 * Each test covers one area: CPU clears and read-back under a scissor, lock rules, refused
 * creates, injected create failures, the lost-device and reset sequence, depth surface size, draw
 * checks and counters, stretchRect scaling, and driver answers drawn from RdNullConfig.
 */
#include "render/null/null_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

class NullDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RdPresentParams params;
        params.backBufferWidth = 32;
        params.backBufferHeight = 16;
        RdDevice* created = nullptr;
        ASSERT_EQ(driver.createDevice(params, &created), RdResult::Ok);
        // createDevice hands back the base interface, so the cast assumes the null driver always
        // makes an RdNullDevice; from here the unique_ptr owns it.
        device.reset(static_cast<RdNullDevice*>(created));
    }

    void TearDown() override
    {
        // Kept resources are released in the order they were kept, and all of them before
        // device.reset() destroys the device.
        for (RdResource* resource : owned)
            resource->release();
        owned.clear();
        device.reset();
    }

    // Returns the same pointer, so a create's result can be wrapped and used in one expression.
    template <class T> T* keep(T* resource)
    {
        owned.push_back(resource);
        return resource;
    }

    RdTexture* texture(u32 width, u32 height, u32 usage, RdPool pool, RdFormat format = RdFormat::A8R8G8B8)
    {
        RdTexture* t = nullptr;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_EQ(device->createTexture(width, height, 1, usage, format, pool, &t), RdResult::Ok);
        return keep(t);
    }

    u32 texel(RdSurface* surface, u32 x, u32 y)
    {
        u32 value;
        // Assumes 4-byte texels: the offset is y * pitch + x * 4, so with a 128-byte pitch, texel
        // (9, 5) starts at byte 676.
        std::memcpy(&value, surface->contents() + y * surface->pitch() + x * 4, 4);
        return value;
    }

    // Everything a draw needs, with `vertexBytes` of vertex data.
    void prepareDraw(u32 vertexBytes = 3 * 16)
    {
        // One Float4 position at offset 0 makes each vertex 16 bytes, which matches the stride
        // passed to setStreamSource; the default 3 * 16 bytes is one triangle.
        const RdVertexElement position{0, 0, RdDeclType::Float4, RdDeclUsage::Position, 0};
        RdVertexDeclaration* declaration = nullptr;
        RdBuffer* buffer = nullptr;
        RdShader *vertex = nullptr, *pixel = nullptr;
        ASSERT_EQ(device->createVertexDeclaration(&position, 1, &declaration), RdResult::Ok);
        ASSERT_EQ(device->createVertexBuffer(vertexBytes, 0, RdPool::Managed, &buffer), RdResult::Ok);
        ASSERT_EQ(device->createVertexShader("void main() {}", &vertex), RdResult::Ok);
        ASSERT_EQ(device->createPixelShader("void main() {}", &pixel), RdResult::Ok);
        keep(declaration);
        keep(buffer);
        keep(vertex);
        keep(pixel);
        ASSERT_EQ(device->setVertexDeclaration(declaration), RdResult::Ok);
        ASSERT_EQ(device->setStreamSource(0, buffer, 0, 16), RdResult::Ok);
        ASSERT_EQ(device->setVertexShader(vertex), RdResult::Ok);
        ASSERT_EQ(device->setPixelShader(pixel), RdResult::Ok);
    }

    // Default configuration: a single 1280 x 720 mode, the caps from RdNullConfig and no refused
    // formats.
    RdNullDriver driver;
    std::unique_ptr<RdNullDevice> device;
    std::vector<RdResource*> owned;
};

TEST_F(NullDeviceTest, ClearedTargetReadsBackThroughSystemMemory)
{
    RdTexture* target = texture(32, 16, RD_USAGE_RENDER_TARGET, RdPool::Default);
    RdTexture* copy = texture(32, 16, 0, RdPool::SystemMemory);
    ASSERT_EQ(device->setRenderTarget(0, target->surface(0)), RdResult::Ok);
    // With no rectangles, the clear fills the whole target.
    ASSERT_EQ(device->clear(0, nullptr, RD_CLEAR_TARGET, 0xFF102030, 1.0f, 0), RdResult::Ok);
    // A rectangle inside the scissor rectangle: only their overlap changes.
    ASSERT_EQ(device->setRenderState(RdRenderState::ScissorTestEnable, 1), RdResult::Ok);
    // The clear rectangle {4, 4, 12, 8} and the scissor {0, 0, 8, 16} overlap at x 4..8 and y
    // 4..8. So (5, 5) gets the second colour, and (9, 5) keeps the first. The 0x80 alpha is stored
    // as given, not blended.
    ASSERT_EQ(device->setScissorRect({0, 0, 8, 16}), RdResult::Ok);
    const RdRect rect{4, 4, 12, 8};
    ASSERT_EQ(device->clear(1, &rect, RD_CLEAR_TARGET, 0x80FF0000, 1.0f, 0), RdResult::Ok);
    ASSERT_EQ(device->getRenderTargetData(target->surface(0), copy->surface(0)), RdResult::Ok);
    RdLockedRect locked;
    // The texels are read through contents(); this lock only checks that a system-memory copy can
    // be locked read-only.
    ASSERT_EQ(copy->lockRect(0, &locked, RD_LOCK_READ_ONLY), RdResult::Ok);
    ASSERT_EQ(copy->unlock(0), RdResult::Ok);
    EXPECT_EQ(texel(copy->surface(0), 0, 0), 0xFF102030u);
    EXPECT_EQ(texel(copy->surface(0), 5, 5), 0x80FF0000u);
    EXPECT_EQ(texel(copy->surface(0), 9, 5), 0xFF102030u); // outside the scissor rectangle
    EXPECT_EQ(texel(copy->surface(0), 31, 15), 0xFF102030u);
    // Read-back needs matching sizes and a system-memory destination.
    RdTexture* managed = texture(32, 16, 0, RdPool::Managed);
    RdTexture* small = texture(16, 16, 0, RdPool::SystemMemory);
    // A managed-pool destination is refused, and so is a 16-wide destination for a 32-wide source.
    EXPECT_EQ(device->getRenderTargetData(target->surface(0), managed->surface(0)), RdResult::InvalidCall);
    EXPECT_EQ(device->getRenderTargetData(target->surface(0), small->surface(0)), RdResult::InvalidCall);
}

TEST_F(NullDeviceTest, LocksFollowTheBufferAndTextureRules)
{
    RdBuffer* buffer = nullptr;
    ASSERT_EQ(device->createVertexBuffer(64, RD_USAGE_DYNAMIC | RD_USAGE_WRITE_ONLY, RdPool::Default, &buffer),
              RdResult::Ok);
    keep(buffer);
    void* data = nullptr;
    // Locking 16 bytes at offset 16 shows up later in takeWritten as the range [16, 32), together
    // with the discard flag.
    ASSERT_EQ(buffer->lock(16, 16, RD_LOCK_DISCARD, &data), RdResult::Ok);
    // Set to a non-null value first, so the test shows that the refused lock clears the out
    // pointer.
    void* second = reinterpret_cast<void*>(1);
    EXPECT_EQ(buffer->lock(0, 0, 0, &second), RdResult::InvalidCall); // a second lock gets nothing
    EXPECT_EQ(second, nullptr);
    std::memset(data, 0xAB, 16);
    ASSERT_EQ(buffer->unlock(), RdResult::Ok);
    // A second unlock without a lock is refused.
    EXPECT_EQ(buffer->unlock(), RdResult::InvalidCall);
    u32 begin, end;
    bool discarded;
    ASSERT_TRUE(buffer->takeWritten(&begin, &end, &discarded));
    EXPECT_EQ(begin, 16u);
    EXPECT_EQ(end, 32u);
    EXPECT_TRUE(discarded);
    EXPECT_EQ(buffer->contents()[20], 0xAB);
    // 60 + 8 = 68 bytes, which is more than the 64-byte buffer holds.
    EXPECT_EQ(buffer->lock(60, 8, 0, &data), RdResult::InvalidCall); // past the end
    EXPECT_EQ(buffer->lock(0, 0, RD_LOCK_DISCARD | RD_LOCK_NO_OVERWRITE, &data), RdResult::InvalidCall);

    RdTexture* chain = nullptr;
    // Asking for 0 levels gives the full chain: 1000 x 600 halves down to 1 x 1 over 1000, 500,
    // 250, 125, 62, 31, 15, 7, 3, 1, which is ten levels.
    ASSERT_EQ(device->createTexture(1000, 600, 0, 0, RdFormat::DXT5, RdPool::Managed, &chain), RdResult::Ok);
    keep(chain);
    EXPECT_EQ(chain->levelCount(), 10u);
    RdLockedRect rect;
    ASSERT_EQ(chain->lockRect(9, &rect, 0), RdResult::Ok);
    // Level 9 is 1 x 1, but DXT5 stores 16-byte blocks of 4 x 4 texels, so a row is one block.
    EXPECT_EQ(rect.pitch, 16); // one 4 x 4 block
    // Locking a level that is already locked is refused, and so is a level past the end of the
    // chain.
    EXPECT_EQ(chain->lockRect(9, &rect, 0), RdResult::InvalidCall);
    EXPECT_EQ(chain->lockRect(10, &rect, 0), RdResult::InvalidCall);
    ASSERT_EQ(chain->unlock(9), RdResult::Ok);
    u16 written[6];
    ASSERT_TRUE(chain->takeWrittenLevels(written));
    // The first entry has one bit per written level, so level 9 shows as bit 9.
    EXPECT_EQ(written[0], 1u << 9);

    RdTexture* target = texture(8, 8, RD_USAGE_RENDER_TARGET, RdPool::Default);
    // lockBox on a 2D render target is refused.
    EXPECT_EQ(target->lockBox(0, nullptr, 0), RdResult::InvalidCall);
    RdTexture* volume = nullptr;
    ASSERT_EQ(device->createVolumeTexture(8, 4, 2, 0, 0, RdFormat::A8R8G8B8, RdPool::Managed, &volume), RdResult::Ok);
    keep(volume);
    RdLockedBox box;
    ASSERT_EQ(volume->lockBox(0, &box, 0), RdResult::Ok);
    // 8 texels of 4 bytes make a 32-byte row, and 4 rows make a 128-byte slice. The chain 8x4x2,
    // 4x2x1, 2x1x1, 1x1x1 gives four levels.
    EXPECT_EQ(box.rowPitch, 32);
    EXPECT_EQ(box.slicePitch, 128);
    ASSERT_EQ(volume->unlock(0), RdResult::Ok);
    EXPECT_EQ(volume->levelCount(), 4u);
}

// Refused cases, in order: zero width, an unknown format, 6 levels where 16 x 16 has only 5, a
// render target in the managed pool, a depth format used as a render texture, a dynamic texture in
// the managed pool, and a width above the 8192 maxTextureSize.
TEST_F(NullDeviceTest, CreatesRefuseWhatTheyCannotMake)
{
    struct Case {
        u32 width, height, levels, usage;
        RdFormat format;
        RdPool pool;
    } refused[] = {
        {0, 16, 1, 0, RdFormat::A8R8G8B8, RdPool::Managed},
        {16, 16, 1, 0, RdFormat(12345), RdPool::Managed},
        {16, 16, 6, 0, RdFormat::A8R8G8B8, RdPool::Managed}, // more levels than the chain has
        {16, 16, 1, RD_USAGE_RENDER_TARGET, RdFormat::A8R8G8B8, RdPool::Managed},
        {16, 16, 1, RD_USAGE_RENDER_TARGET, RdFormat::D24S8, RdPool::Default},
        {16, 16, 1, RD_USAGE_DYNAMIC, RdFormat::A8R8G8B8, RdPool::Managed},
        {9000, 16, 1, 0, RdFormat::A8R8G8B8, RdPool::Managed},
    };
    for (const Case& c : refused) {
        // Set to non-null first, so each case also checks that a refused create writes null.
        RdTexture* t = reinterpret_cast<RdTexture*>(1);
        EXPECT_EQ(device->createTexture(c.width, c.height, c.levels, c.usage, c.format, c.pool, &t),
                  RdResult::InvalidCall)
            << c.width << " " << u32(c.format);
        EXPECT_EQ(t, nullptr);
    }
    // Two Position elements with the same usage index 0 make a duplicate.
    const RdVertexElement twice[] = {{0, 0, RdDeclType::Float4, RdDeclUsage::Position, 0},
                                     {0, 16, RdDeclType::Float4, RdDeclUsage::Position, 0}};
    RdVertexDeclaration* declaration = nullptr;
    EXPECT_EQ(device->createVertexDeclaration(twice, 2, &declaration), RdResult::InvalidCall);
    const RdVertexElement packed{0, 0, RdDeclType::UDec3, RdDeclUsage::Normal, 0};
    EXPECT_EQ(device->createVertexDeclaration(&packed, 1, &declaration), RdResult::InvalidCall);
    // A ZFunc value of 9, sampler stage 20 and a null render target 0 are all refused.
    EXPECT_EQ(device->setRenderState(RdRenderState::ZFunc, 9), RdResult::InvalidCall);
    EXPECT_EQ(device->setSamplerState(20, RdSamplerState::MinFilter, 1), RdResult::InvalidCall);
    EXPECT_EQ(device->setRenderTarget(0, nullptr), RdResult::InvalidCall);
    // None of the refused calls above may leave an object alive.
    EXPECT_EQ(device->liveObjects(), 0);
}

TEST_F(NullDeviceTest, InjectedCreateFailureHitsTheNthCreateOnly)
{
    // Counting starts at this call: the first create succeeds, the second fails, and later creates
    // work again.
    device->failCreate(2, RdResult::OutOfVideoMemory);
    RdTexture *first = nullptr, *second = nullptr, *third = nullptr;
    EXPECT_EQ(device->createTexture(8, 8, 1, 0, RdFormat::A8R8G8B8, RdPool::Managed, &first), RdResult::Ok);
    EXPECT_EQ(device->createTexture(8, 8, 1, 0, RdFormat::A8R8G8B8, RdPool::Managed, &second),
              RdResult::OutOfVideoMemory);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(device->createTexture(8, 8, 1, 0, RdFormat::A8R8G8B8, RdPool::Managed, &third), RdResult::Ok);
    keep(first);
    keep(third);
    // The failed create is counted as well, so the total is 3.
    EXPECT_EQ(device->counters().creates, 3u);
    // No line is traced between SetUp and the first create, so the second line belongs to the
    // failed create and shows its result.
    EXPECT_EQ(device->trace()[1], "createTexture -> D3DERR_OUTOFVIDEOMEMORY");
    char message[128];
    // rdFailureMessage writes the text for a result and call name into the caller's buffer.
    ASSERT_TRUE(rdFailureMessage(RdResult::OutOfVideoMemory, "createTexture", message, sizeof message));
    EXPECT_STREQ(message, "ERR08 : Memory overrun.");
}

TEST_F(NullDeviceTest, LostDeviceWaitsThenResetsOnceDefaultPoolObjectsAreGone)
{
    RdTexture* target = texture(8, 8, RD_USAGE_RENDER_TARGET, RdPool::Default);
    RdTexture* managed = texture(8, 8, 0, RdPool::Managed);
    (void)managed;
    // With two lost polls, present reports DeviceLost; after that, testCooperativeLevel answers
    // DeviceLost twice and then DeviceNotReset.
    device->loseAtNextPresent(2);
    EXPECT_EQ(device->present(), RdResult::DeviceLost);
    EXPECT_TRUE(rdCheckLost(device->present(), "present")); // lost is no stop
    EXPECT_EQ(device->testCooperativeLevel(), RdResult::DeviceLost);
    // A reset made too early fails but uses up no poll, so the next poll still answers DeviceLost.
    EXPECT_EQ(device->reset(device->presentParams()), RdResult::DeviceLost); // too early
    EXPECT_EQ(device->testCooperativeLevel(), RdResult::DeviceLost);
    EXPECT_EQ(device->testCooperativeLevel(), RdResult::DeviceNotReset);
    // Reset is refused while a default-pool render target is still alive.
    EXPECT_EQ(device->reset(device->presentParams()), RdResult::InvalidCall); // a render target still lives
    // The target is taken out of owned first, so TearDown does not release it a second time.
    owned.erase(std::find(owned.begin(), owned.end(), target));
    target->release();
    RdPresentParams params = device->presentParams();
    params.backBufferWidth = 64;
    // The managed texture stays in owned and is released in TearDown after the reset.
    ASSERT_EQ(device->reset(params), RdResult::Ok); // managed objects survive a reset
    EXPECT_EQ(device->testCooperativeLevel(), RdResult::Ok);
    EXPECT_EQ(device->present(), RdResult::Ok);
    EXPECT_EQ(device->counters().resets, 1u);
    RdSurface* back = nullptr;
    ASSERT_EQ(device->getBackBuffer(&back), RdResult::Ok);
    EXPECT_EQ(back->width(), 64u);
    // getBackBuffer hands out a reference, and the caller releases it.
    back->release();
}

TEST_F(NullDeviceTest, DepthSurfaceSmallerThanTheTargetIsNeverUsed)
{
    RdTexture* target = texture(64, 64, RD_USAGE_RENDER_TARGET, RdPool::Default);
    RdSurface *small = nullptr, *shared = nullptr;
    // One depth surface is narrower than the 64 x 64 target (32 wide), and one is larger (128 x
    // 128).
    ASSERT_EQ(device->createDepthStencilSurface(32, 64, RdFormat::D24S8, 0, 0, &small), RdResult::Ok);
    ASSERT_EQ(device->createDepthStencilSurface(128, 128, RdFormat::D24S8, 0, 0, &shared), RdResult::Ok);
    keep(small);
    keep(shared);
    prepareDraw();
    ASSERT_EQ(device->setRenderTarget(0, target->surface(0)), RdResult::Ok);
    ASSERT_EQ(device->setDepthStencilSurface(small), RdResult::Ok);
    ASSERT_EQ(device->beginScene(), RdResult::Ok);
    // While the narrower depth surface is bound, both the draw and the depth clear are refused.
    EXPECT_EQ(device->drawPrimitive(RdPrimitive::TriangleList, 0, 1), RdResult::InvalidCall);
    EXPECT_EQ(device->clear(0, nullptr, RD_CLEAR_DEPTH, 0, 1.0f, 0), RdResult::InvalidCall);
    ASSERT_EQ(device->setDepthStencilSurface(shared), RdResult::Ok);
    EXPECT_EQ(device->drawPrimitive(RdPrimitive::TriangleList, 0, 1), RdResult::Ok);
    EXPECT_EQ(device->clear(0, nullptr, RD_CLEAR_DEPTH | RD_CLEAR_STENCIL, 0, 0.5f, 7), RdResult::Ok);
    u32 depth;
    std::memcpy(&depth, shared->contents() + 63 * shared->pitch() + 63 * 4, 4);
    // D24S8 keeps depth in the upper 24 bits: lround(0.5 * 16777215) = 8388608 = 0x800000, shifted
    // left by 8, with stencil 7 in the low byte.
    EXPECT_EQ(depth, (0x800000u << 8) | 7); // 0.5 in 24 bits, stencil 7
    std::memcpy(&depth, shared->contents() + 100 * shared->pitch() + 100 * 4, 4);
    // Only the target's 64 x 64 area is cleared, so (100, 100) keeps its initial zero.
    EXPECT_EQ(depth, 0u); // outside the target's viewport
    ASSERT_EQ(device->endScene(), RdResult::Ok);
    // Only the accepted draw is counted.
    EXPECT_EQ(device->counters().draws, 1u);
}

TEST_F(NullDeviceTest, DrawsAreCheckedCountedAndTraced)
{
    prepareDraw(6 * 16);
    EXPECT_EQ(device->drawPrimitive(RdPrimitive::TriangleList, 0, 1), RdResult::InvalidCall); // outside a scene
    ASSERT_EQ(device->beginScene(), RdResult::Ok);
    EXPECT_EQ(device->beginScene(), RdResult::InvalidCall);
    // Six 16-byte vertices: a list of 2 uses vertices 0..5 and a strip of 2 from vertex 2 uses
    // 2..5. A list of 2 from vertex 1 would need vertex 6.
    EXPECT_EQ(device->drawPrimitive(RdPrimitive::TriangleList, 0, 2), RdResult::Ok);
    EXPECT_EQ(device->drawPrimitive(RdPrimitive::TriangleStrip, 2, 2), RdResult::Ok);
    EXPECT_EQ(device->drawPrimitive(RdPrimitive::TriangleList, 1, 2), RdResult::InvalidCall); // one vertex past
    RdBuffer* indices = nullptr;
    // 12 bytes of 16-bit indices make 6 indices.
    ASSERT_EQ(device->createIndexBuffer(12, 0, RdFormat::Index16, RdPool::Managed, &indices), RdResult::Ok);
    keep(indices);
    // Refused because no index buffer is set yet.
    EXPECT_EQ(device->drawIndexedPrimitive(RdPrimitive::TriangleList, 0, 0, 6, 0, 2), RdResult::InvalidCall);
    ASSERT_EQ(device->setIndices(indices), RdResult::Ok);
    EXPECT_EQ(device->drawIndexedPrimitive(RdPrimitive::TriangleList, 0, 0, 6, 0, 2), RdResult::Ok);
    // With base vertex 1, 6 vertices reach vertex 6, which is past the buffer.
    EXPECT_EQ(device->drawIndexedPrimitive(RdPrimitive::TriangleList, 1, 0, 6, 0, 2), RdResult::InvalidCall);
    ASSERT_EQ(device->endScene(), RdResult::Ok);
    EXPECT_EQ(device->counters().draws, 3u);
    // Three accepted draws of 2 primitives each make 6.
    EXPECT_EQ(device->counters().primitives, 6u);
    EXPECT_EQ(device->trace().back(), "endScene -> D3D_OK");
    bool traced = false;
    // The strip draw is traced with its arguments as plain numbers.
    for (const std::string& line : device->trace())
        traced |= line == "drawPrimitive(5, 2, 2)";
    EXPECT_TRUE(traced);
}

TEST_F(NullDeviceTest, StretchRectScalesAndCopiesBetweenTargets)
{
    RdTexture* source = texture(4, 4, RD_USAGE_RENDER_TARGET, RdPool::Default);
    RdTexture* dest = texture(8, 8, RD_USAGE_RENDER_TARGET, RdPool::Default);
    ASSERT_EQ(device->setRenderTarget(0, source->surface(0)), RdResult::Ok);
    ASSERT_EQ(device->clear(0, nullptr, RD_CLEAR_TARGET, 0xFF0000FF, 1.0f, 0), RdResult::Ok);
    const RdRect corner{0, 0, 1, 1};
    ASSERT_EQ(device->clear(1, &corner, RD_CLEAR_TARGET, 0xFFFF0000, 1.0f, 0), RdResult::Ok);
    // Point filtering 4 x 4 to 8 x 8 doubles each texel, so dest texels 0..1 by 0..1 take the
    // corner colour and (2, 2) takes the fill.
    ASSERT_EQ(device->stretchRect(source->surface(0), nullptr, dest->surface(0), nullptr, RdStretchFilter::Point),
              RdResult::Ok);
    EXPECT_EQ(texel(dest->surface(0), 1, 1), 0xFFFF0000u); // the corner texel doubled
    EXPECT_EQ(texel(dest->surface(0), 2, 2), 0xFF0000FFu);
    // A 9 x 9 destination rectangle does not fit inside the 8 x 8 destination.
    const RdRect outside{0, 0, 9, 9};
    EXPECT_EQ(device->stretchRect(source->surface(0), nullptr, dest->surface(0), &outside, RdStretchFilter::Point),
              RdResult::InvalidCall);
}

TEST(NullDriver, AnswersFromItsConfiguration)
{
    RdNullConfig config;
    config.modes = {{1280, 1024, 60, RdFormat::X8R8G8B8}, {1024, 768, 75, RdFormat::X8R8G8B8}};
    config.refused = {RdFormat::A2B10G10R10};
    RdNullDriver driver(config);
    // Modes are counted per format, so A8R8G8B8 has none.
    EXPECT_EQ(driver.adapterModeCount(RdFormat::X8R8G8B8), 2u);
    EXPECT_EQ(driver.adapterModeCount(RdFormat::A8R8G8B8), 0u);
    RdDisplayMode mode{};
    ASSERT_TRUE(driver.enumAdapterMode(RdFormat::X8R8G8B8, 1, &mode));
    EXPECT_EQ(mode.refreshRate, 75u);
    // The first configured mode counts as the desktop mode.
    EXPECT_EQ(driver.adapterDisplayMode().width, 1280u);
    // A listed format is refused; A16B16G16R16F is accepted as a render target, while DXT1 is not.
    EXPECT_FALSE(driver.checkDeviceFormat(RD_USAGE_RENDER_TARGET, RdResourceType::Texture, RdFormat::A2B10G10R10));
    EXPECT_TRUE(driver.checkDeviceFormat(RD_USAGE_RENDER_TARGET, RdResourceType::Texture, RdFormat::A16B16G16R16F));
    EXPECT_FALSE(driver.checkDeviceFormat(RD_USAGE_RENDER_TARGET, RdResourceType::Texture, RdFormat::DXT1));
    u32 quality = 0;
    // The default sampleCounts sets bits 2 and 4, so 4 samples is accepted with a quality count of
    // 1, and 8 is refused.
    EXPECT_TRUE(driver.checkMultiSample(RdFormat::A8R8G8B8, true, 4, &quality));
    EXPECT_EQ(quality, 1u);
    EXPECT_FALSE(driver.checkMultiSample(RdFormat::A8R8G8B8, true, 8, &quality));
}

} // namespace
