// The render system as the host of loaded textures.
#include "render/render_system.h"
#include "render/shader_system.h"

u32 sRender::DeviceHost::textureDetail() const
{
    return sShader::sInstance ? u32(sShader::sInstance->textureDetail()) : 0;
}

void sRender::DeviceHost::renderSize(u32* width, u32* height) const
{
    *width = mRender.renderWidth();
    *height = mRender.renderHeight();
}

void sRender::DeviceHost::releaseTexture(RdTexture* texture)
{
    std::lock_guard lock(mLock);
    mReleased.push_back(texture);
}

bool sRender::DeviceHost::runOnDevice(void (*task)(RdDevice& device, void* arg), void* arg)
{
    // The device is read on the rendering thread, which alone creates and deletes it: a load in
    // flight as the render system ends finds no device instead of a deleted one.
    struct Call {
        void (*task)(RdDevice&, void*);
        void* arg;
        sRender& render;
        bool ran;
    } call{task, arg, mRender, false};
    mRender.mThread.runAside(
        [](void* p) {
            auto* c = static_cast<Call*>(p);
            if (RdDevice* device = c->render.mDevice) {
                c->task(*device, c->arg);
                c->ran = true;
            }
        },
        &call);
    return call.ran;
}

void sRender::DeviceHost::collect(bool all)
{
    std::vector<RdTexture*> going;
    {
        std::lock_guard lock(mLock);
        going.swap(mAging);
        if (all)
            going.insert(going.end(), mReleased.begin(), mReleased.end());
        else
            mAging = mReleased;
        mReleased.clear();
    }
    for (RdTexture* texture : going)
        texture->release();
}
