#include "render/render_system.h"

#include <cstdio>
#include <vector>

#include "render/device/device_state.h"
#include "render/shader_system.h"
#include "render/commands/trans_buffers.h"
#include "render/commands/trans_element.h"

RK_REGISTER_CLASS(sRender, cSystem)

namespace {

RenderShell gShell;
// Devices whose objects outlived their render system; kept (never destroyed) until the process ends.
std::vector<RdDevice*>* gKeptDevices = new std::vector<RdDevice*>;

} // namespace

void sRender::setShell(const RenderShell& shell) { gShell = shell; }
const RenderShell& sRender::shell() { return gShell; }

sRender::sRender()
{
    mElements = std::make_unique<TransElementRegistry>();
    mTempPool = std::make_unique<RenderTempTexturePool>(*mElements);
    for (u32 i = 0; i < kPasses; ++i)
        mPassProfile[i].mName = transPassName(i);
    mShared.persRate = mPersRate;
    mShared.prime = primeRecorder;
    mShared.primeArg = this;
    mTechniques.reset(new TechniqueEntry[kShaderMaxTechniques]);
    mDefaults.reset(new TransParamValue[kShaderMaxParameters]());
    for (u32 i = 0; i < kRecorders; ++i) {
        mTrans[i].setIndex(i);
        mTrans[i].setShared(&mShared);
    }
    for (FrameBuffer& frame : mFrames) {
        frame.commands.reset(new u8[kCommandBytes]);
        frame.keys.reset(new TransKeyEntry[kKeys]);
        frame.list.reset(new TransKeyEntry[kKeys]);
    }
    mSortScratch.reset(new TransKeyEntry[kKeys]);
    createDevice();
    registerItems();
    TextureHost::install(&mTextureHost);
}

sRender::~sRender()
{
    finishInFlight();
    if (TextureHost::current() == &mTextureHost)
        TextureHost::install(nullptr);
    if (sShader::sInstance) // made on this device: they go with it
        sShader::sInstance->releaseSystemTextures();
    mTextureHost.collect(true);
    // The rendering thread lets go of everything that lives on the device, then of the device.
    mThread.stop(
        [](void* self) {
            auto* r = static_cast<sRender*>(self);
            r->mScreenQuad.release();
            r->releaseTechniques();
            r->mWarmup.releaseDeviceObjects();
            if (sShader::sInstance) // the shader system may outlive this device
                sShader::sInstance->dropDeviceShaders();
            for (FrameBuffer& frame : r->mFrames) {
                if (frame.vertices)
                    frame.vertices->release();
                if (frame.indices)
                    frame.indices->release();
                frame.vertices = nullptr;
                frame.indices = nullptr;
            }
            r->releaseDeviceObjects();
            r->mTempPool.reset();
            r->mElements.reset(); // what other systems still hold lives on without the device
            r->mReplay.reset();
            // Objects still held elsewhere (a texture outliving its system) release into their
            // device later: it is kept for them rather than deleted under them.
            auto* state = dynamic_cast<RdStateDevice*>(r->mDevice);
            const s32 held = state ? state->objectsHeldElsewhere() : 0;
            if (held > 0) {
                std::fprintf(stderr, "%d graphics objects are still held as the render system ends; their device is "
                                     "kept for them.\n",
                             int(held));
                gKeptDevices->push_back(r->mDevice);
            } else {
                delete r->mDevice;
            }
            r->mDevice = nullptr;
        },
        this);
    mDriver.reset();
}

void sRender::cleanup() { finishInFlight(); }

void sRender::finishInFlight()
{
    if (!mInFlight)
        return;
    if (mParallelThisFrame)
        mThread.wait();
    mInFlight = false;
    for (FrameBuffer& frame : mFrames)
        frame.listCount = 0;
}

const TransKeyEntry* sRender::frameList(u32 buffer, u32* count) const
{
    const FrameBuffer& frame = mFrames[buffer & 1];
    if (count)
        *count = frame.listCount;
    return frame.list.get();
}

void sRender::runOnDevice(void (*task)(RdDevice& device, void* arg), void* arg)
{
    // A replay under way finishes first; the frame itself goes on as it was.
    struct Call {
        void (*task)(RdDevice&, void*);
        void* arg;
        RdDevice* device;
    } call{task, arg, mDevice};
    if (!mDevice)
        return;
    mThread.run([](void* p) {
        auto* c = static_cast<Call*>(p);
        c->task(*c->device, c->arg);
    },
                &call);
}

cTrans::Texture* sRender::getTempTexture(const char* pool, const char* name, u32 width, u32 height, u32 levels,
                                         RdFormat format, u32 flags)
{
    return mTempPool->get(pool, name, width, height, levels, format, flags);
}

void sRender::releaseTempTexture(cTrans::Texture* texture, const char* pool, const char* name)
{
    mTempPool->release(texture, pool, name);
}

void sRender::setGamma(f32 gamma)
{
    mGamma = gamma;
    mGammaDirty = true;
}

void sRender::setPresentInterval(u32 interval)
{
    if (interval > 3)
        interval = 0;
    if (interval != mPresentInterval)
        mPending |= CHANGE_PRESENT_INTERVAL;
    mPresentInterval = interval;
}
